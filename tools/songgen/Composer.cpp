// Composition rules. Grooves are written as one bar of sixteenths per instrument:
// 'X' accent, 'x' normal, 'o' ghost, '.' rest. Bass patterns use 'R' root, 'O' octave above,
// 'F' fifth, 'T', 'S' and 'V' the chord's third, sixth and seventh in the scale, '-' to hold
// the previous note; a pattern of rests leaves the bass to the piano's left hand. Melodies live in scale degrees and
// are turned into pitches at the end, so they always stay in key.
#include "Composer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Rng.h"

namespace rb::songgen {
namespace {

// Builds a complete score from a song recipe and a table of style settings. The writer lays out
// the sections, then for each one writes drums, bass and harmony bar by bar and the melody on top,
// and finishes with a closing chord before sorting the notes by beat. The parts share one random
// generator and the last chord voicing, so changing the order or number of calls alters what
// follows. Patterns are read at steps 0 to 15 and so need sixteen characters; lanes that a style
// leaves out stay silent.
struct Groove {
  const char* kick = "................";
  const char* snare = "................";
  const char* clap = "................";
  const char* hat = "................";
  const char* openHat = "................";
  const char* shaker = "................";
  const char* rim = "................";
  const char* tom = "................";
  const char* bell = "................";
};

// Strum: a guitar comp on the chord rhythm, down-strokes on the beat and eighths, up-strokes
// between. BoogiePiano: a walking left hand in eighths and right-hand chords on the rhythm.
enum class Harmony { Pad, Stabs, BrokenPiano, BlockPiano, Keys, Strum, BoogiePiano };

// The defaults are what a style gets for anything it does not set in profileFor(). Assigning a new
// Groove replaces all its lanes, so nothing carries over from an earlier one.
struct StyleProfile {
  Groove main, intro, bridge;
  const char* bass = "R...............";
  Harmony harmony = Harmony::Pad;
  // The strummed guitar and the boogie piano's right hand read this pattern too. A plain pad and
  // the broken piano ignore it.
  const char* chordRhythm = "X...............";  // for stabs, block piano and keys
  bool padUnder = false;                         // a quiet pad beneath the chord instrument
  const char* arp = nullptr;                     // sixteenth steps that play an arpeggio note, in choruses
  // Adds a fourth note to the voicings and lets the melody rest on the seventh as a chord tone.
  bool sevenths = false;
  // When false, intros and verses stay on the intro groove, except that a verse's last two bars
  // move to the bridge groove. Verses also lose their opening crash.
  bool drumsInVerse = true;
  // Scales the chance of a melody onset on each step, see rhythmBar(). Bridges use the verse
  // value.
  double verseDensity = 0.45, chorusDensity = 0.6;
  bool eighthsOnly = true;  // melody onsets on eighths only
  int leadCentre = 9;       // scale degree the melody hovers around (above the lead tonic)
  int leadOctave = 2;       // lead tonic = recipe tonic + 12 * leadOctave
  double legato = 0.9;      // fraction of the gap to the next onset a melody note holds
  bool snareFills = true;
  // Takes precedence over snareFills, so a style may leave both on.
  bool tomFills = false;     // a fill runs down the toms instead of the snare
  bool pianoLead = false;    // the piano sings the melody outside the bridge
  // Turning this off also removes the closing kick.
  bool crashes = true;       // crashes mark new sections and the closing hit
  bool powerChords = false;  // strums play root, fifth and octave only
};

// Starts from the defaults and overrides only what sets a style apart, so a field missing from a
// case has its default value, not that of the case above.
StyleProfile profileFor(Style s) {
  StyleProfile p;
  switch (s) {
    case Style::Chill:
      p.main = {.kick = "X.....x.X.......",
                .snare = "....x.......x...",
                .hat = "x.o.x.o.x.o.x.o.",
                .shaker = "..o...o...o...o."};
      p.intro = {.hat = "x...x...x...x...", .shaker = "..o...o...o...o."};
      p.bridge = {.kick = "X.......X.......", .hat = "x.o.x.o.x.o.x.o."};
      // Dashes lengthen the note before them: the first root lasts six steps, the next one step,
      // then the fifth and the last root four each.
      p.bass = "R-----R.F---R---";
      p.harmony = Harmony::Pad;
      p.arp = "x..x..x.x..x..x.";
      p.verseDensity = 0.32, p.chorusDensity = 0.42;
      p.leadCentre = 4;
      p.legato = 0.95;
      p.snareFills = false;
      break;
    case Style::Synthwave:
      p.main = {.kick = "X...X...X...X...", .snare = "....X.......X...", .hat = "..x...x...x...x."};
      p.intro = {.kick = "X...X...X...X...", .hat = "..x...x...x...x."};
      p.bridge = {.kick = "X.......X.......", .snare = "............X...", .hat = "..x...x...x...x."};
      p.bass = "R.R.R.R.R.R.R.O.";
      p.harmony = Harmony::Pad;
      p.arp = "xxxxxxxxxxxxxxxx";
      p.verseDensity = 0.4, p.chorusDensity = 0.55;
      p.leadCentre = 7;
      break;
    case Style::Ballad:
      p.main = {.kick = "X.......X.......", .shaker = "o.o.o.o.o.o.o.o.", .rim = "....x.......x..."};
      // An empty groove is sixteen rests in each lane. As drumsInVerse is off, the verses are
      // drumless too until their last two bars.
      p.intro = {};
      p.bridge = {.kick = "X...............", .shaker = "o.o.o.o.o.o.o.o."};
      p.bass = "R---------------";
      p.harmony = Harmony::BrokenPiano;
      p.padUnder = true;
      p.drumsInVerse = false;
      p.verseDensity = 0.34, p.chorusDensity = 0.42;
      p.leadCentre = 9;
      p.leadOctave = 3;
      p.legato = 1.0;
      p.snareFills = false;
      p.pianoLead = true;
      break;
    case Style::Funk:
      p.main = {.kick = "X..x..x...X..x..",
                .snare = "....X..o.o..X..o",
                .hat = "xoxoxoxoxoxoxoxo",
                .openHat = "..............x."};
      p.intro = {.hat = "xoxoxoxoxoxoxoxo", .openHat = "..............x."};
      p.bridge = {.kick = "X.........X.....", .snare = "....X.......X...", .hat = "x.x.x.x.x.x.x.x."};
      p.bass = "R..R..O.R.F..R.O";
      p.harmony = Harmony::Keys;
      p.chordRhythm = "..x..x....x..x..";
      p.sevenths = true;
      p.verseDensity = 0.42, p.chorusDensity = 0.5;
      // Opens the odd sixteenth steps to the melody, at a much lower chance than the eighths.
      p.eighthsOnly = false;
      p.leadCentre = 7;
      p.legato = 0.7;
      break;
    case Style::House:
      p.main = {.kick = "X...X...X...X...",
                .clap = "....X.......X...",
                .hat = "..x...x...x...x.",
                .shaker = "o.o.o.o.o.o.o.o."};
      p.intro = {.kick = "X...X...X...X...", .hat = "..x...x...x...x."};
      p.bridge = {.hat = "..x...x...x...x.", .shaker = "o.o.o.o.o.o.o.o."};
      // The bass enters halfway through each beat, after the kick. Its last root falls on step 14,
      // so bass() can turn it into a walk to the next chord.
      p.bass = "..R-..R-..R-..R-";
      p.harmony = Harmony::Stabs;
      p.chordRhythm = "X..x..x...x..x..";
      p.padUnder = true;
      p.sevenths = true;
      p.verseDensity = 0.36, p.chorusDensity = 0.5;
      p.leadCentre = 7;
      p.legato = 0.8;
      break;
    case Style::LoFi:
      p.main = {.kick = "X......xX.x.....", .snare = "....X.......X...", .hat = "x.x.x.x.x.x.x.x."};
      p.intro = {.hat = "x.x.x.x.x.x.x.x."};
      p.bridge = {.kick = "X.......X.......", .hat = "x.x.x.x.x.x.x.x."};
      p.bass = "R------FR-----O-";
      p.harmony = Harmony::Keys;
      p.chordRhythm = "X.........x.....";
      p.sevenths = true;
      p.verseDensity = 0.34, p.chorusDensity = 0.42;
      p.leadCentre = 7;
      p.legato = 0.85;
      p.snareFills = false;
      break;
    case Style::DrumBass:
      p.main = {.kick = "X.........X.....",
                .snare = "....X.......X..o",
                .hat = "x.x.x.x.x.x.x.x.",
                .shaker = "ooooooooooooooo."};
      p.intro = {.hat = "x.x.x.x.x.x.x.x.", .shaker = "o.o.o.o.o.o.o.o."};
      // With no snare or clap lane here, a bridge in this style ends without a fill.
      p.bridge = {.kick = "X...............", .hat = "x...x...x...x..."};
      p.bass = "R-------R---O---";
      p.harmony = Harmony::Pad;
      p.arp = "x..x..x..x..x.x.";
      p.verseDensity = 0.3, p.chorusDensity = 0.42;
      p.leadCentre = 7;
      p.legato = 0.85;
      break;
    case Style::PianoPop:
      p.main = {.kick = "X.......X.x.....", .snare = "....X.......X...", .hat = "x.x.x.x.x.x.x.x."};
      p.intro = {};
      p.bridge = {.kick = "X.......X.......", .hat = "x...x...x...x..."};
      // The dashes after step 12 cover step 14, so this line has no walking note into the next
      // bar.
      p.bass = "R---R---R-F-R---";
      p.harmony = Harmony::BlockPiano;
      p.chordRhythm = "X...x...X...x.x.";
      p.padUnder = true;
      p.verseDensity = 0.4, p.chorusDensity = 0.5;
      p.leadCentre = 9;
      p.leadOctave = 3;
      p.pianoLead = true;
      break;
    case Style::Disco:
      p.main = {.kick = "X...X...X...X...",
                .clap = "....X.......X...",
                .hat = "o.o.o.o.o.o.o.o.",
                .openHat = "..X...X...X...X."};
      p.intro = {.kick = "X...X...X...X...", .openHat = "..X...X...X...X."};
      p.bridge = {.hat = "o.o.o.o.o.o.o.o.", .openHat = "..X...X...X...X."};
      p.bass = "R.O.R.O.R.O.R.O.";
      p.harmony = Harmony::Stabs;
      p.chordRhythm = "..x...x...x...x.";
      p.padUnder = true;
      p.sevenths = true;
      p.verseDensity = 0.42, p.chorusDensity = 0.52;
      p.leadCentre = 7;
      p.legato = 0.8;
      break;
    case Style::Chiptune:
      p.main = {.kick = "X.....X.X.......", .snare = "....X.......X...", .hat = "x.x.x.x.x.x.x.x."};
      p.intro = {.hat = "x.x.x.x.x.x.x.x."};
      p.bridge = {.kick = "X.......X.......", .snare = "....X.......X..."};
      p.bass = "R.R.O.R.R.R.O.R.";
      p.harmony = Harmony::Pad;
      // Sixteen arpeggio notes a bar. harmony() restarts the figure on each bar line, so it
      // follows the chord changes.
      p.arp = "xxxxxxxxxxxxxxxx";
      p.verseDensity = 0.45, p.chorusDensity = 0.55;
      p.eighthsOnly = false;
      p.leadCentre = 9;
      p.legato = 0.75;
      break;
    case Style::Trance:
      p.main = {.kick = "X...X...X...X...",
                .clap = "....X.......X...",
                .hat = "o.o.o.o.o.o.o.o.",
                .openHat = "..X...X...X...X."};
      p.intro = {.kick = "X...X...X...X...", .openHat = "..X...X...X...X."};
      p.bridge = {.openHat = "..x...x...x...x."};
      // Two sixteenths in the second half of each beat leave the first half to the kick.
      p.bass = "..RR..RR..RR..RR";
      p.harmony = Harmony::Pad;
      p.arp = "xxxxxxxxxxxxxxxx";
      p.verseDensity = 0.34, p.chorusDensity = 0.46;
      p.leadCentre = 9;
      p.legato = 0.9;
      break;
    case Style::Tropical:
      p.main = {.kick = "X.......X.......",
                .clap = "....X.......X...",
                .shaker = "oxoooxoooxoooxoo",
                .rim = "...x..x....x..x."};
      p.intro = {.shaker = "oxoooxoooxoooxoo"};
      p.bridge = {.kick = "X.......X.......", .shaker = "oxoooxoooxoooxoo"};
      p.bass = "R..R..R.R..R..R.";
      p.harmony = Harmony::Stabs;
      p.chordRhythm = "..x...x...x...x.";
      p.padUnder = true;
      p.verseDensity = 0.4, p.chorusDensity = 0.5;
      p.leadCentre = 9;
      p.legato = 0.8;
      break;
    case Style::Nocturne:
      // Felt piano alone in the verses; a heartbeat kick and strings only under the choruses.
      p.main = {.kick = "o.......o.......", .shaker = "....o.......o..."};
      p.intro = {};
      p.bridge = {.kick = "o..............."};
      // All rests, so hasBass() is false and the closing root goes to the piano instead of the
      // bass.
      p.bass = "................";
      p.harmony = Harmony::BrokenPiano;
      p.padUnder = true;
      p.drumsInVerse = false;
      p.verseDensity = 0.3, p.chorusDensity = 0.38;
      p.leadCentre = 7;
      p.leadOctave = 3;
      p.legato = 1.0;
      p.snareFills = false;
      p.pianoLead = true;
      p.crashes = false;
      break;
    case Style::Boogie:
      p.main = {.kick = "X.......X.......", .snare = "....x.......x...", .hat = "x.x.x.x.x.x.x.x."};
      p.intro = {.hat = "x.x.x.x.x.x.x.x."};
      p.bridge = {.kick = "X.......X.......", .hat = "x...x...x...x..."};
      p.bass = "................";
      // The walking left hand replaces the silent bass line above and, like a bass, starts from
      // bassPitch().
      p.harmony = Harmony::BoogiePiano;
      p.chordRhythm = "..x...x...x..xx.";
      p.sevenths = true;
      p.verseDensity = 0.36, p.chorusDensity = 0.46;
      p.leadCentre = 7;
      p.leadOctave = 3;
      p.legato = 0.75;
      p.pianoLead = true;
      break;
    case Style::PianoHouse:
      p.main = {.kick = "X...X...X...X...",
                .clap = "....X.......X...",
                .hat = "..x...x...x...x.",
                .shaker = "oooooooooooooooo"};
      p.intro = {.kick = "X...X...X...X...", .hat = "..x...x...x...x."};
      p.bridge = {.clap = "....X.......X...", .hat = "..x...x...x...x."};
      p.bass = "R.....R...R.....";
      p.harmony = Harmony::BlockPiano;
      p.chordRhythm = "X..x..x...x..x..";
      p.padUnder = true;
      p.sevenths = true;
      p.verseDensity = 0.34, p.chorusDensity = 0.46;
      p.leadCentre = 7;
      p.leadOctave = 3;
      p.legato = 0.8;
      p.pianoLead = true;
      break;
    case Style::ElectroPop:
      // Snare and clap strike together. In a fill bar both of them and the kick give up the last
      // beat, while the hats play on.
      p.main = {.kick = "X...X...X...X..x",
                .snare = "....X.......X...",
                .clap = "....X.......X...",
                .hat = "x.xxx.xxx.xxx.xx"};
      p.intro = {.kick = "X...X...X...X...", .hat = "x.x.x.x.x.x.x.x."};
      p.bridge = {.kick = "X.......X.......", .clap = "....X.......X...", .hat = "x.x.x.x.x.x.x.x."};
      p.bass = "R-.RR-.RO-.RR-.R";
      p.harmony = Harmony::Stabs;
      p.chordRhythm = "X..X..X...X..X..";
      p.padUnder = true;
      p.arp = "x.x.x.x.x.x.x.x.";
      p.verseDensity = 0.4, p.chorusDensity = 0.55;
      p.leadCentre = 7;
      p.legato = 0.85;
      break;
    case Style::Bossa:
      p.main = {.kick = "X..x....X..x....",
                .hat = "x.x.x.x.x.x.x.x.",
                .shaker = "xooxxooxxooxxoox",
                .rim = "x..x..x...x..x.."};
      p.intro = {.shaker = "xooxxooxxooxxoox", .rim = "x..x..x...x..x.."};
      p.bridge = {.kick = "X.......X.......", .shaker = "xooxxooxxooxxoox"};
      p.bass = "R.....F.R.....F.";
      // Steps 3 and 11 of the rhythm below are odd, so they become up-strokes; the even ones are
      // down-strokes.
      p.harmony = Harmony::Strum;
      p.chordRhythm = "X..x..x...x..x..";
      p.sevenths = true;
      p.verseDensity = 0.34, p.chorusDensity = 0.44;
      p.leadCentre = 9;
      p.legato = 0.9;
      p.snareFills = false;
      p.crashes = false;
      break;
    case Style::Reggae:
      // One drop: kick and cross-stick together on the third beat, the organ on every off-beat.
      p.main = {.kick = "........X.......",
                .snare = "........x.......",
                .hat = "x.x.x.x.x.x.x.x.",
                .rim = "....o.......o..."};
      p.intro = {.hat = "x.x.x.x.x.x.x.x."};
      p.bridge = {.kick = "........X.......", .rim = "....x.......x..."};
      p.bass = "R--.....F-.R-.O.";
      p.harmony = Harmony::Stabs;
      p.chordRhythm = "..x...x...x...x.";
      p.verseDensity = 0.34, p.chorusDensity = 0.42;
      p.leadCentre = 7;
      p.legato = 0.85;
      break;
    case Style::PopRock:
      p.main = {.kick = "X.......X.X.....", .snare = "....X.......X...", .hat = "x.x.x.x.x.x.x.x."};
      p.intro = {.kick = "X.......X.......", .hat = "x.x.x.x.x.x.x.x."};
      p.bridge = {.kick = "X...............", .snare = "....X.......X...", .hat = "x...x...x...x..."};
      p.bass = "R.R.R.R.R.R.R.R.";
      p.harmony = Harmony::Strum;
      p.chordRhythm = "X.x.x.x.X.x.x.x.";
      // Strums leave out the third, but the melody is still fitted to the full chord.
      p.powerChords = true;
      p.verseDensity = 0.38, p.chorusDensity = 0.5;
      p.leadCentre = 7;
      p.legato = 0.9;
      // Snare fills are also on by default; the tom fill wins in drums().
      p.tomFills = true;
      break;
    case Style::Jungle:
      p.main = {.kick = "X.X.......X.X...",
                .snare = "....X..o.o..X..o",
                .hat = "x.x.x.x.x.x.x.x.",
                .rim = "..........o....."};
      p.intro = {.hat = "x.x.x.x.x.x.x.x.", .rim = "..........o....."};
      p.bridge = {.kick = "X...............", .hat = "x.x.x.x.x.x.x.x."};
      p.bass = "R-------F-------";
      p.harmony = Harmony::Pad;
      p.verseDensity = 0.3, p.chorusDensity = 0.4;
      p.leadCentre = 7;
      p.legato = 0.9;
      break;
    case Style::HipHop:
      p.main = {.kick = "X......x..X.....", .snare = "....X.......X...", .hat = "x.x.x.x.x.x.x.xo"};
      p.intro = {.hat = "x.x.x.x.x.x.x.x."};
      p.bridge = {.kick = "X.........X.....", .hat = "x.x.x.x.x.x.x.x."};
      p.bass = "R.....R.F.....O.";
      p.harmony = Harmony::Keys;
      p.chordRhythm = "X.......x.x.....";
      p.sevenths = true;
      p.verseDensity = 0.32, p.chorusDensity = 0.42;
      p.leadCentre = 7;
      p.legato = 0.8;
      p.snareFills = false;
      break;
    case Style::FutureBass:
      // Half time: the snare on the third beat, wide chords that swell after each kick.
      p.main = {.kick = "X.........X.....",
                .snare = "........X.......",
                .clap = "........X.......",
                .hat = "x.x.x.x.x.x.x.x."};
      p.intro = {.hat = "x...x...x...x..."};
      p.bridge = {.kick = "X...............", .hat = "x.x.x.x.x.x.x.x."};
      p.bass = "R-------R---O---";
      p.harmony = Harmony::Stabs;
      p.chordRhythm = "X..X..X...X.X...";
      p.padUnder = true;
      p.sevenths = true;
      p.verseDensity = 0.3, p.chorusDensity = 0.4;
      p.leadCentre = 9;
      p.legato = 0.85;
      break;
    case Style::Carnival:
      // A street band: surdo on two and four, agogo bells, a strummed cavaquinho and trumpets.
      p.main = {.kick = "X.......X.......",
                .snare = "oxoooxoooxoooxox",
                .shaker = "x.x.x.x.x.x.x.x.",
                .tom = "....X.......X...",
                .bell = "X..X..X...X.X..."};
      p.intro = {.tom = "....X.......X...", .bell = "X..X..X...X.X..."};
      p.bridge = {.kick = "X.......X.......", .shaker = "x.x.x.x.x.x.x.x.", .tom = "....X.......X..."};
      p.bass = "R...F...R...F-O-";
      p.harmony = Harmony::Strum;
      // The odd steps 3, 5, 7, 11, 13 and 15 are up-strokes, which are softer and use at most
      // three strings.
      p.chordRhythm = "X.xx.x.xX.xx.x.x";
      p.verseDensity = 0.4, p.chorusDensity = 0.52;
      p.leadCentre = 7;
      p.legato = 0.75;
      break;
    case Style::Folk:
      // A reel: bodhran, a strummed guitar and the fiddle running in sixteenths.
      p.main = {.kick = "X.......X.......", .tom = "X.ooX.ooX.ooX.oo"};
      p.intro = {.tom = "X...X...X...X..."};
      p.bridge = {.kick = "X.......X.......", .tom = "X...X...X...X..."};
      p.bass = "R...F...R...F...";
      p.harmony = Harmony::Strum;
      p.chordRhythm = "X.x.x.xxX.x.x.xx";
      p.verseDensity = 0.42, p.chorusDensity = 0.52;
      // The melody may use sixteenths, unlike in most styles here.
      p.eighthsOnly = false;
      p.leadCentre = 9;
      p.legato = 0.8;
      p.snareFills = false;
      p.crashes = false;
      break;
  }
  return p;
}

// Semitones above the tonic for the seven degrees; callers must reduce a degree to 0-6 first, as
// scalePitch() does with mod7(). The arrays are static, so the returned pointer stays valid.
const int* modeIntervals(Mode m) {
  static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
  static const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
  static const int kDorian[7] = {0, 2, 3, 5, 7, 9, 10};
  static const int kMixo[7] = {0, 2, 4, 5, 7, 9, 10};
  switch (m) {
    case Mode::Major: return kMajor;
    case Mode::Minor: return kMinor;
    case Mode::Dorian: return kDorian;
    case Mode::Mixolydian: return kMixo;
  }
  return kMajor;
}

// Rounds down for negative degrees, where plain division would round towards zero; b must be
// positive. Degree -1 gives octave -1 here and 6 from mod7(), so it is the seventh just below the
// tonic.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int mod7(int d) { return ((d % 7) + 7) % 7; }

// Any character other than the three hits is silent, so rests and holds both give 0.
float level(char c) {
  switch (c) {
    case 'X': return 1.0f;
    case 'x': return 0.75f;
    case 'o': return 0.45f;
    default: return 0.f;
  }
}

struct Chord {
  int root = 0;         // scale degree 0-6
  bool raised = false;  // third raised by a semitone
};

// The last digit is the degree, and a code of 10 or more raises the third. Code 14 is the chord on
// the fifth degree with a raised third: in minor its third moves from 10 to 11 semitones above the
// tonic, the leading note.
Chord chordOf(int code) { return {code % 10, code >= 10}; }

// Keeps references to the recipe, the profile and the score, so all three must outlive it. The
// generator is seeded from the recipe, and one Writer is meant for one write() call, since the
// voicing and the notes accumulate.
class Writer {
 public:
  Writer(const SongRecipe& r, const StyleProfile& p, Score& s) : r_(r), p_(p), s_(s), rng_(r.seed) {}

