// The profile as the level session and its HUD read and write it. Kept apart from the track
// headers so the session's sources need not see the profile's own types. Every call is safe
// without a profile (tests, tools): reads give the default, writes do nothing.
#pragma once

#include <string>

#include "data/datatable_level.h"

namespace rb::level_profile {

bool Exists();
// Tuning values (0 when unset or without a profile).
float DelayTime();
float EndCameraMoveTime();
float EndMoveSpeed();
float EndAnimatorTime();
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
int ThreeStarSongs();
int MaxScore(const std::string& musicPath);
std::string PlayLevelType();
int InternalGuide();
int ExternalGuide();
int LevelStartSum(const std::string& musicPath);
int StarsForProgress(float progress);
float StarThreshold(int index);

}  // namespace rb::level_profile
