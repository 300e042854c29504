// The built-in songs. Seeds are fixed: changing one changes that song's melody, drums
// fills and icon, and with them its bytes, so change them only on purpose.
#include "SongRecipe.h"

namespace rb::songgen {

using K = SectionKind;

// The list is built on the first call and then shared, and C++ makes that first call safe even
// from two threads at once. It is const and lives until the program ends, so references and
// pointers into it stay valid: findRecipe hands out such pointers, and a SongRenderer keeps a
// reference to its recipe rather than a copy. The returned reference must not be bound to a
// temporary copy of the vector if an element's address is to be kept.
const std::vector<SongRecipe>& songRecipes() {
  // Designated initialisers must follow the order of the fields in SongRecipe, and a flag left out
  // keeps its default of false. Each entry has its own musicPath, seed, style and motif, so no two
  // songs share a sound set or an icon shape. partnerEndsBySwitch is set only together with
  // partner, since it chooses how the partner section closes. A new song needs a fresh seed,
  // because reusing one would repeat the random streams that are derived from it.
  static const std::vector<SongRecipe> kRecipes = {
      {.musicPath = "MorningLanterns",
       .style = Style::Chill,
       .seed = 0x51a7e0001,
       .bpm = 90,
       .tonic = 43,
       .mode = Mode::Major,
       .verseChords = {0, 4, 5, 3},
       .chorusChords = {3, 4, 0, 5},
       .bridgeChords = {3, 4},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Outro, 4}},
       .swing = 0.5,
       .colours = {0xffb36b, 0xff6f91, 0xfff1c1},
       .motif = IconMotif::Sunrise,
       .guide = true},
      {.musicPath = "NeonCauseway",
       .style = Style::Synthwave,
       .seed = 0x51a7e0002,
       .bpm = 108,
       .tonic = 45,
       .mode = Mode::Minor,
       .verseChords = {0, 5, 2, 6},
       .chorusChords = {5, 6, 0, 0},
       .bridgeChords = {3, 5, 6, 14},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Verse, 8}, {K::Chorus, 8}, {K::Outro, 4}},
       .swing = 0.5,
       .colours = {0x2b0b52, 0xff2fa8, 0x29f0ff},
       .motif = IconMotif::Grid,
       .partner = true},
      {.musicPath = "GlassGarden",
       .style = Style::Ballad,
       .seed = 0x51a7e0003,
       .bpm = 86,
       .tonic = 39,
       .mode = Mode::Major,
       .verseChords = {0, 5, 3, 4},
       .chorusChords = {3, 0, 4, 5},
       .bridgeChords = {1, 4, 0, 0},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Bridge, 4}, {K::Chorus, 8}, {K::Outro, 2}},
       .swing = 0.5,
       .colours = {0x0f3b46, 0x7fd1c7, 0xf4fbf8},
       .motif = IconMotif::Keys},
      {.musicPath = "CopperGroove",
       .style = Style::Funk,
       .seed = 0x51a7e0004,
       .bpm = 104,
       .tonic = 40,
       .mode = Mode::Dorian,
       .verseChords = {0, 0, 3, 3},
       .chorusChords = {6, 3, 0, 0},
       .bridgeChords = {2, 3},
       .form =
           {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Verse, 8}, {K::Bridge, 4}, {K::Chorus, 8}, {K::Outro, 4}},
       .swing = 0.56,
       .colours = {0x3a1c0b, 0xe07a2e, 0xffd27a},
       .motif = IconMotif::Rings,
       .partner = true,
       .partnerEndsBySwitch = true},
      {.musicPath = "MidnightFerry",
       .style = Style::House,
       .seed = 0x51a7e0005,
       .bpm = 124,
       .tonic = 41,
       .mode = Mode::Minor,
       .verseChords = {0, 6, 5, 6},
       .chorusChords = {0, 5, 2, 6},
       .bridgeChords = {5, 6},
       .form = {{K::Intro, 8}, {K::Verse, 8}, {K::Chorus, 8}, {K::Bridge, 8}, {K::Chorus, 16}, {K::Outro, 8}},
       .swing = 0.5,
       .colours = {0x071a33, 0x3d7bff, 0xb8f3ff},
       .motif = IconMotif::Bars},
      {.musicPath = "PaperSatellites",
       .style = Style::LoFi,
       .seed = 0x51a7e0006,
       .bpm = 88,
       .tonic = 41,
       .mode = Mode::Major,
       .verseChords = {1, 4, 0, 5},
       .chorusChords = {3, 2, 1, 4},
       .bridgeChords = {3, 4},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Verse, 8}, {K::Chorus, 8}, {K::Outro, 4}},
       .swing = 0.62,
       .colours = {0x1d1b3a, 0x8e7cc3, 0xf6d6a8},
       .motif = IconMotif::Moon},
      {.musicPath = "Rushline",
       .style = Style::DrumBass,
       .seed = 0x51a7e0007,
       .bpm = 150,
       .tonic = 45,
       .mode = Mode::Minor,
       .verseChords = {0, 6, 5, 14},
       .chorusChords = {0, 5, 3, 14},
       .bridgeChords = {5, 6},
       .form = {{K::Intro, 4}, {K::Verse, 16}, {K::Chorus, 16}, {K::Bridge, 8}, {K::Chorus, 16}, {K::Outro, 4}},
       .swing = 0.5,
       .colours = {0x050b0f, 0x00e38c, 0xd7ff3a},
       .motif = IconMotif::Orbit,
       .partner = true},
      {.musicPath = "SundayHarbour",
       .style = Style::PianoPop,
       .seed = 0x51a7e0008,
       .bpm = 100,
       .tonic = 41,
       .mode = Mode::Major,
       .verseChords = {0, 4, 5, 2, 3, 0, 3, 4},
       .chorusChords = {3, 4, 0, 5},
       .bridgeChords = {5, 3, 1, 4},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Bridge, 4}, {K::Chorus, 8}, {K::Outro, 4}},
       .swing = 0.5,
       .colours = {0x12355b, 0x6fb7ff, 0xfff6e0},
       .motif = IconMotif::Waves},
      {.musicPath = "ElectricOrchard",
       .style = Style::Disco,
       .seed = 0x51a7e0009,
       .bpm = 118,
       .tonic = 46,
       .mode = Mode::Major,
       .verseChords = {0, 2, 3, 4},
       .chorusChords = {5, 3, 0, 4},
       .bridgeChords = {1, 4},
       .form = {{K::Intro, 4},
                {K::Verse, 8},
                {K::Chorus, 8},
                {K::Verse, 8},
                {K::Chorus, 8},
                {K::Bridge, 4},
                {K::Chorus, 8},
                {K::Outro, 4}},
       .swing = 0.5,
       .colours = {0x3b0a2a, 0xff5d8f, 0xffe66d},
       .motif = IconMotif::Prism,
       .partner = true,
       .partnerEndsBySwitch = true},
      {.musicPath = "StarlitArcade",
       .style = Style::Chiptune,
       .seed = 0x51a7e000a,
       .bpm = 140,
       .tonic = 48,
       .mode = Mode::Major,
       .verseChords = {0, 3, 4, 0},
       .chorusChords = {3, 4, 2, 5},
       .bridgeChords = {5, 3, 1, 4},
       .form = {{K::Intro, 4}, {K::Verse, 16}, {K::Chorus, 16}, {K::Bridge, 8}, {K::Chorus, 16}, {K::Outro, 4}},
       .swing = 0.5,
       .colours = {0x101028, 0x7b5cff, 0x5cffb0},
       .motif = IconMotif::Pixels},
      {.musicPath = "AuroraDrift",
       .style = Style::Trance,
       .seed = 0x51a7e000b,
       .bpm = 132,
       .tonic = 38,
       .mode = Mode::Minor,
       .verseChords = {0, 3, 5, 6},
       .chorusChords = {5, 6, 2, 0},
       .bridgeChords = {5, 6},
       .form = {{K::Intro, 8}, {K::Verse, 8}, {K::Chorus, 16}, {K::Bridge, 8}, {K::Chorus, 16}, {K::Outro, 4}},
       .swing = 0.5,
       .colours = {0x04141f, 0x36e2b4, 0x9d6bff},
       .motif = IconMotif::Aurora,
       .partner = true},
      {.musicPath = "FestivalOfKites",
       .style = Style::Tropical,
       .seed = 0x51a7e000c,
       .bpm = 112,
       .tonic = 45,
       .mode = Mode::Major,
       .verseChords = {0, 2, 5, 3},
       .chorusChords = {3, 0, 4, 5},
       .bridgeChords = {1, 4},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Verse, 8}, {K::Chorus, 8}, {K::Outro, 4}},
       .swing = 0.54,
       .colours = {0x00607a, 0x21d4c4, 0xffc857},
       .motif = IconMotif::Kites},
      // The second twelve: piano-led pieces for the piano tab, more pop styles, a carnival for
      // the activity offer and a folk reel among the special songs.
      {.musicPath = "LamplitNocturne",
       .style = Style::Nocturne,
       .seed = 0x51a7e000d,
       .bpm = 80,
       .tonic = 37,
       .mode = Mode::Minor,
       .verseChords = {0, 5, 2, 14},
       .chorusChords = {5, 2, 6, 0},
       .bridgeChords = {3, 14},
       .form = {{K::Intro, 2}, {K::Verse, 8}, {K::Chorus, 8}, {K::Bridge, 4}, {K::Chorus, 8}, {K::Outro, 2}},
       .swing = 0.5,
       .colours = {0x140d1f, 0xe8a33d, 0xfff3d6},
       .motif = IconMotif::Candle},
      {.musicPath = "ClockworkBoogie",
       .style = Style::Boogie,
       .seed = 0x51a7e000e,
       .bpm = 165,
       .tonic = 36,
       .mode = Mode::Mixolydian,
       .verseChords = {0, 0, 0, 0, 3, 3, 0, 0, 14, 3, 0, 14},
       .chorusChords = {0, 3, 0, 0, 3, 3, 0, 0, 14, 3, 0, 14},
       .bridgeChords = {3, 0},
       .form = {{K::Intro, 4}, {K::Verse, 12}, {K::Chorus, 12}, {K::Verse, 12}, {K::Chorus, 12}, {K::Outro, 4}},
       .swing = 0.66,
       .colours = {0x2a1a0e, 0xc98b2b, 0xf2e2b8},
       .motif = IconMotif::Gears,
       .partner = true,
       .partnerEndsBySwitch = true},
      {.musicPath = "CityOfWindows",
       .style = Style::PianoHouse,
       .seed = 0x51a7e000f,
       .bpm = 122,
       .tonic = 44,
       .mode = Mode::Major,
       .verseChords = {5, 3, 0, 4},
       .chorusChords = {3, 4, 2, 5},
       .bridgeChords = {1, 4},
       .form = {{K::Intro, 8}, {K::Verse, 8}, {K::Chorus, 8}, {K::Bridge, 8}, {K::Chorus, 16}, {K::Outro, 4}},
       .swing = 0.5,
       .colours = {0x0b1533, 0x4b6bd6, 0xffd166},
       .motif = IconMotif::Skyline},
      {.musicPath = "SugarStatic",
       .style = Style::ElectroPop,
       .seed = 0x51a7e0010,
       .bpm = 128,
       .tonic = 47,
       .mode = Mode::Minor,
       .verseChords = {0, 5, 2, 6},
       .chorusChords = {5, 2, 6, 0},
       .bridgeChords = {3, 5, 6, 6},
       .form = {{K::Intro, 4},
                {K::Verse, 8},
                {K::Chorus, 8},
                {K::Verse, 8},
                {K::Chorus, 8},
                {K::Bridge, 8},
                {K::Chorus, 8},
                {K::Outro, 4}},
       .swing = 0.5,
       .colours = {0x3d0b3f, 0xff4fa3, 0x7ef9ff},
       .motif = IconMotif::Hearts,
       .partner = true},
      {.musicPath = "VerandaRain",
       .style = Style::Bossa,
       .seed = 0x51a7e0011,
       .bpm = 96,
       .tonic = 38,
       .mode = Mode::Major,
       .verseChords = {0, 1, 4, 0},
       .chorusChords = {3, 2, 1, 4},
       .bridgeChords = {5, 1, 4, 4},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Verse, 8}, {K::Chorus, 8}, {K::Outro, 4}},
       .swing = 0.5,
       .colours = {0x0f3d2e, 0x5fb37a, 0xf7e7b4},
       .motif = IconMotif::Leaves},
      {.musicPath = "IslandPostcard",
       .style = Style::Reggae,
       .seed = 0x51a7e0012,
       .bpm = 82,
       .tonic = 43,
       .mode = Mode::Minor,
       .verseChords = {0, 3, 0, 6},
       .chorusChords = {5, 6, 0, 0},
       .bridgeChords = {3, 14},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Verse, 8}, {K::Chorus, 8}, {K::Outro, 2}},
       .swing = 0.58,
       .colours = {0x1b5e20, 0xffc400, 0xe53935},
       .motif = IconMotif::Rays},
      {.musicPath = "OverdriveAvenue",
       .style = Style::PopRock,
       .seed = 0x51a7e0013,
       .bpm = 146,
       .tonic = 40,
       .mode = Mode::Major,
       .verseChords = {0, 3, 5, 4},
       .chorusChords = {5, 3, 0, 4},
       .bridgeChords = {1, 3, 4, 4},
       .form = {{K::Intro, 4},
                {K::Verse, 8},
                {K::Chorus, 8},
                {K::Verse, 8},
                {K::Chorus, 8},
                {K::Bridge, 8},
                {K::Chorus, 8},
                {K::Outro, 4}},
       .swing = 0.5,
       .colours = {0x1a1a1a, 0xff3b30, 0xffe14d},
       .motif = IconMotif::Bolt,
       .partner = true,
       .partnerEndsBySwitch = true},
      {.musicPath = "CanopyRun",
       .style = Style::Jungle,
       .seed = 0x51a7e0014,
       .bpm = 170,
       .tonic = 42,
       .mode = Mode::Minor,
       .verseChords = {0, 0, 5, 6},
       .chorusChords = {3, 5, 6, 0},
       .bridgeChords = {5, 6},
       .form = {{K::Intro, 8}, {K::Verse, 16}, {K::Chorus, 16}, {K::Bridge, 8}, {K::Chorus, 16}, {K::Outro, 4}},
       .swing = 0.5,
       .colours = {0x08210f, 0xff9f1c, 0x2ec4b6},
       .motif = IconMotif::Stripes,
       .partner = true},
      {.musicPath = "CornerStoreTapes",
       .style = Style::HipHop,
       .seed = 0x51a7e0015,
       .bpm = 92,
       .tonic = 46,
       .mode = Mode::Minor,
       .verseChords = {0, 5, 3, 4},
       .chorusChords = {3, 0, 5, 14},
       .bridgeChords = {5, 6},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Verse, 8}, {K::Chorus, 8}, {K::Outro, 4}},
       .swing = 0.6,
       .colours = {0x2b2d42, 0xef8354, 0xedf2f4},
       .motif = IconMotif::Cassette},
      {.musicPath = "CrystalSkies",
       .style = Style::FutureBass,
       .seed = 0x51a7e0016,
       .bpm = 155,
       .tonic = 37,
       .mode = Mode::Major,
       .verseChords = {3, 4, 2, 5},
       .chorusChords = {3, 4, 5, 0},
       .bridgeChords = {1, 4},
       .form = {{K::Intro, 8}, {K::Verse, 8}, {K::Chorus, 16}, {K::Bridge, 8}, {K::Chorus, 16}, {K::Outro, 4}},
       .swing = 0.5,
       .colours = {0x1b1464, 0x9b5de5, 0x00f5d4},
       .motif = IconMotif::Crystals},
      {.musicPath = "HighlandReel",
       .style = Style::Folk,
       .seed = 0x51a7e0017,
       .bpm = 115,
       .tonic = 45,
       .mode = Mode::Dorian,
       .verseChords = {0, 6, 0, 3},
       .chorusChords = {2, 6, 3, 0},
       .bridgeChords = {6, 3},
       .form = {{K::Intro, 4},
                {K::Verse, 8},
                {K::Chorus, 8},
                {K::Verse, 8},
                {K::Chorus, 8},
                {K::Bridge, 4},
                {K::Chorus, 8},
                {K::Outro, 4}},
       .swing = 0.58,
       .colours = {0x1f3b2c, 0x8fbf5a, 0xd9c5a0},
       .motif = IconMotif::Hills},
      {.musicPath = "LanternParade",
       .style = Style::Carnival,
       .seed = 0x51a7e0018,
       .bpm = 136,
       .tonic = 38,
       .mode = Mode::Mixolydian,
       .verseChords = {0, 6, 3, 0},
       .chorusChords = {3, 6, 0, 0},
       .bridgeChords = {14, 3},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 16}, {K::Verse, 8}, {K::Chorus, 16}, {K::Outro, 4}},
       .swing = 0.5,
       .colours = {0x240046, 0xff006e, 0xffbe0b},
       .motif = IconMotif::Fireworks,
       .partner = true},
  };
  // Returning by reference avoids copying every recipe with its strings and vectors on each call.
  // A caller that stores the result by value gets its own copy, whose elements have other
  // addresses than those findRecipe returns.
  return kRecipes;
}

