// The screens as the level session reaches them (LevelScreens): the home screen over a freshly
// loaded level, the pause screen, the revive form's background, and the test whether a
// blocking screen is up, all through the panel root. The hand-over to the settlement screen,
// the end of a run for automation and the board screens' quit report go to the hooks below,
// which the modules owning those screens fill. Install() claims the level's slot; the object
// gives it back when destroyed.
#pragma once

#include <functional>

#include "level/LevelServices.h"

namespace rb {

class MenuLevelScreens final : public LevelScreens {
 public:
  std::function<void(const GameData&, bool finished)> runEnded;
  std::function<void()> reportActivityKilled;

  MenuLevelScreens() = default;
  ~MenuLevelScreens() override;
  MenuLevelScreens(const MenuLevelScreens&) = delete;
  MenuLevelScreens& operator=(const MenuLevelScreens&) = delete;

  void Install() { Instance = this; }

  void ShowHome(const datatable_level& song) override;
  // Through MenuHooks::showSettlement.
  void ShowSettlement(const GameData& data) override;
  void OfferSettleInterstitial() override;
  void ShowPause(const GameData& data, bool isFocus) override;
  bool NoBlockingScreenShowing() const override;
  void ReportActivityKilled() override;
  void ShutHomeBackground() override;
  void RunEnded(const GameData& data, bool finished) override;
};

}  // namespace rb
