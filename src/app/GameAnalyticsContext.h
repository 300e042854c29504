// What the analytics front reads about the game (AnalyticsContext), answered from the boot's day
// flags (GameManager), the profile (GameCacheData), the running level and its HUD. Events sent
// during start-up, before the profile knows its song, name none.
#pragma once

#include <string>

#include "analytics/AnalyticsContext.h"

namespace rb {

// Answers analytics' questions about the game and takes back the marks it sets, all by overriding
// AnalyticsContext. The version text is the only data kept here, so every other answer has to come
// from objects living elsewhere. GameWiring holds one instance among its adapters and plugs it
// into AnalyticsPorts::context; GameRuntime makes the profile before that wiring and destroys it
// after.
class GameCacheData;

// GameWiring's destructor clears its plugs before the adapters holding this object are destroyed;
// keep that order.
class GameAnalyticsContext final : public AnalyticsContext {
 public:
  // The text comes from GameRuntimeOptions::version by way of GameWiring, so it is "0.1.0" when
  // the program sets none.
  explicit GameAnalyticsContext(std::string version) : version_(std::move(version)) {}

  bool isDayNew() const override;
  bool ProfileReady() const override;
  std::string AppVersion() const override;
  std::string PlayerPlayMusicID() const override;
  std::string playLevelType() const override;
  void SetPlayLevelType(const std::string& inType) override;
  int GetLevelStartSum(const std::string& name) const override;
  int GamePattern() const override;
  int ChallengeLevelPattern() const override;
  int GetThreeStarNumber() const override;
  float GetStarCrownPercentage(int index) const override;
  LocalDateTime levelInTime() const override;
  std::string LastNameID() const override;
  // Not const, unlike the other queries, so it cannot be asked through a const reference.
  bool GetLevelInDailyFirstTime() override;
  bool GetFristIn(const std::string& name) const override;
  void SetFristIn(const std::string& name) override;
  int GameLevelInSumNumber() const override;
  void SetGameLevelInSumNumber(int value) override;
  void SetMusicName(const std::string& name) override;
  void SetLevelQuitValue(int type) override;
  void AddLoginDayNumber() override;
  int CumulativeNumber() const override;
  bool GetPlayLevel(const std::string& name) const override;
  bool GetLevelsIn(const std::string& name) const override;
  bool GetNewUserLevelsWin(const std::string& name) const override;
  void SetNewUserLevelsWin(const std::string& name) override;
  bool GetLevelsWin(const std::string& name) const override;
  void SetLevelsWin(const std::string& name) override;
  int SieveNumber() const override;
  int MonopolyCellCount() const override;
  int SievePlayDiceNumber() const override;
  int PlayDiceCellCount() const override;
  std::string GetSelectedRole() const override;
  int UnlockedRoleCount() const override;
  int GetRoleUnlockType(const std::string& role) const override;
  bool IsTrialRole(const std::string& role) const override;
  bool HasSessionController() const override;
  float Progress() const override;
  int IfiniteCount() const override;
  bool HasHud() const override;
  int HudEnergy() const override;
  int HudDuration() const override;

 private:
  // Owned here, so it needs neither a profile nor a running level.
  std::string version_;
};

}  // namespace rb