// Looks a recipe up by exact, case-sensitive name, walking the list from the front. With so few
// songs a linear search costs nothing that matters next to rendering one. The caller must check
// for null, and must not delete the result, which still belongs to the list.
const SongRecipe* findRecipe(const std::string& musicPath) {
  // The loop variable has to be a reference: with a plain copy, the address returned below would
  // point at a local that is gone once the function returns.
  for (const SongRecipe& r : songRecipes()) {
    // The first match wins, so a second entry with the same musicPath could never be reached
    // through this function. "Rushline" finds its entry, while "rushline" or "Rushline.ogg" finds
    // none.
    if (r.musicPath == musicPath) return &r;
  }
  // An unknown name is an ordinary answer here and not an error, so nothing is logged or thrown.
  // An empty name also ends up here, as each entry in the list has a name.
  return nullptr;
}

// Gives the readable words for a style. The result points at a string literal, which lives as long
// as the program, so callers may keep the pointer and must not free it. The words are not always
// the enumerator's own: Chill becomes "chill pop" and Folk becomes "folk reel", so the text can't
// be matched against the enum's spelling to get the style back.
const char* styleName(Style s) {
  // There is no default case on purpose of safety in later edits: with switch warnings on, a
  // compiler can then report a style that was added to the enum but not named here. A new style
  // also needs its case in mixFor and voicesFor, which would otherwise quietly use their
  // fallbacks.
  switch (s) {
    case Style::Chill: return "chill pop";
    case Style::Synthwave: return "synthwave";
    case Style::Ballad: return "piano ballad";
    case Style::Funk: return "funk";
    case Style::House: return "house";
    case Style::LoFi: return "lo-fi";
    case Style::DrumBass: return "drum & bass";
    case Style::PianoPop: return "piano pop";
    case Style::Disco: return "disco";
    case Style::Chiptune: return "chiptune";
    case Style::Trance: return "trance";
    case Style::Tropical: return "tropical";
    case Style::Nocturne: return "nocturne";
    case Style::Boogie: return "boogie";
    case Style::PianoHouse: return "piano house";
    case Style::ElectroPop: return "electropop";
    case Style::Bossa: return "bossa";
    case Style::Reggae: return "reggae";
    case Style::PopRock: return "pop rock";
    case Style::Jungle: return "jungle";
    case Style::HipHop: return "hip-hop";
    case Style::FutureBass: return "future bass";
    case Style::Carnival: return "carnival";
    case Style::Folk: return "folk reel";
  }
  // Reached only by a value outside the enumerators, for example one cast from a bad integer. It
  // returns text rather than null, so the result can be printed or put in a std::string without a
  // check.
  return "?";
}

