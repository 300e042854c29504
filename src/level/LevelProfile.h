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
bool VibrationOff();   // SetShock == 1
bool SoundOff();       // SetVoice != 0
int SoundSwitch();     // 1 with sound on, else 0
float AudioOffset();   // AudioOffsetMs in seconds
float VisualOffset();  // VisualOffsetMs in seconds
// The current song's record; false when there is none.
bool CurrentSong(datatable_level& out);
// After `failed` could not be loaded: the song to go on with (empty when none is left), and
// going on with it (it becomes the current song; a challenge in progress is given up).
std::string SongAfterLoadFailure(const std::string& failed);
void GoOnAfterLoadFailure(const std::string& musicPath);
// A song that cannot be loaded on this device is kept out of the way for the session.
void SetSongAside(const std::string& musicPath);
// The song's title as the player knows it (its musicPath when the table has none).
std::string SongTitle(const std::string& musicPath);
std::string GuideMusicName();
void SetNextOrdinaryMusic(const std::string& musicPath);
void StampLevelIn();
void ClearFreeResurrections();
void ClearGamePattern();
// The runner template (`Main`) of the selected role; "" without a profile or a role.
std::string SelectedRoleTemplate();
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
