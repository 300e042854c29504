// The result screens' sounds, made in code: the countdown's tick, the chime of a revealed
// star, crown or trophy, and the short fanfare of a won level. A player plays them through an
// audio source of its own (so they sound while the level's music is paused); the wiring room
// plugs it into RewardsPorts::playSound.
#pragma once

#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace rb {

class AudioEngine;

class RewardSoundPlayer {
 public:
  explicit RewardSoundPlayer(AudioEngine& audio);
  ~RewardSoundPlayer();
  RewardSoundPlayer(const RewardSoundPlayer&) = delete;
  RewardSoundPlayer& operator=(const RewardSoundPlayer&) = delete;

  // "Tick", "Star" or "Victory" at a volume of 0..1; other cues and volume 0 play nothing.
  void Play(std::string_view cue, float volume);

  const AudioSource& source() const { return source_; }

  static AudioClipPtr MakeTick();
  static AudioClipPtr MakeStar();
  static AudioClipPtr MakeVictory();

 private:
  AudioSource source_;
  AudioClipPtr tick_, star_, victory_;
};

}  // namespace rb
