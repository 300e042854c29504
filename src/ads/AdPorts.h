// What the advert layer needs from boot and the level above it, plugged by the wiring room
// (src/app). Analytics, attribution, the profile and the crash-reporting revenue event sit
// below or beside it and are called directly.
#pragma once

#include "platform/core/Port.h"

namespace rb {

// The level HUD as the advert layer drives it; the HUD (InternalUIController) implements it.
class AdHud {
 public:
  virtual ~AdHud() = default;
  // The advert loading overlay on or off.
  virtual void ShowHideLoad(bool isShow) = 0;
  // The HUD's isInsertScreen flag: an interstitial is on screen.
  virtual void SetInsertScreen(bool isInsertScreen) = 0;
};

struct AdPorts {
  // The HUD of the level on screen; nullptr while no level scene is up (the start-up chain).
  static inline Port<AdHud*()> hud{"ads.hud"};
  // Launch.InAD: an advert is in front, so focus and background changes belong to it.
  static inline Port<void(bool)> setInAD{"ads.setInAD"};
  // GameManager.isDayNew: today is the day of the first launch.
  static inline Port<bool()> isDayNew{"ads.isDayNew"};
  // LoadingUIPanel.IsInitLoading: the loading screen is still in its start-up form.
  static inline Port<bool()> isInitLoading{"ads.isInitLoading"};
  // Launch.isDebug: rewarded adverts grant at once, interstitials are skipped.
  static inline Port<bool()> isDebug{"ads.isDebug"};
};

}  // namespace rb