  // Beat position of a sixteenth step within a bar, with the recipe's swing on the off-beats.
  double stepBeat(int bar, int step) const {
    const int beat = step / 4, sub = step % 4;
    const double w = r_.swing;
    // Swing sets where the second eighth falls, and each sixteenth sits midway in its half. At 0.5
    // the offsets are an even 0, 0.25, 0.5 and 0.75; at 0.6 they are 0, 0.3, 0.6 and 0.8.
    const double off[4] = {0.0, w * 0.5, w, w + (1.0 - w) * 0.5};
    return bar * 4.0 + beat + off[sub];
  }

  // Velocity never drops below 0.05, however low the energy. The grace offset is not set here; a
  // strum fills it in on the note just added.
  void add(double beat, double length, int pitch, float vel, Instrument inst, bool phraseEnd = false) {
    Note n;
    n.beat = beat;
    n.length = length;
    n.pitch = pitch;
    n.velocity = std::clamp(vel, 0.05f, 1.f);
    n.instrument = inst;
    n.phraseEnd = phraseEnd;
    s_.notes.push_back(n);
  }

  // Each call uses up a random draw, so adding or removing one note that goes through here shifts
  // the random choices after it, the melody's included.
  float human(float v) { return v * (0.93f + 0.07f * float(rng_.uniform())); }

