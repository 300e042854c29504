// Makes a beat track from a song's analysis, with the payload codes and rules of the built-in
// charts, so the level needs no special case for an imported song:
// - taps on the strongest onsets, snapped to the beat grid (half beats, quarter beats on the
//   hardest difficulty), as many per beat as the difficulty asks and fewer where the song is
//   quiet; two taps never closer than the difficulty's gap nor than the level's shortest hop at
//   the song's speed;
// - long presses on held notes, with points on the beats or half beats;
// - no-cross dots on some backbeats, outside partner sections;
// - a partner section over the loudest stretch, ended by a role switch, and another where the
//   song's sound changes most, ended by a second partner dot;
// - pickables in the wider gaps; the end marker shortly after the last dot, before the music ends.
#pragma once

#include <string>

#include "library/SongAnalysis.h"
#include "platform/assets/BeatTrack.h"

namespace rb::library {

struct ChartSettings {
  int difficulty = 1;      // the song table's difficultyType: 0, 1 or 2
  float baseSpeed = 12.f;  // units a second, as the song table gives it
  std::string name;        // the song's musicPath: names the track
  std::string audioKey;    // the catalogue key of its audio
};

class ChartMaker {
 public:
  static constexpr int kSampleRate = 48000;
  // The level's hop length (its scene tuning's distanceZ): a hop lasts distanceZ / speed × 0.125 s.
  static constexpr double kHopLength = 16.0;

  // The shortest time between two dots that need a tap, by difficultyType 0/1/2 (as the built-in
  // charts have it).
  static double minTapGap(int difficulty);
  // The level's shortest hop at a speed, seconds.
  static double hopSeconds(double speed) { return kHopLength / speed * 0.125; }
  // The gap two taps keep in a song at this speed and difficulty.
  static double tapGap(int difficulty, double speed);

  // The song's difficultyType from its tempo.
  static int difficultyFor(const SongAnalysis& analysis);
  // The song's base speed from its tempo: the built-in songs run at about 0.12 units a second
  // per BPM, within 10 to 18.
  static float speedFor(double bpm);

  static BeatTrack make(const SongAnalysis& analysis, const ChartSettings& settings);
};

}  // namespace rb::library
