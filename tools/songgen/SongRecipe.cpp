// The twelve built-in songs. Seeds are fixed: changing one changes that song's melody, drums
// fills and icon, and with them its bytes, so change them only on purpose.
#include "SongRecipe.h"

namespace rb::songgen {

using K = SectionKind;

const std::vector<SongRecipe>& songRecipes() {
  static const std::vector<SongRecipe> kRecipes = {
      {.musicPath = "MorningLanterns", .style = Style::Chill, .seed = 0x51a7e0001, .bpm = 90, .tonic = 43,
       .mode = Mode::Major, .verseChords = {0, 4, 5, 3}, .chorusChords = {3, 4, 0, 5}, .bridgeChords = {3, 4},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Outro, 4}}, .swing = 0.5,
       .colours = {0xffb36b, 0xff6f91, 0xfff1c1}, .motif = IconMotif::Sunrise, .guide = true},
      {.musicPath = "NeonCauseway", .style = Style::Synthwave, .seed = 0x51a7e0002, .bpm = 108, .tonic = 45,
       .mode = Mode::Minor, .verseChords = {0, 5, 2, 6}, .chorusChords = {5, 6, 0, 0}, .bridgeChords = {3, 5, 6, 14},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Verse, 8}, {K::Chorus, 8}, {K::Outro, 4}},
       .swing = 0.5, .colours = {0x2b0b52, 0xff2fa8, 0x29f0ff}, .motif = IconMotif::Grid, .partner = true},
      {.musicPath = "GlassGarden", .style = Style::Ballad, .seed = 0x51a7e0003, .bpm = 86, .tonic = 39,
       .mode = Mode::Major, .verseChords = {0, 5, 3, 4}, .chorusChords = {3, 0, 4, 5}, .bridgeChords = {1, 4, 0, 0},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Bridge, 4}, {K::Chorus, 8}, {K::Outro, 2}},
       .swing = 0.5, .colours = {0x0f3b46, 0x7fd1c7, 0xf4fbf8}, .motif = IconMotif::Keys},
      {.musicPath = "CopperGroove", .style = Style::Funk, .seed = 0x51a7e0004, .bpm = 104, .tonic = 40,
       .mode = Mode::Dorian, .verseChords = {0, 0, 3, 3}, .chorusChords = {6, 3, 0, 0}, .bridgeChords = {2, 3},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Verse, 8}, {K::Bridge, 4}, {K::Chorus, 8}, {K::Outro, 4}},
       .swing = 0.56, .colours = {0x3a1c0b, 0xe07a2e, 0xffd27a}, .motif = IconMotif::Rings, .partner = true,
       .partnerEndsBySwitch = true},
      {.musicPath = "MidnightFerry", .style = Style::House, .seed = 0x51a7e0005, .bpm = 124, .tonic = 41,
       .mode = Mode::Minor, .verseChords = {0, 6, 5, 6}, .chorusChords = {0, 5, 2, 6}, .bridgeChords = {5, 6},
       .form = {{K::Intro, 8}, {K::Verse, 8}, {K::Chorus, 8}, {K::Bridge, 8}, {K::Chorus, 16}, {K::Outro, 8}},
       .swing = 0.5, .colours = {0x071a33, 0x3d7bff, 0xb8f3ff}, .motif = IconMotif::Bars},
      {.musicPath = "PaperSatellites", .style = Style::LoFi, .seed = 0x51a7e0006, .bpm = 88, .tonic = 41,
       .mode = Mode::Major, .verseChords = {1, 4, 0, 5}, .chorusChords = {3, 2, 1, 4}, .bridgeChords = {3, 4},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Verse, 8}, {K::Chorus, 8}, {K::Outro, 4}},
       .swing = 0.62, .colours = {0x1d1b3a, 0x8e7cc3, 0xf6d6a8}, .motif = IconMotif::Moon},
      {.musicPath = "Rushline", .style = Style::DrumBass, .seed = 0x51a7e0007, .bpm = 150, .tonic = 45,
       .mode = Mode::Minor, .verseChords = {0, 6, 5, 14}, .chorusChords = {0, 5, 3, 14}, .bridgeChords = {5, 6},
       .form = {{K::Intro, 4}, {K::Verse, 16}, {K::Chorus, 16}, {K::Bridge, 8}, {K::Chorus, 16}, {K::Outro, 4}},
       .swing = 0.5, .colours = {0x050b0f, 0x00e38c, 0xd7ff3a}, .motif = IconMotif::Orbit, .partner = true},
      {.musicPath = "SundayHarbour", .style = Style::PianoPop, .seed = 0x51a7e0008, .bpm = 100, .tonic = 41,
       .mode = Mode::Major, .verseChords = {0, 4, 5, 2, 3, 0, 3, 4}, .chorusChords = {3, 4, 0, 5}, .bridgeChords = {5, 3, 1, 4},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Bridge, 4}, {K::Chorus, 8}, {K::Outro, 4}},
       .swing = 0.5, .colours = {0x12355b, 0x6fb7ff, 0xfff6e0}, .motif = IconMotif::Waves},
      {.musicPath = "ElectricOrchard", .style = Style::Disco, .seed = 0x51a7e0009, .bpm = 118, .tonic = 46,
       .mode = Mode::Major, .verseChords = {0, 2, 3, 4}, .chorusChords = {5, 3, 0, 4}, .bridgeChords = {1, 4},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Verse, 8}, {K::Chorus, 8}, {K::Bridge, 4}, {K::Chorus, 8}, {K::Outro, 4}},
       .swing = 0.5, .colours = {0x3b0a2a, 0xff5d8f, 0xffe66d}, .motif = IconMotif::Prism, .partner = true,
       .partnerEndsBySwitch = true},
      {.musicPath = "StarlitArcade", .style = Style::Chiptune, .seed = 0x51a7e000a, .bpm = 140, .tonic = 48,
       .mode = Mode::Major, .verseChords = {0, 3, 4, 0}, .chorusChords = {3, 4, 2, 5}, .bridgeChords = {5, 3, 1, 4},
       .form = {{K::Intro, 4}, {K::Verse, 16}, {K::Chorus, 16}, {K::Bridge, 8}, {K::Chorus, 16}, {K::Outro, 4}},
       .swing = 0.5, .colours = {0x101028, 0x7b5cff, 0x5cffb0}, .motif = IconMotif::Pixels},
      {.musicPath = "AuroraDrift", .style = Style::Trance, .seed = 0x51a7e000b, .bpm = 132, .tonic = 38,
       .mode = Mode::Minor, .verseChords = {0, 3, 5, 6}, .chorusChords = {5, 6, 2, 0}, .bridgeChords = {5, 6},
       .form = {{K::Intro, 8}, {K::Verse, 8}, {K::Chorus, 16}, {K::Bridge, 8}, {K::Chorus, 16}, {K::Outro, 4}},
       .swing = 0.5, .colours = {0x04141f, 0x36e2b4, 0x9d6bff}, .motif = IconMotif::Aurora, .partner = true},
      {.musicPath = "FestivalOfKites", .style = Style::Tropical, .seed = 0x51a7e000c, .bpm = 112, .tonic = 45,
       .mode = Mode::Major, .verseChords = {0, 2, 5, 3}, .chorusChords = {3, 0, 4, 5}, .bridgeChords = {1, 4},
       .form = {{K::Intro, 4}, {K::Verse, 8}, {K::Chorus, 8}, {K::Verse, 8}, {K::Chorus, 8}, {K::Outro, 4}},
       .swing = 0.54, .colours = {0x00607a, 0x21d4c4, 0xffc857}, .motif = IconMotif::Kites},
  };
  return kRecipes;
}

const SongRecipe* findRecipe(const std::string& musicPath) {
  for (const SongRecipe& r : songRecipes()) {
    if (r.musicPath == musicPath) return &r;
  }
  return nullptr;
}

const char* styleName(Style s) {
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
  }
  return "?";
}

const char* sectionName(SectionKind k) {
  switch (k) {
    case SectionKind::Intro: return "intro";
    case SectionKind::Verse: return "verse";
    case SectionKind::Chorus: return "chorus";
    case SectionKind::Bridge: return "bridge";
    case SectionKind::Outro: return "outro";
  }
  return "?";
}

}  // namespace rb::songgen
