// What the menu screens need from the rest of the game beyond BaseGameController's virtual
// interface and the profile: the in-level HUD, the session's health, and the screens that live
// in other modules or land later (settlement, challenge, song list, roles, login reward, board
// and dice games). Each is a slot the application fills when it wires the game; an empty slot
// is skipped, and a home-screen button whose screen is not wired stays hidden, so the menus
// run (and are tested) on their own.
#pragma once

#include <functional>
#include <string>

#include "level/GameData.h"

namespace rb {

// The in-level HUD (InternalUIController) as the home and pause screens drive it.
class MenuHud {
 public:
  virtual ~MenuHud() = default;
  // isStop: the HUD's play timer is stopped.
  virtual void SetIsStop(bool isStop) = 0;
  virtual bool IsStop() const = 0;
  // Play starts: progress panel and coin counter back, the stop button after the guide song.
  virtual void InternalUIStartAnimator() = 0;
  // The home screen opens at level start.
  virtual void InternalUIStartAnimatorStart() = 0;
  // The home screen opens at level start (isShow) or in its revive form with the run record.
  virtual void InternalUIStartAnimatorDeath(const GameData& gameData, bool isShow) = 0;
  virtual void StartShowHide(bool isShow) = 0;
  virtual void StopButtonHide(bool isShow) = 0;
  // The health marker: energy and whether the add-health reward was taken.
  virtual void SetEnergy(int energy, bool isEnergy) = 0;
  virtual int Energy() const = 0;
  virtual bool IsEnergy() const = 0;
  // Seconds played in this level, rounded up.
  virtual int Duration() const = 0;
};

// The session's health, which BaseGameController does not expose. Without one installed the
// track controller's own health is used when the running level is one.
class MenuSession {
 public:
  virtual ~MenuSession() = default;
  virtual int GetHp() const = 0;
  virtual void SetHp(int hp) = 0;
};

struct MenuHooks {
  static inline MenuHud* hud = nullptr;
  static inline MenuSession* session = nullptr;

  // Screens of other modules.
  static inline std::function<void(const GameData&)> showSettlement;
  // ChallengeLevelUIPanel.Show(isSettle, star, x, maxStar, isAuto).
  static inline std::function<void(bool, int, int, int, bool)> showChallengeLevel;
  // The song preview's sound-wave display goes away when play is pressed.
  static inline std::function<void()> hideSoundWave;

  // Home-screen buttons: each shows only while its screen is wired.
  static inline std::function<void()> openSongList;
  static inline std::function<void()> openRoles;
  static inline std::function<void()> closeRoles;
  // The roles panel's copy of the trial countdown (NewRoleUIPanel.SetTrialText / SetTrialTextHide).
  static inline std::function<void(const std::string&)> setRoleTrialText;
  static inline std::function<void()> hideRoleTrialText;
  // The song rows redraw their preview state (DataItemUpDate).
  static inline std::function<void()> redrawSongRows;
  static inline std::function<void()> openLoginReward;
  static inline std::function<void()> openMonopoly;
  static inline std::function<void()> openPlayDice;

  static void Clear() {
    hud = nullptr;
    session = nullptr;
    showSettlement = nullptr;
    showChallengeLevel = nullptr;
    hideSoundWave = nullptr;
    openSongList = nullptr;
    openRoles = nullptr;
    closeRoles = nullptr;
    setRoleTrialText = nullptr;
    hideRoleTrialText = nullptr;
    redrawSongRows = nullptr;
    openLoginReward = nullptr;
    openMonopoly = nullptr;
    openPlayDice = nullptr;
  }
};

}  // namespace rb