  int pitch(int degree, int tonic) const { return Composer::scalePitch(r_.mode, tonic, degree); }

  // Pitches of a chord in close position, as near as possible to the previous voicing.
  std::vector<int> voice(const Chord& c, const std::vector<int>& previous) {
    std::vector<int> degrees = {c.root, c.root + 2, c.root + 4};
    if (p_.sevenths) degrees.push_back(c.root + 6);
    std::vector<int> best;
    int bestCost = 1 << 30;
    // Tries each inversion in three octaves, nine candidates for a triad and twelve with a
    // seventh, and keeps the cheapest. On a tie the earlier candidate stays.
    for (int inversion = 0; inversion < int(degrees.size()); ++inversion) {
      for (int octave = -1; octave <= 1; ++octave) {
        std::vector<int> v;
        for (size_t i = 0; i < degrees.size(); ++i) {
          // Degrees that wrap round move up an octave to keep the notes ascending: the first
          // inversion of a triad on degree 0 is 2, 4, 7.
          int d = degrees[(i + inversion) % degrees.size()] + (i + inversion >= degrees.size() ? 7 : 0);
          int pt = pitch(d + 7 * octave, r_.tonic + 12);
          if (c.raised && mod7(d) == mod7(c.root + 2)) pt += 1;
          v.push_back(pt);
        }
        int cost = 0;
        const int centre = r_.tonic + 12 + 12;  // around the middle of the keyboard
        for (size_t i = 0; i < v.size(); ++i) {
          // With a previous chord, the cost is the total distance the voices move. The first chord
          // is instead pulled towards the centre, with notes ideally four semitones apart. For a
          // tonic of 36 in major, 60-64-67 costs 1, while 48-52-55 costs 37 before the range
          // penalty.
          cost += previous.empty() ? std::abs(v[i] - centre - int(i) * 4)
                                   : std::abs(v[i] - previous[std::min(i, previous.size() - 1)]);
        }
        // A penalty rather than a ban, so an outlying voicing can still win if the alternatives
        // cost more.
        if (v.front() < 50 || v.back() > 79) cost += 40;
        if (cost < bestCost) {
          bestCost = cost;
          best = v;
        }
      }
    }
    return best;
  }

