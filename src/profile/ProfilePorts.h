// What the profile needs from the game above it, plugged by the wiring room (src/app). The
// profile's own analytics go straight to the analytics front (AnalyticsUtility), which sits
// below it.
#pragma once

#include "platform/core/Port.h"

namespace rb {

// The banner advert as the profile's banner gate drives it (the ad service implements it).
class ProfileBanner {
 public:
  virtual ~ProfileBanner() = default;
  virtual void ShowBanner() {}
  virtual void HideBanner() {}
};

struct ProfilePorts {
  static inline Port<ProfileBanner> banner{"profile.banner"};
  // A profile operation changed the selected role: the open level rebuilds its runner.
  static inline Port<void()> roleChanged{"profile.roleChanged"};
  // GameManager.isDayNew: today is the day of the first launch.
  static inline Port<bool()> isDayNew{"profile.isDayNew"};
};

}  // namespace rb
