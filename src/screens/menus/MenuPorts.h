// What the menu screens need from screens of other modules, plugged by the wiring room
// (src/app). The in-level HUD, the level session and the profile are called directly.
//
// Every screen they open is built, so these are required; the one optional port is the
// calibration's click, which a game without sound does not have.
#pragma once

#include <string>

#include "level/GameData.h"
#include "platform/core/Port.h"

namespace rb {

struct MenuPorts {
  // The settlement screen (SettlementUIPanel.Show): the pause screen's give-up confirmation of
  // an endless run past its first loop ends there.
  static inline Port<void(const GameData&)> showSettlement{"menus.showSettlement"};

  // ---- the home screen's buttons and what answers them
  static inline Port<void()> openSongList{"menus.openSongList"};
  static inline Port<void()> openRoles{"menus.openRoles"};
  static inline Port<void()> closeRoles{"menus.closeRoles"};
  // The roles panel's copy of the trial countdown (NewRoleUIPanel.SetTrialText / SetTrialTextHide).
  static inline Port<void(const std::string&)> setRoleTrialText{"menus.setRoleTrialText"};
  static inline Port<void()> hideRoleTrialText{"menus.hideRoleTrialText"};
  // The song rows redraw their preview state (DataItemUpDate).
  static inline Port<void()> redrawSongRows{"menus.redrawSongRows"};
  // LoginRewardUIPanel.Show(isAuto): by its button (false) or by itself (true), when its
  // closing goes on to the board games, the challenge or a push offer.
  static inline Port<void(bool)> showLoginReward{"menus.showLoginReward"};
  // DailyRewardUIPanel.Show(): the card reward of every fifth player level.
  static inline Port<void()> showDailyReward{"menus.showDailyReward"};
  // MonopolyUIPanel.Show() / PlayDiceUIPanel.Show(): the board buttons.
  static inline Port<void()> openMonopoly{"menus.openMonopoly"};
  static inline Port<void()> openPlayDice{"menus.openPlayDice"};
  // What opens by itself by turns: ChallengeLevelUIPanel.AutoShow() and PushUIPanel.Init().
  // Each applies its own rules and may open nothing (or the rate-us request, or the role trial
  // offer, instead).
  static inline Port<void()> autoShowChallengeLevel{"menus.autoShowChallengeLevel"};
  static inline Port<void()> initPush{"menus.initPush"};
  // The calibration's metronome click (a game without sound has none); returns the seconds
  // until it is heard.
  static inline OptionalPort<double()> playClick{"menus.playClick"};
  // The player's music and effects volumes (percent) to the sound, at once (a game without
  // sound has none).
  static inline OptionalPort<void(int musicPercent, int effectsPercent)> applyVolumes{"menus.applyVolumes"};
};

}  // namespace rb