  // Keeps roots between four semitones below and seven above the tonic. The major scale's sixth
  // degree, nine semitones up, drops to three below.
  int bassPitch(const Chord& c) const {
    int pt = pitch(c.root, r_.tonic);
    while (pt > r_.tonic + 7) pt -= 12;
    return pt;
  }

  // Writes one bar from the nine lanes. Fill notes are added after the pattern, with fixed
  // velocities that rise towards the next bar and ignore the section's energy.
  void drums(const Groove& g, int bar, float energy, bool fill) {
    struct Lane {
      const char* pattern;
      Instrument inst;
    };
    const Lane lanes[] = {
        {g.kick, Instrument::Kick},     {g.snare, Instrument::Snare},     {g.clap, Instrument::Clap},
        {g.hat, Instrument::HatClosed}, {g.openHat, Instrument::HatOpen}, {g.shaker, Instrument::Shaker},
        {g.rim, Instrument::Rim},       {g.tom, Instrument::Tom},         {g.bell, Instrument::Bell}};
    // A fill needs a snare or clap in this groove. Without one, the groove's last beat is kept
    // whole.
    const bool hasSnare = std::string(g.snare).find_first_of("Xxo") != std::string::npos ||
                          std::string(g.clap).find_first_of("Xxo") != std::string::npos;
    for (const Lane& lane : lanes) {
      for (int step = 0; step < 16; ++step) {
        float v = level(lane.pattern[step]);
        if (v <= 0) continue;
        if (fill && (p_.snareFills || p_.tomFills) && hasSnare && step >= 12 &&
            (lane.inst == Instrument::Kick || lane.inst == Instrument::Snare || lane.inst == Instrument::Clap)) {
          continue;  // the fill below takes the last beat
        }
        add(stepBeat(bar, step), 0.25, 0, human(v * energy), lane.inst);
      }
    }
    if (fill && p_.tomFills && hasSnare) {
      // Velocity climbs from 0.65 to 0.95 as the pitch falls.
      const int toms[] = {57, 52, 48, 43};  // high tom down to floor tom
      for (int i = 0; i < 4; ++i) add(stepBeat(bar, 12 + i), 0.25, toms[i], 0.65f + 0.1f * i, Instrument::Tom);
    } else if (fill && p_.snareFills && hasSnare) {
      const int steps[] = {12, 13, 14, 15};
      for (int i = 0; i < 4; ++i) add(stepBeat(bar, steps[i]), 0.25, 0, 0.55f + 0.12f * i, Instrument::Snare);
    }
  }

