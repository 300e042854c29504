// What the analytics front reads from the rest of the game: the boot's day flags, the player
// profile and the running level. Each getter is named after what the events report. The game
// wires an implementation over GameManager, GameCacheData, the level controller and the HUD;
// tests give a fixed one.
#pragma once

#include <string>

#include "data/datatable_level.h"
#include "platform/core/Clock.h"

namespace rb {

class AnalyticsContext {
 public:
  virtual ~AnalyticsContext() = default;

  // --- boot (GameManager / Launch) ---
  virtual bool isDayNew() const = 0;
  // The profile and the game manager exist (the "Loading" event waits for them).
  virtual bool ProfileReady() const = 0;
  virtual std::string AppVersion() const = 0;

  // --- profile: songs ---
  virtual std::string PlayerPlayMusicID() const = 0;
  // The song record whose musicPath is `name`, or nullptr. By default looked up in DataCfg.
  virtual const datatable_level* GetMusicInfoItem(const std::string& name) const;
  virtual std::string playLevelType() const = 0;
  virtual void SetPlayLevelType(const std::string& inType) = 0;
  virtual int GetLevelStartSum(const std::string& name) const = 0;
  virtual int GamePattern() const = 0;
  virtual int ChallengeLevelPattern() const = 0;
  virtual int GetThreeStarNumber() const = 0;
  virtual float GetStarCrownPercentage(int index) const = 0;
  virtual LocalDateTime levelInTime() const = 0;
  virtual std::string LastNameID() const = 0;
  // Stamps today when it answers true (the first level entry of the day).
  virtual bool GetLevelInDailyFirstTime() = 0;
  // Whether the song was ever entered, and marking it entered.
  virtual bool GetFristIn(const std::string& name) const = 0;
  virtual void SetFristIn(const std::string& name) = 0;
  virtual int GameLevelInSumNumber() const = 0;
  virtual void SetGameLevelInSumNumber(int value) = 0;
  virtual void SetMusicName(const std::string& name) = 0;
  virtual void SetLevelQuitValue(int type) = 0;
  virtual void AddLoginDayNumber() = 0;
  virtual int CumulativeNumber() const = 0;
  virtual bool GetPlayLevel(const std::string& name) const = 0;
  virtual bool GetLevelsIn(const std::string& name) const = 0;
  virtual bool GetNewUserLevelsWin(const std::string& name) const = 0;
  virtual void SetNewUserLevelsWin(const std::string& name) = 0;
  virtual bool GetLevelsWin(const std::string& name) const = 0;
  virtual void SetLevelsWin(const std::string& name) = 0;

  // --- profile: boards ---
  virtual int SieveNumber() const = 0;
  virtual int MonopolyCellCount() const = 0;       // cells of `monopolyDatas`
  virtual int SievePlayDiceNumber() const = 0;
  virtual int PlayDiceCellCount() const = 0;       // cells of `playDiceDatas`

  // --- profile: roles ---
  virtual std::string GetSelectedRole() const = 0;
  virtual int UnlockedRoleCount() const = 0;
  // The role's unlock type (1-8), 0 when unknown.
  virtual int GetRoleUnlockType(const std::string& role) const = 0;
  // The role is the one on trial and the trial flag is 1.
  virtual bool IsTrialRole(const std::string& role) const = 0;

  // --- running level ---
  virtual bool HasSessionController() const = 0;
  virtual float Progress() const = 0;          // 0..1 of the current loop
  virtual int IfiniteCount() const = 0;        // endless loops completed
  virtual bool HasHud() const = 0;
  virtual int HudEnergy() const = 0;
  virtual int HudDuration() const = 0;
};

}  // namespace rb
