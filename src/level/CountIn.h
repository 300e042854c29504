// The count a resumed run plays the player in with: 3-2-1 on the beat of the song, the music
// rewound by the count's length so that the player hears the song lead up to where it stopped.
// The beat comes from the dots' times alone (no audio analysis): the median time between dots,
// folded into 60-200 BPM, anchored at the dot nearest the pause. A track without a clear beat
// (too few dots, or gaps that fit no grid) counts at a fixed half second.
#pragma once

#include <vector>

namespace rb {

class SongBeat {
 public:
  static constexpr double kSlowest = 60.0 / 60.0;  // seconds per beat at 60 BPM
  static constexpr double kFastest = 60.0 / 200.0;

  SongBeat() = default;
  // `dotTimes` in seconds of song, in any order.
  static SongBeat FromDotTimes(std::vector<double> dotTimes);

  bool clear() const { return period_ > 0; }
  double period() const { return period_; }  // 0 without a clear beat
  // The beat nearest `songTime` on the grid anchored at the dot nearest it.
  double NearestBeat(double songTime) const;

 private:
  double period_ = 0;
  std::vector<double> dots_;  // sorted
};

struct CountIn {
  static constexpr int kNumbers = 3;
  static constexpr double kFixedBeat = 0.5;  // seconds per number without a clear beat

  double start = 0;  // song time of the first number
  double beat = kFixedBeat;
  double end = 0;  // the pause point, where the run goes on

  // The count that ends at `resumeAt`: its first numbers fall on beats, the last one runs from
  // its beat to the pause point (between half a beat and a beat and a half).
  static CountIn Before(const SongBeat& beat, double resumeAt);
  double length() const { return end - start; }
  // The number shown at `songTime` (3, 2, 1), 0 once the count is over.
  int NumberAt(double songTime) const;
};

}  // namespace rb
