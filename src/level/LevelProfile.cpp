/*
 * Passes the level's reads and writes on to the one GameCacheData instance and keeps no state of
 * its own. Calls that need the instance fetch it through P() and test it for null before use.
 * After a failed load, SongAfterLoadFailure only asks which song comes next; GoOnAfterLoadFailure
 * is the call that makes a song current.
 */
#include "level/LevelProfile.h"

#include <cstdlib>

#include "profile/GameCacheData.h"

namespace rb::level_profile {

namespace {
// Read afresh on each call instead of cached, so a profile created or replaced later is picked up
// by the next call.
GameCacheData* P() { return GameCacheData::Instance; }
}  // namespace

bool Exists() { return P() != nullptr; }
void ReadTuning(LevelTuning& out) {
  const GameCacheData* p = P();
  if (!p) return;
  out.delayTime = p->delayTime;
  out.backwardTime = p->backwardTime;
  out.endAnimatorTime = p->endAnimatorTime;
  out.endCameraMoveTime = p->endCameraMoveTime;
  out.endMoveTime = p->endMoveTime;
  out.endMoveSpeed = p->endMoveSpeed;
  out.guideTapHoldX = p->guideTapHoldX;
  out.lineMultiple = p->lineMultiple;
}
float InvincibleTime() { return P() ? float(P()->InvincibleTime) : 0.f; }
bool VibrationOff() { return P() && P()->SetShock() == 1; }
// The conversion to float comes before the division, so 250 ms gives 0.25 s and not 0.
float AudioOffset() { return P() ? float(P()->AudioOffsetMs()) / 1000.f : 0.f; }
float VisualOffset() { return P() ? float(P()->VisualOffsetMs()) / 1000.f : 0.f; }
bool SoundOff() { return P() && P()->SetVoice() != 0; }
// The fallback of 1 agrees with SoundOff, which is false without a profile: both then mean sound
// on.
int SoundSwitch() { return P() ? P()->SoundSwitch() : 1; }

// The record is copied, so the caller keeps no pointer into the profile's data. When the result is
// false, `out` has not been touched.
bool CurrentSong(datatable_level& out) {
  if (!P()) return false;
  const datatable_level* s = P()->GetPlayMusicInfoItem();
  if (!s) return false;
  out = *s;
  return true;
}

std::string SongAfterLoadFailure(const std::string& failed) {
  return P() ? P()->SongAfterLoadFailure(failed) : std::string();
}

void GoOnAfterLoadFailure(const std::string& musicPath) {
  GameCacheData* p = P();
  if (!p) return;
  p->SetNextMusicInfo(musicPath);
  // Only pattern 1 is reset; another value stays as it is.
  if (p->ChallengeLevelPattern() == 1) p->SetChallengeLevelPattern(0);
}

void SetSongAside(const std::string& musicPath) {
  if (P()) P()->SetSongAside(musicPath);
}

std::string SongTitle(const std::string& musicPath) {
  // A row with an empty title counts as no row, so both cases show the path instead of a blank.
  const datatable_level* row = P() ? P()->GetMusicInfoItem(musicPath) : nullptr;
  return row && !row->musicName.empty() ? row->musicName : musicPath;
}

std::string GuideMusicName() { return P() ? P()->GuideMusicName : std::string(); }
void SetNextOrdinaryMusic(const std::string& musicPath) {
  if (P()) P()->SetNextOrdinaryMusic(musicPath);
}
void StampLevelIn() {
  if (P()) P()->levelInTime = Clock::now();
}
void ClearFreeResurrections() {
  if (P()) P()->freeResurrectionNumber = 0;
}
void ClearGamePattern() {
  if (P()) P()->GamePattern = 0;
}

std::string SelectedRoleTemplate() {
  if (!P()) return {};
  const RoleAssets* role = P()->GetSelectedRoleAssets();
  return role ? role->Main : std::string();
}

int ThreeStarSongs() { return P() ? P()->GetThreeStarNumber() : 0; }
bool IsGuideTapShow(const std::string& musicPath) { return P() && P()->IsGuideTapShow(musicPath); }

int MaxScore(const std::string& musicPath) { return P() ? P()->GetMaxScore(musicPath) : 0; }
std::string PlayLevelType() { return P() ? P()->playLevelType : std::string(); }
// The fallbacks here are 1 and, for ExternalGuide, 4, unlike the 0 of the number reads around
// them.
int InternalGuide() { return P() ? P()->InternalGuide() : 1; }
int ExternalGuide() { return P() ? P()->ExternalGuide() : 4; }
int LevelStartSum(const std::string& musicPath) { return P() ? P()->GetLevelStartSum(musicPath) : 0; }
// A static member function, like the one behind StarThreshold, so there is no instance to test for
// null.
int StarsForProgress(float progress) { return GameCacheData::StarsForProgress(progress); }
float StarThreshold(int index) { return GameCacheData::GetStarCrownPercentage(index); }

}  // namespace rb::level_profile