// Gives the readable words for an instrument, again as a literal that needs no freeing. Several
// differ from the enumerator in form or word order: HatClosed gives "closed hat" and Arp gives
// "arpeggio". Code that compares these strings has to use the spellings below, and changing one
// changes what such code sees.
const char* instrumentName(Instrument i) {
  // As in styleName, leaving out a default lets the compiler point at an instrument with no name.
  // The renderer's channelFor lists the same instruments and needs the same addition, or a new one
  // plays at its fallback level.
  switch (i) {
    case Instrument::Kick: return "kick";
    case Instrument::Snare: return "snare";
    case Instrument::Clap: return "clap";
    case Instrument::HatClosed: return "closed hat";
    case Instrument::HatOpen: return "open hat";
    case Instrument::Shaker: return "shaker";
    case Instrument::Rim: return "rim";
    case Instrument::Crash: return "crash";
    case Instrument::Bass: return "bass";
    case Instrument::Lead: return "lead";
    case Instrument::Pad: return "pad";
    case Instrument::Chord: return "chord";
    case Instrument::Arp: return "arpeggio";
    case Instrument::Piano: return "piano";
    case Instrument::Tom: return "tom";
    case Instrument::Bell: return "bell";
  }
  // Only a value that matches no enumerator gets this far, and it still yields printable text.
  return "?";
}

// Gives the lower-case name of a kind of section. It names the kind and not the place in the form,
// so both choruses of NeonCauseway come out as "chorus" and a caller that must tell them apart has
// to add a position of its own.
const char* sectionName(SectionKind k) {
  // The five kinds are the ones the forms above are built from. A sixth would need a name here as
  // well as chords for its bars, since a recipe holds chord lists for verse, chorus and bridge
  // only.
  switch (k) {
    case SectionKind::Intro: return "intro";
    case SectionKind::Verse: return "verse";
    case SectionKind::Chorus: return "chorus";
    case SectionKind::Bridge: return "bridge";
    case SectionKind::Outro: return "outro";
  }
  // The same answer as the other two functions give for an unnamed value, so callers can treat all
  // three alike.
  return "?";
}

}  // namespace rb::songgen
