/*
 * Answers questions about the held track, with empty or zero results when none is held; the
 * lookups rely on its events being sorted by start sample.
 */
#include "platform/assets/BeatTrackPlayer.h"

#include <algorithm>

namespace rb {

const std::string& BeatTrackPlayer::songName() const {
  static const std::string kNone;
  return track_ ? track_->name : kNone;
}

const std::vector<BeatEvent>& BeatTrackPlayer::events() const {
  static const std::vector<BeatEvent> kNone;
  return track_ ? track_->events() : kNone;
}

std::vector<BeatEvent> BeatTrackPlayer::eventsBetween(int fromSample, int toSample) const {
  const auto& list = events();
  auto lower = [](const BeatEvent& e, int s) { return e.startSample < s; };
  // For events at 100, 200 and 300, the range 100 to 300 yields the first two. Searching from
  // `first` makes a backwards range empty.
  auto first = std::lower_bound(list.begin(), list.end(), fromSample, lower);
  auto last = std::lower_bound(first, list.end(), toSample, lower);
  return {first, last};
}

double BeatTrackPlayer::endSeconds() const {
  if (!track_) return 0.0;
  const int end = track_->endSample();
  return end < 0 ? 0.0 : track_->secondsAt(end);
}

}  // namespace rb
