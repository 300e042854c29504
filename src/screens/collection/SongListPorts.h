// What the song list needs from outside its module, plugged by the wiring room (src/app): the
// home screen (a sibling screen module) and the sound system the preview player comes from.
#pragma once

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Port.h"

namespace rb {

struct SongListPorts {
  // The panel's own player for previews, made once per panel.
  static inline Port<AudioSource(const std::string& name)> createAudioSource{"collection.createAudioSource"};
  // The home screen's song-list red point goes (InternalStartPlayUIPanel.HideRedPoint(1)).
  static inline Port<void()> hideHomeRedPoint{"collection.hideHomeRedPoint"};
  // A row drawn locked reports the unlock offer once per home-screen showing (Ads_Show).
  static inline Port<void()> reportUnlockOffer{"collection.reportUnlockOffer"};
};

}  // namespace rb
