// A fixed game state for the analytics tests: one current song, a small song table and
// counters that the analytics front reads and writes.
#pragma once

#include <set>
#include <string>

#include "analytics/AnalyticsContext.h"
#include "data/DataCfg.h"

namespace rb::test {

// Many getters return constants so that the tests can write the expected properties as literals,
// and the setters, apart from SetFristIn, write into the public fields below. A test arranges a
// case by assigning a field such as gamePattern and checks a side effect by reading one such as
// levelInSum.
class FixedAnalyticsContext final : public AnalyticsContext {
 public:
  // The level table is static, so it is emptied before the three rows go in and again in the
  // destructor; rows would otherwise carry over from one test to the next. The analytics events
  // get Levelid from these rows: "song_45" gives 45.
  FixedAnalyticsContext() {
    DataCfg::Reset();
    for (auto [id, path] : {std::pair{5, "song_a"}, std::pair{45, "song_45"}, std::pair{46, "song_46"}}) {
      datatable_level rec;
      rec.id = id;
      rec.musicPath = path;
      DataCfg::datatable_levels[id] = rec;
    }
  }
  ~FixedAnalyticsContext() override { DataCfg::Reset(); }

  bool isDayNew() const override { return dayNew; }
  bool ProfileReady() const override { return profileReady; }
  std::string AppVersion() const override { return "0.1.0"; }
  std::string PlayerPlayMusicID() const override { return currentSong; }
  std::string playLevelType() const override { return levelType; }
  void SetPlayLevelType(const std::string& t) override { levelType = t; }
  int GetLevelStartSum(const std::string&) const override { return 7; }
  int GamePattern() const override { return gamePattern; }
  int ChallengeLevelPattern() const override { return challengePattern; }
  int GetThreeStarNumber() const override { return 12; }
  // The thresholds for i = 0, 1, 2 are 0.3, 0.6 and 0.9. Progress() is 0.65, past the second and
  // short of the third, and the tests expect Star 5 for it.
  float GetStarCrownPercentage(int i) const override { return 0.3f * static_cast<float>(i + 1); }
  LocalDateTime levelInTime() const override { return entered; }
  std::string LastNameID() const override { return "song_prev"; }
  // Answers true once per context object, because the call itself sets the stamp.
  bool GetLevelInDailyFirstTime() override {
    bool first = !dailyStamped;
    dailyStamped = true;
    return first;
  }
  bool GetFristIn(const std::string& n) const override { return entered_.count(n) != 0; }
  void SetFristIn(const std::string& n) override { entered_.insert(n); }
  int GameLevelInSumNumber() const override { return levelInSum; }
  void SetGameLevelInSumNumber(int v) override { levelInSum = v; }
  void SetMusicName(const std::string& n) override { musicName = n; }
  void SetLevelQuitValue(int t) override { levelQuitValue = t; }
  void AddLoginDayNumber() override { ++loginDays; }
  int CumulativeNumber() const override { return 4; }
  bool GetPlayLevel(const std::string& n) const override { return played.count(n) != 0; }
  bool GetLevelsIn(const std::string& n) const override { return shown.count(n) != 0; }
  bool GetNewUserLevelsWin(const std::string& n) const override { return newUserWins.count(n) != 0; }
  void SetNewUserLevelsWin(const std::string& n) override { newUserWins.insert(n); }
  bool GetLevelsWin(const std::string& n) const override { return wins.count(n) != 0; }
  void SetLevelsWin(const std::string& n) override { wins.insert(n); }
  int SieveNumber() const override { return 9; }
  int MonopolyCellCount() const override { return 24; }
  // 40 lies above the 30 cells of PlayDiceCellCount, so the step has to be capped; SieveNumber's 9
  // stays below its 24 cells and is reported as it is.
  int SievePlayDiceNumber() const override { return 40; }
  int PlayDiceCellCount() const override { return 30; }
  std::string GetSelectedRole() const override { return "Ninja"; }
  int UnlockedRoleCount() const override { return 3; }
  // Type 2 for "Ninja" maps to "AD" in SkinGetType, and the fallback 0 maps to an empty text.
  int GetRoleUnlockType(const std::string& r) const override { return r == "Ninja" ? 2 : r == "Chef" ? 7 : 0; }
  bool IsTrialRole(const std::string& r) const override { return r == "Trial1"; }
  bool HasSessionController() const override { return hasController; }
  float Progress() const override { return 0.65f; }
  int IfiniteCount() const override { return 1; }
  bool HasHud() const override { return hasHud; }
  int HudEnergy() const override { return 2; }
  int HudDuration() const override { return 33; }

  bool dayNew = true, profileReady = true, hasController = true, hasHud = true, dailyStamped = false;
  // levelQuitValue starts at -1 so that a written quit type, 4 in the tests, can be told from no
  // write.
  int gamePattern = 0, challengePattern = 0, levelInSum = 30, levelQuitValue = -1, loginDays = 0;
  std::string currentSong = "song_a", levelType = "login", musicName;
  LocalDateTime entered;
  std::set<std::string> played, shown, newUserWins, wins;

 private:
  // Songs already entered, reached through GetFristIn and SetFristIn; the similarly named entered
  // is a time.
  std::set<std::string> entered_;
};

}  // namespace rb::test
