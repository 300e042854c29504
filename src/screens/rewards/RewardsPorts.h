// What the death and settlement screens need from screens of other modules, plugged by the
// wiring room (src/app). The level HUD, the currency bar and the profile are called directly.
#pragma once

#include <string_view>

#include "data/datatable_level.h"
#include "level/GameData.h"
#include "platform/core/Port.h"

namespace rb {

struct RoleAssets;

struct RewardsPorts {
  // The home screen's revive form (InternalStartPlayUIPanel.InitDeath(song, gameData,
  // isResurrection)): a revive hands the run back to it.
  static inline Port<void(const datatable_level&, const GameData&, bool)> initDeath{"rewards.initDeath"};
  // Plays one of the screens' sounds ("Tick", "Victory", "Star") at a volume of 0..1.
  static inline Port<void(std::string_view, float)> playSound{"rewards.playSound"};
  // NewSkinUIPanel.Show(role): the skin-progress screen, which leads on to the next song itself.
  static inline Port<void(const RoleAssets&)> showSkinProgress{"rewards.showSkinProgress"};
  // NewMusicListUIPanel.Show(): a song won in the lucky draw opens the song list on closing.
  static inline Port<void()> openSongList{"rewards.openSongList"};
  // RateUsUIPanel.Show(): the rate-us request the challenge screen opens at player level 3
  // (once per installation, "RateUsNumber_").
  static inline Port<void()> showRateUs{"rewards.showRateUs"};
  // Where the login reward's claim leads: the board game or the dice game
  // (MonopolyUIPanel.Show / PlayDiceUIPanel.Show), else the home screen's choice of a push
  // offer or the challenge (InternalStartPlayUIPanel.PushOrChallengeLevelShow).
  static inline Port<void()> openMonopoly{"rewards.openMonopoly"};
  static inline Port<void()> openPlayDice{"rewards.openPlayDice"};
  static inline Port<void()> pushOrChallengeLevelShow{"rewards.pushOrChallengeLevelShow"};
  // The lucky draw closed over the home screen: the home screen's automatic chain has its turn
  // again (InternalStartPlayUIPanel.IsAutomaticShow, once nothing else is open).
  static inline Port<void()> resumeHomeChain{"rewards.resumeHomeChain"};
};

}  // namespace rb
