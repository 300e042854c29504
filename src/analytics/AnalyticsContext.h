// What the analytics front reads from the rest of the game: the boot's day flags, the player
// profile and the running level. Each getter is named after what the events report. The game
// wires an implementation over GameManager, GameCacheData, the level controller and the HUD
// into AnalyticsPorts::context; tests give a fixed one. The bodies here are the safe answers a
// release build falls back on if the port were left empty (nothing known, nothing written).
#pragma once

#include <string>

#include "data/datatable_level.h"
#include "platform/core/Clock.h"

namespace rb {

class AnalyticsContext {
 public:
  virtual ~AnalyticsContext() = default;

  // --- boot (GameManager / Launch) ---
  virtual bool isDayNew() const { return false; }
  // The profile and the game manager exist (the "Loading" event waits for them).
  virtual bool ProfileReady() const { return false; }
  virtual std::string AppVersion() const { return {}; }

  // --- profile: songs ---
  virtual std::string PlayerPlayMusicID() const { return {}; }
  // The song record whose musicPath is `name`, or nullptr. By default looked up in DataCfg.
  virtual const datatable_level* GetMusicInfoItem(const std::string& name) const;
  virtual std::string playLevelType() const { return {}; }
  virtual void SetPlayLevelType(const std::string& /*inType*/) {}
  virtual int GetLevelStartSum(const std::string& /*name*/) const { return 0; }
  virtual int GamePattern() const { return 0; }
  virtual int ChallengeLevelPattern() const { return 0; }
  virtual int GetThreeStarNumber() const { return 0; }
  virtual float GetStarCrownPercentage(int /*index*/) const { return 0; }
  virtual LocalDateTime levelInTime() const { return Clock::now(); }
  virtual std::string LastNameID() const { return {}; }
  // Stamps today when it answers true (the first level entry of the day).
  virtual bool GetLevelInDailyFirstTime() { return false; }
  // Whether the song was ever entered, and marking it entered.
  virtual bool GetFristIn(const std::string& /*name*/) const { return false; }
  virtual void SetFristIn(const std::string& /*name*/) {}
  virtual int GameLevelInSumNumber() const { return 0; }
  virtual void SetGameLevelInSumNumber(int /*value*/) {}
  virtual void SetMusicName(const std::string& /*name*/) {}
  virtual void SetLevelQuitValue(int /*type*/) {}
  virtual void AddLoginDayNumber() {}
  virtual int CumulativeNumber() const { return 0; }
  virtual bool GetPlayLevel(const std::string& /*name*/) const { return false; }
  virtual bool GetLevelsIn(const std::string& /*name*/) const { return false; }
  virtual bool GetNewUserLevelsWin(const std::string& /*name*/) const { return false; }
  virtual void SetNewUserLevelsWin(const std::string& /*name*/) {}
  virtual bool GetLevelsWin(const std::string& /*name*/) const { return false; }
  virtual void SetLevelsWin(const std::string& /*name*/) {}

  // --- profile: boards ---
  virtual int SieveNumber() const { return 0; }
  virtual int MonopolyCellCount() const { return 0; }  // cells of `monopolyDatas`
  virtual int SievePlayDiceNumber() const { return 0; }
  virtual int PlayDiceCellCount() const { return 0; }  // cells of `playDiceDatas`

  // --- profile: roles ---
  virtual std::string GetSelectedRole() const { return {}; }
  virtual int UnlockedRoleCount() const { return 0; }
  // The role's unlock type (1-8), 0 when unknown.
  virtual int GetRoleUnlockType(const std::string& /*role*/) const { return 0; }
  // The role is the one on trial and the trial flag is 1.
  virtual bool IsTrialRole(const std::string& /*role*/) const { return false; }

  // --- running level ---
  virtual bool HasSessionController() const { return false; }
  virtual float Progress() const { return 0; }    // 0..1 of the current loop
  virtual int IfiniteCount() const { return 0; }  // endless loops completed
  virtual bool HasHud() const { return false; }
  virtual int HudEnergy() const { return 0; }
  virtual int HudDuration() const { return 0; }
};

}  // namespace rb