  // Decides who plays the closing root. Within the song, bass() simply finds nothing to play in an
  // empty pattern.
  bool hasBass() const { return std::string(p_.bass).find_first_not_of(".-") != std::string::npos; }

  // Pitch of a scale step above the chord's root, in the octave of `root` (a pitch of that root).
  int chordStep(const Chord& c, int root, int steps) const {
    // Adds the distance between two scale degrees to the given root, so it works whatever octave
    // bassPitch() chose. On degree 4 in major, two steps up is 11 - 7 = 4 semitones, a major
    // third.
    int pt = root + pitch(c.root + steps, r_.tonic) - pitch(c.root, r_.tonic);
    if (c.raised && steps == 2) pt += 1;
    return pt;
  }

  // Writes one bar of bass. nextRootPitch is the following bar's root, or 0 in a section's last
  // bar, which turns the walk off.
  void bass(const Chord& c, int bar, float energy, int nextRootPitch) {
    const char* pat = p_.bass;
    const int root = bassPitch(c);
    for (int step = 0; step < 16; ++step) {
      char ch = pat[step];
      if (ch == '.' || ch == '-') continue;
      int len = 1;
      while (step + len < 16 && pat[step + len] == '-') ++len;
      int pt = root;
      if (ch == 'O') pt = root + 12;
      // A fixed perfect fifth, whatever the scale holds, while 'T', 'S' and 'V' follow the scale.
      if (ch == 'F') pt = root + 7;
      if (ch == 'T') pt = chordStep(c, root, 2);
      if (ch == 'S') pt = chordStep(c, root, 5);
      if (ch == 'V') pt = chordStep(c, root, 6);
      // A walk into the next bar's root on the last eighth, when the pattern leaves room.
      if (step == 14 && nextRootPitch > 0 && std::abs(nextRootPitch - root) > 2 && ch == 'R') {
        // Lands two semitones short of the next root, on the side it comes from: from 36 to 43 it
        // plays 41, and from 36 to 33 it plays 35. Roots two semitones apart or closer need no
        // walk.
        pt = nextRootPitch + (nextRootPitch > root ? -1 : 1) * 2;
      }
      const double start = stepBeat(bar, step);
      const double end = stepBeat(bar, step + len > 15 ? 15 : step + len) + (step + len > 15 ? 0.25 : 0.0);
      // Sounding 92 percent of the written length separates repeated notes, and the floor of 0.2
      // beats keeps single sixteenths audible.
      add(start, std::max(0.2, (end - start) * 0.92), pt, human(0.85f * energy), Instrument::Bass);
    }
  }

