// What the level calls above itself: the start-up layer (scene switching, the loading screen,
// the automation switch) and the screens (home, pause, settlement). The level never includes
// boot or a screen; the wiring room (src/app) plugs these ports. The death screen is found
// through the panel root as the DeathUIPanel the level declares (level/DeathUIPanel in
// BaseGameController.h); adverts, the profile and analytics are called directly.
#pragma once

#include <functional>
#include <string>

#include "data/datatable_level.h"
#include "level/GameData.h"
#include "platform/core/Port.h"

namespace rb {

// What a level tells the program that runs it: written by the level, read by the app's loop.
struct LevelRunStatus {
  // The requested song was checked and is the one played; later songs are the game's choice.
  bool requestedSongFound = false;
  // The requested song is not one the table offers.
  bool requestedSongUnknown = false;
  // The reported run was refused (its song cannot be loaded: the report says why).
  bool reportRefused = false;
  // The report was written or tried (the run is over), and whether writing it failed.
  bool reportEnded = false;
  bool reportFailed = false;
};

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

// The start-up layer as the level sees it: Launch, GameManager and the loading screen. The
// bodies are what a release build falls back on if the port were left empty.
class LevelBoot {
 public:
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
};

struct LevelPorts {
  static inline Port<LevelBoot> boot{"level.boot"};
  // The home screen over a freshly loaded level (InternalStartPlayUIPanel.Init(song, false)).
  static inline Port<void(const datatable_level&)> showHome{"level.showHome"};
  // The home screen's dim background goes (InternalStartPlayUIPanel.ShutBG).
  static inline Port<void()> shutHomeBackground{"level.shutHomeBackground"};
  // The pause screen (StopUIPanel.Show(gameData, isFocus)).
  static inline Port<void(const GameData&, bool)> showPause{"level.showPause"};
  // The settlement screen of a won level (SettlementUIPanel.Show).
  static inline Port<void(const GameData&)> showSettlement{"level.showSettlement"};
  // The board or dice screen is up: its quit reason "Kill" is reported on focus loss. Optional:
  // those screens are not built yet.
  static inline OptionalPort<void()> reportActivityKilled{"level.reportActivityKilled"};
};

}  // namespace rb
