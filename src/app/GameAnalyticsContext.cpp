/*
 * Answers analytics questions from the live game state and passes a few changes back to it. Most
 * calls go to the GameCacheData singleton, while the session and HUD figures come from the level
 * controller in BaseGameController::theCtrl. The singletons are looked up anew on each call, so
 * answers follow the game as these objects come and go. Where one is absent, a getter gives a
 * neutral value such as 0, false or an empty string, and a setter does nothing.
 */
#include "app/GameAnalyticsContext.h"

#include "boot/GameManager.h"
#include "level/BaseGameController.h"
#include "level/LevelHud.h"
#include "profile/GameCacheData.h"

namespace rb {

namespace {

// May be null, so it serves as the test that must come before p(), which dereferences the same
// pointer unchecked.
GameCacheData* profile() { return GameCacheData::Instance; }
GameCacheData& p() { return *GameCacheData::Instance; }

}  // namespace

bool GameAnalyticsContext::isDayNew() const { return GameManager::Instance && GameManager::Instance->isDayNew; }
// Stricter than the getters below, which need only the profile: they can return real values while
// this is still false for want of a GameManager.
bool GameAnalyticsContext::ProfileReady() const { return GameCacheData::Instance && GameManager::Instance; }
std::string GameAnalyticsContext::AppVersion() const { return version_; }
std::string GameAnalyticsContext::PlayerPlayMusicID() const {
  return profile() ? p().KnownPlayMusicID() : std::string();
}
std::string GameAnalyticsContext::playLevelType() const { return profile() ? p().playLevelType : std::string(); }
void GameAnalyticsContext::SetPlayLevelType(const std::string& inType) {
  if (profile()) p().playLevelType = inType;
}
int GameAnalyticsContext::GetLevelStartSum(const std::string& name) const {
  return profile() ? p().GetLevelStartSum(name) : 0;
}
int GameAnalyticsContext::GamePattern() const { return profile() ? p().GamePattern : 0; }
int GameAnalyticsContext::ChallengeLevelPattern() const { return profile() ? p().ChallengeLevelPattern() : 0; }
int GameAnalyticsContext::GetThreeStarNumber() const { return profile() ? p().GetThreeStarNumber() : 0; }
// A static call that needs no profile object, hence no test for one here.
float GameAnalyticsContext::GetStarCrownPercentage(int index) const {
  return GameCacheData::GetStarCrownPercentage(index);
}
// Without a profile the level counts as entered just now, so a time measured from it comes out
// near zero. Clock is the game's own clock, which --now can shift.
LocalDateTime GameAnalyticsContext::levelInTime() const { return profile() ? p().levelInTime : Clock::now(); }
std::string GameAnalyticsContext::LastNameID() const { return profile() ? p().LastNameID() : std::string(); }
bool GameAnalyticsContext::GetLevelInDailyFirstTime() { return profile() && p().GetLevelInDailyFirstTime(); }
bool GameAnalyticsContext::GetFristIn(const std::string& name) const { return profile() && p().GetFristIn(name) != 0; }
void GameAnalyticsContext::SetFristIn(const std::string& name) {
  if (profile()) p().SetFristIn(name);
}
int GameAnalyticsContext::GameLevelInSumNumber() const { return profile() ? p().GameLevelInSumNumber() : 0; }
void GameAnalyticsContext::SetGameLevelInSumNumber(int value) {
  if (profile()) p().SetGameLevelInSumNumber(value);
}
void GameAnalyticsContext::SetMusicName(const std::string& name) {
  if (profile()) p().SetMusicName(name);
}
void GameAnalyticsContext::SetLevelQuitValue(int type) {
  if (profile()) p().levelQuitvalue = type;
}
// Adds one per call, 4 becoming 5, and checks no date: calling once per day is up to the caller.
void GameAnalyticsContext::AddLoginDayNumber() {
  if (profile()) p().SetLoginDayNumber(p().LoginDayNumber() + 1);
}
int GameAnalyticsContext::CumulativeNumber() const { return profile() ? p().CumulativeNumber() : 0; }
bool GameAnalyticsContext::GetPlayLevel(const std::string& name) const {
  return profile() && p().GetPlayLevel(name) != 0;
}
bool GameAnalyticsContext::GetLevelsIn(const std::string& name) const {
  return profile() && p().GetLevelsIn(name) != 0;
}
bool GameAnalyticsContext::GetNewUserLevelsWin(const std::string& name) const {
  return profile() && p().GetNewUserLevelsWin(name) != 0;
}
// Stores 1, which the matching getter's non-zero test reads as true.
void GameAnalyticsContext::SetNewUserLevelsWin(const std::string& name) {
  if (profile()) p().SetNewUserLevelsWin(name, 1);
}
bool GameAnalyticsContext::GetLevelsWin(const std::string& name) const {
  return profile() && p().GetLevelsWin(name) != 0;
}
void GameAnalyticsContext::SetLevelsWin(const std::string& name) {
  if (profile()) p().SetLevelsWin(name, 1);
}
int GameAnalyticsContext::SieveNumber() const { return profile() ? p().SieveNumber() : 0; }
int GameAnalyticsContext::MonopolyCellCount() const {
  return profile() ? static_cast<int>(p().monopolyDatas.size()) : 0;
}
int GameAnalyticsContext::SievePlayDiceNumber() const { return profile() ? p().SievePlayDiceNumber() : 0; }
int GameAnalyticsContext::PlayDiceCellCount() const {
  return profile() ? static_cast<int>(p().playDiceDatas.size()) : 0;
}
std::string GameAnalyticsContext::GetSelectedRole() const { return profile() ? p().GetSelectedRole() : std::string(); }
int GameAnalyticsContext::UnlockedRoleCount() const {
  if (!profile()) return 0;
  int n = 0;
  // Each comparison adds 0 or 1, and only a state of exactly 1 counts: states 1, 0, 1 give 2.
  for (const RoleAssets& r : p().Roles) n += p().GetRoleUnlock(r.Name) == 1;
  return n;
}
int GameAnalyticsContext::GetRoleUnlockType(const std::string& role) const {
  // A null here covers both a missing profile and a role that was not found; either gives 0.
  const RoleAssets* r = profile() ? p().GetRoleInfo(role) : nullptr;
  return r ? static_cast<int>(r->UnlockType) : 0;
}
bool GameAnalyticsContext::IsTrialRole(const std::string& role) const {
  // The name alone is not enough: a name left in onTrialName counts only while the trial state is
  // 1.
  return profile() && p().NewRoleOnTrialData() == 1 && role == p().onTrialName;
}
bool GameAnalyticsContext::HasSessionController() const { return BaseGameController::theCtrl != nullptr; }
// A 0 can also mean that no level is running; HasSessionController tells the two apart.
float GameAnalyticsContext::Progress() const {
  return BaseGameController::theCtrl ? BaseGameController::theCtrl->currentGameData.Progress : 0.f;
}
int GameAnalyticsContext::IfiniteCount() const {
  return BaseGameController::theCtrl ? BaseGameController::theCtrl->currentGameData.IfiniteCount : 0;
}
// The controller is tested before its hud is read, so HudEnergy and HudDuration need only this one
// check.
bool GameAnalyticsContext::HasHud() const { return BaseGameController::theCtrl && BaseGameController::theCtrl->hud; }
int GameAnalyticsContext::HudEnergy() const { return HasHud() ? BaseGameController::theCtrl->hud->Energy() : 0; }
int GameAnalyticsContext::HudDuration() const { return HasHud() ? BaseGameController::theCtrl->hud->Duration() : 0; }

}  // namespace rb
