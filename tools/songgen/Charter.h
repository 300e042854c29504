// Writes a song's beat track from its score. Dots sit on the music's own accents: kick, snare
// and melody onsets weigh most, and where several sound together the dot is all but certain.
// Held phrase-closing notes become long presses with points on the beat subdivisions, pickables
// fill the wider gaps, some backbeats become no-cross dots, and a partner section can span the
// last chorus. Harder songs get more dots and closer spacing, never below minTapGap.
#pragma once

#include <string>

#include "Score.h"
#include "SongRecipe.h"
#include "platform/assets/BeatTrack.h"

namespace rb::songgen {

class Charter {
 public:
  // The shortest time in seconds between two dots that need a tap, by difficultyType 0/1/2.
  static double minTapGap(int difficulty);
  static BeatTrack chart(const Score& score, const SongRecipe& recipe, int difficulty, const std::string& audioKey);
};

}  // namespace rb::songgen