  // Writes one bar of accompaniment. The voicing is remembered from bar to bar and across
  // sections, so the chords move smoothly even where a new section starts.
  void harmony(const Chord& c, int bar, SectionKind kind, float energy) {
    std::vector<int> v = voice(c, lastVoicing_);
    lastVoicing_ = v;
    const double barBeat = bar * 4.0;
    auto rhythm = [&](Instrument inst, double len, float vel) {
      for (int step = 0; step < 16; ++step) {
        float lv = level(p_.chordRhythm[step]);
        if (lv <= 0) continue;
        for (int pt : v) add(stepBeat(bar, step), len, pt, human(vel * lv * energy), inst);
      }
    };
    switch (p_.harmony) {
      case Harmony::Pad:
        for (int pt : v) add(barBeat, 4.0, pt, 0.55f * energy, Instrument::Pad);
        break;
      case Harmony::Stabs: rhythm(Instrument::Chord, 0.45, 0.7f); break;
      case Harmony::Keys: rhythm(Instrument::Chord, kind == SectionKind::Chorus ? 1.2 : 1.8, 0.7f); break;
      case Harmony::BlockPiano:
        rhythm(Instrument::Piano, 0.9, 0.55f);
        // The left hand plays the root for half the bar, then the fifth above it.
        add(barBeat, 2.0, bassPitch(c) + 12, human(0.6f * energy), Instrument::Piano);
        add(barBeat + 2, 2.0, bassPitch(c) + 19, human(0.5f * energy), Instrument::Piano);
        break;
      case Harmony::Strum: {
        // Strings low to high on a down-stroke, the upper ones high to low on an up-stroke, each
        // a few milliseconds after the last; a stroke rings until the next one.
        std::vector<int> strings;
        const int low = bassPitch(c) + 12;
        // Otherwise the low root comes first and only voicing notes above the last string are
        // added, so the strings always ascend and a strum can run through them in order.
        if (p_.powerChords)
          strings = {low, low + 7, low + 12};
        else {
          strings.push_back(low);
          for (int pt : v) {
            if (pt > strings.back()) strings.push_back(pt);
          }
        }
        std::vector<int> onsets;
        for (int step = 0; step < 16; ++step) {
          if (level(p_.chordRhythm[step]) > 0) onsets.push_back(step);
        }
        for (size_t k = 0; k < onsets.size(); ++k) {
          const int step = onsets[k];
          const bool down = step % 2 == 0;
          const double at = stepBeat(bar, step);
          const double next = k + 1 < onsets.size() ? stepBeat(bar, onsets[k + 1]) : barBeat + 4.0;
          const double len = std::max(0.2, (next - at) * 0.95);
          const float lv = level(p_.chordRhythm[step]) * (down ? 1.f : 0.7f);
          std::vector<int> order = strings;
          if (!down) {
            // The up-stroke takes the top three strings, highest first, or fewer if there are not
            // that many.
            order.assign(strings.rbegin(), strings.rbegin() + std::min<size_t>(3, strings.size()));
          }
          for (size_t i = 0; i < order.size(); ++i) {
            // The offset is in beats and grows with tempo, so in time it is constant: 0.012 * bpm
            // / 100 beats is 7.2 milliseconds per string. The length is cut by the same amount, so
            // the strings stop together.
            const double grace = 0.012 * double(i) * r_.bpm / 100.0;
            add(at + grace, len - grace, order[i], human(0.6f * lv * energy), Instrument::Chord);
            // The charter subtracts this to count the whole strum as one onset. It must directly
            // follow add(), which puts the note at the back of the list.
            s_.notes.back().grace = grace;
          }
        }
        break;
      }
      case Harmony::BoogiePiano: {
        // Left hand: root, third, fifth, sixth, seventh and back down, one step an eighth.
        const int root = bassPitch(c);
        // Scale steps above the root, not semitones; chordStep() converts them and applies a
        // raised third.
        const int walk[8] = {0, 2, 4, 5, 6, 5, 4, 2};
        for (int i = 0; i < 8; ++i) {
          const double at = stepBeat(bar, i * 2);
          const double next = i < 7 ? stepBeat(bar, i * 2 + 2) : barBeat + 4.0;
          add(at, (next - at) * 0.9, chordStep(c, root, walk[i]), human((i % 2 == 0 ? 0.62f : 0.48f) * energy),
              Instrument::Piano);
        }
        rhythm(Instrument::Piano, 0.35, 0.5f);
        break;
      }
      case Harmony::BrokenPiano: {
        // Left hand: root, fifth, tenth, fifth on eighths, held by the pedal.
        const int root = bassPitch(c) + 12;
        // Lifted by octaves until it is no lower than the root, and only then raised if the chord
        // asks for it, so the figure's tenth always lies above the root's octave.
        int third = pitch(c.root + 2, r_.tonic + 12);
        while (third < root) third += 12;
        if (c.raised) third += 1;
        // For a tonic of 36 and the major tonic chord this is 48, 55, 64, 55, 60, 55, 64, 55. In
        // the loop below, each note is held to the end of the bar.
        const int figure[8] = {root, root + 7, third + 12, root + 7, root + 12, root + 7, third + 12, root + 7};
        for (int i = 0; i < 8; ++i) {
          add(barBeat + i * 0.5, 4.0 - i * 0.5, figure[i], human((i == 0 ? 0.62f : 0.42f) * energy), Instrument::Piano);
        }
        break;
      }
    }
    // Sounds the same voicing as the chord instrument, louder in choruses. Intros go without it.
    if (p_.padUnder && kind != SectionKind::Intro) {
      for (int pt : v) add(barBeat, 4.0, pt, (kind == SectionKind::Chorus ? 0.42f : 0.28f), Instrument::Pad);
    }
    if (p_.arp && (kind == SectionKind::Chorus || kind == SectionKind::Bridge)) {
      int k = 0;
      for (int step = 0; step < 16; ++step) {
        if (p_.arp[step] == '.') continue;
        // Runs up the voicing one octave higher, then again two octaves higher, and repeats. With
        // a triad, notes 0 to 2 are raised by 12, notes 3 to 5 by 24, and note 6 starts over.
        const int pt = v[k % v.size()] + 12 * (1 + (k / int(v.size())) % 2);
        add(stepBeat(bar, step), 0.22, pt, human(0.5f * energy), Instrument::Arp);
        ++k;
      }
    }
  }

  // One bar of melody rhythm: onset steps.
  std::vector<int> rhythmBar(double density) {
    std::vector<int> steps;
    for (int s = 0; s < 16; ++s) {
      if (p_.eighthsOnly && s % 2 == 1) continue;
      // Beats are favoured over off-beat eighths, and those over sixteenths. At density 0.45 the
      // chances are 0.72 on the downbeat, 0.45 on other beats, about 0.29 on off-beat eighths and
      // 0.135 on sixteenths.
      double w = s % 4 == 0 ? 1.0 : (s % 2 == 0 ? 0.65 : 0.3);
      if (s == 0) w = 1.6;
      if (rng_.chance(std::min(0.95, density * w))) steps.push_back(s);
    }
    // Guarantees at least two onsets, so phrase() can safely read the first one.
    if (steps.size() < 2) steps = {0, 8};
    return steps;
  }

  // On a raised chord the third does not count: its pitch lies outside the scale, and melody notes
  // are stored as scale degrees.
  bool chordTone(int degree, const Chord& c) const {
    int rel = mod7(degree - c.root);
    if (c.raised) return rel == 0 || rel == 4;
    return rel == 0 || rel == 2 || rel == 4 || (p_.sevenths && rel == 6);
  }

  // Searches outwards one degree at a time, the lower side winning a tie. The root always
  // qualifies, so a match turns up within an octave.
  int nearestChordTone(int around, const Chord& c) const {
    for (int d = 0; d < 7; ++d) {
      if (chordTone(around - d, c)) return around - d;
      if (chordTone(around + d, c)) return around + d;
    }
    return around;
  }

