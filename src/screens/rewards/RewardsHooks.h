// What the death and settlement screens need from screens of other modules: the in-level HUD,
// the challenge panel, the skin-progress screen, the song preview's sound wave and the
// screens' sounds. Each is a slot the application fills when it wires the game; an empty slot
// is skipped (a missing skin-progress screen goes straight on to the next song), so these
// screens run and are tested on their own. The home screen's revive form and the currency bar
// are the menus' own screens, found through the panel root; a slot set here replaces them.
#pragma once

#include <functional>
#include <string_view>

#include "data/datatable_level.h"
#include "level/GameData.h"
#include "platform/core/Math.h"

namespace rb {

struct RoleAssets;

// The in-level HUD (InternalUIController) as the death and settlement screens drive it.
class RewardsHud {
 public:
  virtual ~RewardsHud() = default;
  // isStay: the runner went down with no health left; isStop: the play timer is stopped.
  virtual void SetIsStay(bool isStay) = 0;
  virtual void SetIsStop(bool isStop) = 0;
  // The whole HUD goes away (the settlement is up).
  virtual void Hide() = 0;
  // The progress and score bar: hidden, or emptied and hidden (its InitHide).
  virtual void HideProgressScore() = 0;
  virtual void ResetProgressScore() = 0;
  virtual void HpHide() = 0;
  // Forwards to the home screen: its dim background goes and its play control accepts input.
  virtual void ShutBG() = 0;
  // Health left, whether the add-health reward was taken, whole seconds played.
  virtual int Energy() const = 0;
  virtual bool IsEnergy() const = 0;
  virtual int Duration() const = 0;
};

struct RewardsHooks {
  static inline RewardsHud* hud = nullptr;

  // InternalStartPlayUIPanel.InitDeath(song, gameData, isResurrection).
  static inline std::function<void(const datatable_level&, const GameData&, bool)> initDeath;
  // ChallengeLevelUIPanel.Show(isSettle, star, x, maxStar, isAuto).
  static inline std::function<void(bool, int, int, int, bool)> showChallengeLevel;
  // The currency bar shown or hidden.
  static inline std::function<void(bool)> showTokens;
  // The currency bar's coin flight from a canvas point; `landed` runs when the last coin lands.
  static inline std::function<void(Vec3, std::function<void()>)> settlementGoldAnimator;
  // NewSkinUIPanel.Show(role): the skin-progress screen, which leads on to the next song itself.
  static inline std::function<void(const RoleAssets&)> showSkinProgress;
  // The song preview's sound-wave display goes away.
  static inline std::function<void()> hideSoundWave;
  // Plays one of the screens' sounds ("Tick", "Victory", "Star") at a volume of 0..1.
  static inline std::function<void(std::string_view, float)> playSound;

  static void Clear() {
    hud = nullptr;
    initDeath = nullptr;
    showChallengeLevel = nullptr;
    showTokens = nullptr;
    settlementGoldAnimator = nullptr;
    showSkinProgress = nullptr;
    hideSoundWave = nullptr;
    playSound = nullptr;
  }
};

}  // namespace rb
