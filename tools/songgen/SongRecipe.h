// The musical recipe of every built-in song, keyed by the song's musicPath. The song table
// (content/data/datatable_level.json) stays the source of truth for what the game shows and
// how hard a song is; a recipe says how the song sounds: style, tempo, key, chords, form,
// colours of its icon, and a few charting choices. A test keeps the two lists in step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Score.h"

namespace rb::songgen {

enum class Style {
  Chill,
  Synthwave,
  Ballad,
  Funk,
  House,
  LoFi,
  DrumBass,
  PianoPop,
  Disco,
  Chiptune,
  Trance,
  Tropical,
  Nocturne,
  Boogie,
  PianoHouse,
  ElectroPop,
  Bossa,
  Reggae,
  PopRock,
  Jungle,
  HipHop,
  FutureBass,
  Carnival,
  Folk,
};
enum class Mode { Major, Minor, Dorian, Mixolydian };
enum class IconMotif {
  Sunrise,
  Grid,
  Keys,
  Rings,
  Bars,
  Moon,
  Orbit,
  Waves,
  Prism,
  Pixels,
  Aurora,
  Kites,
  Candle,
  Gears,
  Skyline,
  Hearts,
  Leaves,
  Rays,
  Bolt,
  Stripes,
  Cassette,
  Crystals,
  Fireworks,
  Hills,
};

struct FormPart {
  SectionKind kind;
  int bars;
};

struct SongRecipe {
  std::string musicPath;
  Style style;
  uint64_t seed;
  double bpm;
  int tonic;  // MIDI pitch of the key's tonic in the bass register's octave above (e.g. 45 = A2)
  Mode mode;
  // Scale degrees 0-6, one chord per bar, repeated over a section. A degree + 10 raises the
  // chord's third (the major dominant in a minor key).
  std::vector<int> verseChords, chorusChords, bridgeChords;
  std::vector<FormPart> form;
  double swing;         // where the off-beat eighth falls within the beat: 0.5 straight, 0.66 triplet feel
  uint32_t colours[3];  // icon palette, 0xRRGGBB
  IconMotif motif;
  bool guide = false;                // the first song: slow, gentle, simple dots only
  bool partner = false;              // the last chorus is a partner section
  bool partnerEndsBySwitch = false;  // ...closed by a role switch (80) rather than a second 88
};

const std::vector<SongRecipe>& songRecipes();
const SongRecipe* findRecipe(const std::string& musicPath);
const char* styleName(Style s);

}  // namespace rb::songgen
