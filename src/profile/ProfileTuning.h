// The designer-set tuning of the meta game and a few timing values of the level, carried by
// the profile. They come from the content's tuning.json (a built-in copy is compiled into the
// program) and are only read by the code. A value the content leaves out keeps the default
// written here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/datatable_level.h"
#include "profile/ProfileTypes.h"

namespace rb {

// The longest of the level's and the death screen's times a tuning value may set, in seconds
// (lead-in, rewind, finish, revive countdown, invincibility); a longer or negative one keeps the
// default, as does a run-out speed outside 0 to kMaxSongSpeed.
inline constexpr int kMaxTuningSeconds = 60;

struct ProfileTuning {
  // Lists.
  std::vector<RoleAssets> Roles;
  std::vector<RewardData> dailyRewards;
  std::vector<LoginBonus> landRewards;
  std::vector<GuagualeReward> guagualeRewards;
  std::vector<PushDatas> pushDatas;
  std::vector<ChallengeLevelDatas> challengeLevelDatas;
  std::vector<MonopolyDatas> monopolyDatas;
  std::vector<PlayDiceDatas> playDiceDatas;
  std::vector<StarReward> starRewards;
  std::vector<std::string> guideTapMusicList;

  // Single values.
  std::string GuideMusicName = "CoffinDanceMeme";
  std::string onTrialName;
  float onTrialTime = 0;  // minutes
  int goldUINumber = 3000;
  int DailySongDeliveryCompleteStar = 2;
  int newSongNumberStar = 2;
  int resurrectionTime = 3;  // seconds
  int InvincibleTime = 3;    // seconds
  float delayTime = 0;       // seconds of lead-in before the first beat
  float backwardTime = 0;    // seconds a revive rewinds
  float endAnimatorTime = 0;
  float endCameraMoveTime = 0;
  float endMoveTime = 0;
  float endMoveSpeed = 0;
  float guideTapHoldX = 0.4f;
  float lineMultiple = 1;
};

struct TuningLoad {
  ProfileTuning tuning;
  // Empty when the text parsed; otherwise why it did not (the defaults are then in `tuning`).
  std::string parseError;
};

// Reads tuning.json text. Members that are missing or of the wrong type keep their defaults;
// unknown members are ignored. Enumerations may be written as numbers or by member name.
TuningLoad LoadProfileTuning(std::string_view text);

// The copy of content/data/tuning.json compiled into the program.
std::string_view BuiltinProfileTuningJson();

// Everything in `tuning` that breaks what the game's rules rely on, one line per problem,
// each naming the field. Song names are checked only when `songs` is not empty.
std::vector<std::string> CheckProfileTuning(const ProfileTuning& tuning, const SongTable& songs);

// The start-up path: the content text when it parses, else the built-in copy; every problem
// (a text that fell back, a list that breaks the rules) is logged by field name and returned.
struct TuningStartup {
  ProfileTuning tuning;
  bool usedBuiltin = false;
  std::vector<std::string> problems;
};
TuningStartup LoadProfileTuningAtStart(std::string_view contentText, const SongTable& songs);

}  // namespace rb
