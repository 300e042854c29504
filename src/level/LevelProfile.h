// The profile as the level session and its HUD read and write it. Kept apart from the track
// headers so the session's sources need not see the profile's own types. Every call is safe
// without a profile (tests, tools): reads give the default, writes do nothing.
#pragma once

#include <string>

#include "data/datatable_level.h"
#include "level/LevelTuning.h"

namespace rb::level_profile {

bool Exists();
// The profile's tuning values that the level reads into `out`; `out` is left as it is without
// a profile.
void ReadTuning(LevelTuning& out);
float InvincibleTime();
// Settings.
bool VibrationOff();  // SetShock == 1
bool SoundOff();      // SetVoice != 0
int SoundSwitch();    // 1 with sound on, else 0
// The current song's record; false when there is none.
bool CurrentSong(datatable_level& out);
std::string LastLoadedSong();
void SetLastLoadedSong(const std::string& musicPath);
// The load-failure retry: the next song is the last one that loaded, else the tutorial song.
void FallBackToLastSong();
std::string GuideMusicName();
void SetNextOrdinaryMusic(const std::string& musicPath);
void StampLevelIn();
void ClearFreeResurrections();
void ClearGamePattern();
// 0-based index of the selected role's look.
int SelectedRoleIndex();
// Songs with three or more stars and crowns (the beginner hints end after three).
int ThreeStarSongs();
// The song shows its no-cross hints: it is on the profile's hint list and has no best score.
bool IsGuideTapShow(const std::string& musicPath);
int MaxScore(const std::string& musicPath);
std::string PlayLevelType();
int InternalGuide();
int ExternalGuide();
int LevelStartSum(const std::string& musicPath);
int StarsForProgress(float progress);
float StarThreshold(int index);

}  // namespace rb::level_profile
