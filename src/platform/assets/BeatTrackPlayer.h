// The music player's hold on the level's beat track. The level loads the song's track through
// the catalogue and hands it here; everything that lays out or times the level reads the
// track from the player, so a new song replaces it in one place. Only validated tracks come
// out of the catalogue, so a held track always has its end event.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/BeatTrack.h"
#include "platform/core/Instance.h"

namespace rb {

class BeatTrackPlayer : public InstanceSlot<BeatTrackPlayer> {
 public:
  BeatTrackPlayer() { claimInstance(); }

  // Holds `track` (the previous one is let go); a null track clears the player.
  void Load(std::shared_ptr<const BeatTrack> track) { track_ = std::move(track); }
  void Clear() { track_.reset(); }

  bool hasTrack() const { return track_ != nullptr; }
  const BeatTrack* track() const { return track_.get(); }
  std::shared_ptr<const BeatTrack> shared() const { return track_; }
  const std::string& songName() const;
  int sampleRate() const { return track_ ? track_->sampleRate : 0; }
  // The events of the played track (named like the song); empty without a track.
  const std::vector<BeatEvent>& events() const;
  // The events whose start sample lies in [fromSample, toSample), in order: what a music
  // clock that moved from one sample to the other has passed.
  std::vector<BeatEvent> eventsBetween(int fromSample, int toSample) const;
  // Seconds from the start of the audio to the end event, or 0 without a track.
  double endSeconds() const;

 private:
  std::shared_ptr<const BeatTrack> track_;
};

}  // namespace rb
