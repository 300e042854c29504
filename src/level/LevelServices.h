// What the level calls above itself: the start-up layer (scene switching, the loading screen,
// the app-open advert, the automation switch) and the screens (home, pause, settlement, the
// interstitial after a win). The level never includes boot or a screen; the upper modules
// install one implementation of each in the static slot and take it out again. An empty slot
// skips the call, so a level runs alone in a test or a headless tool.
#pragma once

#include <functional>
#include <string>

#include "data/datatable_level.h"
#include "level/GameData.h"

namespace rb {

// Why the current song could not be loaded, as the loading screen tells the player.
struct SongLoadFailure {
  enum class Cause {
    Connection,  // its download failed: trying again may work
    Missing,     // the game's content on this device has no such song
    Damaged,     // its files on this device fail their check or cannot be read
  };
  Cause cause = Cause::Damaged;
  std::string song;      // the failed song's title
  std::string fallback;  // the title of the song the way out goes on with; empty when none is left
};

class LevelBoot {
 public:
  static inline LevelBoot* Instance = nullptr;
  virtual ~LevelBoot() = default;

  // The development switch that lets the level tap for the player.
  virtual bool IsAuto() const { return false; }
  // Launches so far, 1 on the very first one.
  virtual int LoginTime() const { return 0; }
  // Today is the day of the first launch.
  virtual bool IsDayNew() const { return false; }
  // An advert is in front (focus changes then belong to it).
  virtual bool InAD() const { return false; }
  // Switches to the level scene of the profile's current song.
  virtual void GotoLevel() {}

  // ---- the loading screen
  // Still in its start-up form (the cold start has not been handed over yet).
  virtual bool IsInitLoading() const { return false; }
  virtual void SetInitLoading(bool /*on*/) {}
  virtual void LoadingShow() {}
  virtual void LoadingProgress(float /*fraction*/) {}
  virtual void LoadingHide(bool /*hideBanner*/) {}
  // The failure card. `retry` loads the same song again and is only given for a fault that
  // trying again can mend; `leave` goes on with the fallback song and is empty when no song is
  // left to go on with.
  virtual void LoadingShowFailed(const SongLoadFailure& /*failure*/, std::function<void()> /*retry*/,
                                 std::function<void()> /*leave*/) {}
  // The wait for an app-open advert: started, then ended (timedOut after the full 5 s).
  virtual void LoadingWaitingStart() {}
  virtual void LoadingWaiting(bool /*timedOut*/, float /*seconds*/) {}

  // ---- the app-open advert at a cold start
  virtual bool IsAppOpenAvailable() const { return false; }
  // Shows it ("AdSplashLogin" sent, banner hidden); one of the two handlers runs when it ends.
  virtual void ShowAppOpen(std::function<void()> /*closed*/, std::function<void()> /*failed*/) {}
};

class LevelScreens {
 public:
  static inline LevelScreens* Instance = nullptr;
  virtual ~LevelScreens() = default;

  // The home screen over a freshly loaded level.
  virtual void ShowHome(const datatable_level& /*song*/) {}
  virtual void ShowSettlement(const GameData& /*data*/) {}
  // The interstitial placement after a win ("Game_Success_Return_Settle", named "AdSettle").
  virtual void OfferSettleInterstitial() {}
  virtual void ShowPause(const GameData& /*data*/, bool /*isFocus*/) {}
  // None of the death, pause, home and settlement screens is showing.
  virtual bool NoBlockingScreenShowing() const { return true; }
  // The board or dice screen is up: its quit reason "Kill" is reported on focus loss.
  virtual void ReportActivityKilled() {}
  virtual void ShutHomeBackground() {}
  // The level's run ended for automation (finished, or died with no screen to revive from).
  virtual void RunEnded(const GameData& /*data*/, bool /*finished*/) {}
};

}  // namespace rb
