// What the push offer and the rate-us request need from screens of other modules, plugged by
// the wiring room (src/app). The profile, the advert front, the currency bar and the review
// service are called directly.
#pragma once

#include <string>

#include "platform/core/Port.h"

namespace rb {

class Image;

struct OffersPorts {
  // The role trial offer (NewRoleOnTrialUIPanel.Init): after the first song, in place of an offer.
  static inline Port<void()> offerRoleTrial{"offers.offerRoleTrial"};
  // The home screen's song and role buttons greet a prize that went to them
  // (InternalStartPlayUIPanel.MusicAnimator / RoleAnimator).
  static inline Port<void()> playSongButtonAnimation{"offers.playSongButtonAnimation"};
  static inline Port<void()> playRoleButtonAnimation{"offers.playRoleButtonAnimation"};
  // The home screen's song icons (InternalStartPlayUIPanel.IconImage / ReleaseLoadIcon): the
  // icon of a song, by its musicPath, into an image; and its release.
  static inline Port<void(const std::string&, Image*)> loadSongIcon{"offers.loadSongIcon"};
  static inline Port<void(const std::string&)> releaseSongIcon{"offers.releaseSongIcon"};
};

}  // namespace rb
