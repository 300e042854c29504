// What the menu screens need from screens of other modules, plugged by the wiring room
// (src/app). The in-level HUD, the level session and the profile are called directly.
//
// Most of these are screens that are not built yet (song list, roles, login reward, board and
// dice games). Their ports are optional: a home-screen button whose screen is not plugged stays
// hidden. When such a screen is built, the wiring room plugs its port and, where the game
// cannot do without it, the port becomes required.
#pragma once

#include <string>

#include "level/GameData.h"
#include "platform/core/Port.h"

namespace rb {

struct MenuPorts {
  // The settlement screen (SettlementUIPanel.Show): the pause screen's give-up confirmation of
  // an endless run past its first loop ends there.
  static inline Port<void(const GameData&)> showSettlement{"menus.showSettlement"};

  // ---- home-screen buttons: each shows only while its screen is plugged
  static inline OptionalPort<void()> openSongList{"menus.openSongList"};
  static inline OptionalPort<void()> openRoles{"menus.openRoles"};
  static inline OptionalPort<void()> closeRoles{"menus.closeRoles"};
  // The roles panel's copy of the trial countdown (NewRoleUIPanel.SetTrialText / SetTrialTextHide).
  static inline OptionalPort<void(const std::string&)> setRoleTrialText{"menus.setRoleTrialText"};
  static inline OptionalPort<void()> hideRoleTrialText{"menus.hideRoleTrialText"};
  // The role trial offer (NewRoleOnTrialUIPanel.Init), made once the first song is completed.
  static inline OptionalPort<void()> offerRoleTrial{"menus.offerRoleTrial"};
  // The song rows redraw their preview state (DataItemUpDate).
  static inline OptionalPort<void()> redrawSongRows{"menus.redrawSongRows"};
  static inline OptionalPort<void()> openLoginReward{"menus.openLoginReward"};
  static inline OptionalPort<void()> openMonopoly{"menus.openMonopoly"};
  static inline OptionalPort<void()> openPlayDice{"menus.openPlayDice"};
  // The calibration's metronome click (a game without sound has none); returns the seconds
  // until it is heard.
  static inline OptionalPort<double()> playClick{"menus.playClick"};
  // The player's music and effects volumes (percent) to the sound, at once (a game without
  // sound has none).
  static inline OptionalPort<void(int musicPercent, int effectsPercent)> applyVolumes{"menus.applyVolumes"};
};

}  // namespace rb