  // Stored relative to the bar and the lead tonic, so one phrase can be replayed at another bar. A
  // held note becomes the phrase ending that the charter may turn into a long press.
  struct MelodyNote {
    int bar;  // within the phrase, 0..3
    int step;
    int lengthSteps;
    int degree;
    bool held;
  };

  // A four-bar phrase: bars 1 and 3 share a rhythm, bar 2 answers, bar 4 lands on a held note.
  std::vector<MelodyNote> phrase(const std::vector<Chord>& chords, double density, int centre, bool finalCadence,
                                 const std::vector<int>& rhythmA, const std::vector<int>& rhythmB) {
    std::vector<MelodyNote> out;
    int prev = nearestChordTone(centre, chords[0]);
    for (int bar = 0; bar < 3; ++bar) {
      const std::vector<int>& rh = bar == 1 ? rhythmB : rhythmA;
      // The line tends upwards in the first two bars and downwards in the third, towards the
      // cadence.
      const int dir = bar < 2 ? 1 : -1;
      for (size_t i = 0; i < rh.size(); ++i) {
        const int step = rh[i];
        int d;
        // Steps 0 and 8 always aim for a chord tone, and the other two beats do so half the time.
        // Notes in between move mostly by step from the previous one.
        if (step % 8 == 0 || (step % 4 == 0 && rng_.chance(0.5))) {
          d = nearestChordTone(prev + dir * rng_.range(0, 3) - (rng_.chance(0.3) ? dir : 0), chords[bar]);
        } else {
          int move = rng_.chance(0.7) ? dir : -dir;
          if (rng_.chance(0.2)) move *= 2;
          if (rng_.chance(0.15)) move = 0;
          d = prev + move;
          // Steps past the plain third, which would clash with the raised one in the chord.
          if (chords[bar].raised && mod7(d - chords[bar].root) == 2) d += 1;
        }
        // Pulls back a line that has strayed more than five degrees from the centre. This can
        // leave the chord, so longer notes are fitted to it again below.
        if (d > centre + 5) d -= 2 + rng_.range(0, 2);
        if (d < centre - 5) d += 2 + rng_.range(0, 2);
        // In the third bar the last note ends at the bar line, because the held note begins there.
        const int next = i + 1 < rh.size() ? rh[i + 1] : 16 + (bar == 2 ? 0 : rhythmA.front());
        // A passing tone is fine for a moment; anything held a beat or more sits on the chord.
        if (next - step >= 4) d = nearestChordTone(d, chords[bar]);
        // The length may reach past the bar; melody() carries the rest into the next one.
        out.push_back({bar, step, std::max(1, next - step), d, false});
        prev = d;
      }
      (void)density;
    }
    // Cadence: a pickup into a held chord tone on the downbeat of bar 4.
    const Chord& last = chords[3];
    int target = finalCadence ? nearestChordTone(prev, Chord{0, false}) : nearestChordTone(prev, last);
    // Moves to the nearest tonic in either direction: from degree 10 down to 7, from 11 up to 14.
    if (finalCadence) {
      // Land on the tonic itself (or its octave) for a closed ending.
      int t = prev;
      while (mod7(t) != 0) t += (mod7(t) >= 4 ? 1 : -1);
      target = t;
    }
    // Three beats long, which leaves the last beat free for the pickup.
    out.push_back({3, 0, 12, target, true});
    // A pickup into the next phrase, stepping back towards the middle of the range; the last
    // phrase of a section has none, since a new section may start anywhere.
    if (!finalCadence && rng_.chance(0.6)) out.push_back({3, 14, 2, target + (target > centre ? -1 : 1), false});
    return out;
  }

  // Phrases are made once and kept in the cache, so later sections of the same kind bring the tune
  // back. The caller passes a separate cache for each kind.
  void melody(const std::vector<Chord>& barChords, int startBar, int bars, SectionKind kind, float energy,
              std::vector<std::vector<MelodyNote>>& cache) {
    const bool chorus = kind == SectionKind::Chorus;
    const double density = chorus ? p_.chorusDensity : p_.verseDensity;
    const int centre = p_.leadCentre + (chorus ? 2 : 0);
    const int leadTonic = r_.tonic + 12 * p_.leadOctave;
    for (int ph = 0; ph * 4 < bars; ++ph) {
      const int phraseBar = startBar + ph * 4;
      const int len = std::min(4, bars - ph * 4);
      // Phrases are four bars long, so bars left over at the end of a section have no melody.
      if (len < 4) break;
      std::vector<Chord> chords(barChords.begin() + ph * 4, barChords.begin() + ph * 4 + 4);
      const bool finalCadence = (ph * 4 + 4 >= bars);
      // Phrases alternate between two slots, and closing phrases have slots of their own. Sixteen
      // bars use slots 0, 1, 0 and 3; eight bars use 0 and 3.
      const size_t slot = size_t(ph % 2) + (finalCadence ? 2 : 0);
      if (cache.size() <= slot) cache.resize(slot + 1);
      if (cache[slot].empty()) {
        std::vector<int> a = rhythmBar(density), b = rhythmBar(density);
        cache[slot] = phrase(chords, density, centre, finalCadence, a, b);
      }
      for (const MelodyNote& m : cache[slot]) {
        const int bar = phraseBar + m.bar;
        const double start = stepBeat(bar, m.step);
        const int endStep = m.step + m.lengthSteps;
        // An end step of 16 or more belongs to a later bar: step 12 with length 6 ends on step 2
        // of the next one.
        const double end = stepBeat(bar + endStep / 16, endStep % 16);
        // Held notes keep their full length, whatever the style's legato, which gives the charter
        // room for a long press.
        const double length = m.held ? (end - start) : std::max(0.2, (end - start) * p_.legato);
        int pt = pitch(m.degree, leadTonic);
        if (chords[m.bar].raised && mod7(m.degree - chords[m.bar].root) == 2) pt += 1;
        const float vel = (m.step % 4 == 0 ? 0.85f : 0.7f) * energy;
        // The bridge always goes to the lead instrument, so a style with a piano melody changes
        // colour there.
        add(start, length, pt, human(vel),
            kind == SectionKind::Bridge || !p_.pianoLead ? Instrument::Lead : Instrument::Piano, m.held);
      }
    }
  }

