// The screens wired as the game wires them (the wiring room, GameWiring), minus the game's
// outside services: the fixture plugs a recording analytics SDK (ScreenAnalytics), the
// profile's banner is a stand-in until the test starts an ad service, and the screens' sounds
// play through a real player into a silent mixer unless the fixture records them itself.
#pragma once

#include <memory>

#include "app/GameWiring.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Port.h"
#include "profile/ProfilePorts.h"
#include "screens/rewards/RewardSounds.h"

namespace rb::test {

class ScreenWiring {
 public:
  explicit ScreenWiring(SettingsStore& store, bool withSounds = true)
      : sounds_(withSounds ? std::make_unique<RewardSoundPlayer>(audio_) : nullptr),
        wiring_({.store = store, .sounds = sounds_.get(), .audio = &audio_}),
        banner_(ProfilePorts::banner.plug(standIn_)) {}

  // The test plugs its own double into `port` in place of the game's.
  void Unplug(const PortBase& port) { wiring_.Unplug(port); }

  // The silent sound the screens play into (its mixer's buses follow the volume sliders).
  AudioEngine& audio() { return audio_; }

  // The ad service is the profile's banner from here on, as in the game.
  void UseAdService(ProfileBanner& ads) {
    banner_.unplug();
    banner_ = ProfilePorts::banner.plug(ads);
  }

 private:
  AudioEngine audio_;  // device-less
  std::unique_ptr<RewardSoundPlayer> sounds_;
  GameWiring wiring_;
  ProfileBanner standIn_;
  PortPlug banner_;
};

}  // namespace rb::test