  // A maxSeconds of 0 or less writes the whole form. Otherwise sections are shortened or dropped
  // from the end to fit.
  void write(double maxSeconds) {
    // Form, shortened for quick renders.
    int bar = 0;
    const double secondsPerBar = 240.0 / r_.bpm;
    for (const FormPart& part : r_.form) {
      int bars = part.bars;
      if (maxSeconds > 0) {
        // Two seconds are held back before counting bars. At 120 bpm a bar takes 2 seconds, so a
        // limit of 20 leaves nine bars for the form.
        const int room = int(std::floor((maxSeconds - 2.0) / secondsPerBar)) - bar;
        if (room <= 0) break;
        bars = std::min(bars, room);
      }
      s_.sections.push_back({part.kind, bar, bars});
      bar += bars;
    }
    // A single intro bar stands in when the form is empty or the limit too short, since the code
    // below needs at least one section.
    if (s_.sections.empty()) s_.sections.push_back({SectionKind::Intro, 0, 1}), bar = 1;
    const int totalBars = bar;

    std::vector<std::vector<MelodyNote>> verseCache, chorusCache, bridgeCache;
    for (size_t si = 0; si < s_.sections.size(); ++si) {
      const Section& sec = s_.sections[si];
      const std::vector<int>& prog = sec.kind == SectionKind::Chorus   ? r_.chorusChords
                                     : sec.kind == SectionKind::Bridge ? r_.bridgeChords
                                                                       : r_.verseChords;
      std::vector<Chord> chords;
      // The progression restarts with each section and repeats to fill it; it must not be empty.
      for (int b = 0; b < sec.bars; ++b) chords.push_back(chordOf(prog[size_t(b) % prog.size()]));
      // Outros and the last section end on the tonic, whatever the recipe says, and so lead into
      // the closing chord.
      if (sec.kind == SectionKind::Outro || si + 1 == s_.sections.size()) chords.back() = Chord{0, false};

      const float energy = sec.kind == SectionKind::Chorus   ? 1.0f
                           : sec.kind == SectionKind::Verse  ? 0.85f
                           : sec.kind == SectionKind::Bridge ? 0.75f
                                                             : 0.7f;
      for (int b = 0; b < sec.bars; ++b) {
        const int absBar = sec.startBar + b;
        const bool lastBarOfSection = b == sec.bars - 1;
        // The last section has no fill, as no section follows it.
        const bool fill = lastBarOfSection && si + 1 < s_.sections.size();
        const Groove* g = &p_.main;
        // The groove checks run in order and a later one overrides an earlier one. An intro of
        // four bars or more starts thin and moves to the main groove halfway; a shorter one plays
        // the main groove throughout, unless the style keeps drums out of its verses.
        if (sec.kind == SectionKind::Intro) g = (b < sec.bars / 2 && sec.bars >= 4) ? &p_.intro : &p_.main;
        if (sec.kind == SectionKind::Intro && !p_.drumsInVerse) g = &p_.intro;
        if (sec.kind == SectionKind::Bridge) g = &p_.bridge;
        // The last two bars bring in the bridge groove as a lift towards the next section.
        if (sec.kind == SectionKind::Verse && !p_.drumsInVerse) g = b >= sec.bars - 2 ? &p_.bridge : &p_.intro;
        if (sec.kind == SectionKind::Outro) g = b < sec.bars / 2 ? &p_.main : &p_.intro;
        drums(*g, absBar, energy, fill && g != &p_.intro);
        // A verse that opens the song gets no crash.
        if (p_.crashes && b == 0 &&
            (sec.kind == SectionKind::Chorus || (sec.kind == SectionKind::Verse && si > 0 && p_.drumsInVerse))) {
          add(absBar * 4.0, 4.0, 0, 0.8f, Instrument::Crash);
        }
        // The bass waits for the second half of an intro, and the ballad keeps it for the
        // choruses.
        const bool bassOn = !(sec.kind == SectionKind::Intro && b < sec.bars / 2) &&
                            !(r_.style == Style::Ballad && sec.kind != SectionKind::Chorus);
        const int nextRoot = b + 1 < sec.bars ? bassPitch(chords[size_t(b) + 1]) : 0;
        if (bassOn) bass(chords[size_t(b)], absBar, energy, nextRoot);
        harmony(chords[size_t(b)], absBar, sec.kind, energy);
      }
      // Written after the section's bars, so its random draws follow those of the accompaniment.
      // Intros and outros have no melody.
      if (sec.kind == SectionKind::Verse) melody(chords, sec.startBar, sec.bars, sec.kind, 0.9f, verseCache);
      if (sec.kind == SectionKind::Chorus) melody(chords, sec.startBar, sec.bars, sec.kind, 1.0f, chorusCache);
      if (sec.kind == SectionKind::Bridge && sec.bars >= 4)
        melody(chords, sec.startBar, sec.bars, sec.kind, 0.75f, bridgeCache);
    }

    // The closing bar: tonic chord, bass root, kick and crash together, left to ring.
    const double finalBeat = totalBars * 4.0;
    const Chord tonic{0, false};
    std::vector<int> v = voice(tonic, lastVoicing_);
    const Instrument chordInst = p_.pianoLead ? Instrument::Piano : Instrument::Pad;
    for (int pt : v) add(finalBeat, 4.0, pt, 0.7f, chordInst);
    if (hasBass())
      add(finalBeat, 3.0, bassPitch(tonic), 0.85f, Instrument::Bass);
    else
      add(finalBeat, 4.0, bassPitch(tonic), 0.75f, Instrument::Piano);
    if (p_.crashes) {
      add(finalBeat, 0.25, 0, 1.0f, Instrument::Kick);
      add(finalBeat, 4.0, 0, 0.9f, Instrument::Crash);
    }
    // The closing hit falls on the downbeat just after the last section, which is why the charter
    // extends that section's range to include it.
    s_.finalBeat = finalBeat;
    // At 120 bpm the tail is four beats, so the score ends eight beats after the closing hit.
    s_.lengthBeats = finalBeat + 4.0 + 2.0 * r_.bpm / 60.0;  // the last bar plus a two-second tail

    // Notes were added part by part, so they are out of order until here. The charter's spacing of
    // long presses needs them by beat; notes on the same beat keep the order in which they were
    // written.
    std::stable_sort(s_.notes.begin(), s_.notes.end(), [](const Note& a, const Note& b) { return a.beat < b.beat; });
  }

 private:
  const SongRecipe& r_;
  const StyleProfile& p_;
  Score& s_;
  Rng rng_;
  // Empty until the first bar of harmony, which makes voice() place that chord around the centre.
  std::vector<int> lastVoicing_;
};

}  // namespace

// Works for degrees below 0 and above 6. In major, degree 9 is one octave plus degree 2, so 12 + 4
// = 16 semitones above the tonic, and degree -1 is one semitone below it.
int Composer::scalePitch(Mode mode, int tonic, int degree) {
  const int octave = floorDiv(degree, 7);
  return tonic + 12 * octave + modeIntervals(mode)[mod7(degree)];
}

Score Composer::compose(double maxSeconds) const {
  Score score;
  score.bpm = recipe_.bpm;
  const StyleProfile profile = profileFor(recipe_.style);
  // A new Writer for each call starts again from the recipe's seed and with no previous voicing,
  // so nothing carries over between calls.
  Writer w(recipe_, profile, score);
  w.write(maxSeconds);
  return score;
}

}  // namespace rb::songgen
