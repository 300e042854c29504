// The tuning tables: the content's own file, defaults where it is silent, and the problems a
// broken list is reported with at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "data/DataCfg.h"
#include "platform/core/Log.h"
#include "platform/store/MemorySettingsStore.h"
#include "profile/GameCacheData.h"
#include "profile/ProfileTuning.h"

namespace rb {
namespace {

// Reads in binary mode so the bytes arrive unchanged and can be compared exactly with the built-in
// copy. A file that cannot be opened gives an empty string, not an error, so a caller that needs
// the content has to check for that.
std::string readContent(const std::string& name) {
  std::ifstream in(std::string(RB_CONTENT_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A song table that does not parse becomes an empty one. Song names in a tuning are checked
// against this table, so an empty result would make good names look unknown.
SongTable contentSongs() {
  auto t = parseSongTable(readContent("datatable_level.json"));
  return t ? *t : SongTable{};
}

bool mentions(const std::vector<std::string>& problems, const std::string& field) {
  // rfind with position 0 can match nowhere but at the start. A problem counts for "Roles" when it
  // begins with "Roles:", not when it names Roles further on.
  return std::any_of(problems.begin(), problems.end(),
                     [&](const std::string& p) { return p.rfind(field + ":", 0) == 0; });
}

// Silences the log while a test feeds in broken input. The destructor turns quiet off whatever the
// setting was before, so it does not restore an earlier quiet state.
class ProfileTuningTest : public ::testing::Test {
 protected:
  ProfileTuningTest() { log::setQuiet(true); }
  ~ProfileTuningTest() override { log::setQuiet(false); }
};

TEST_F(ProfileTuningTest, ContentTuningMeetsEveryRuleAndIsTheBuiltInCopy) {
  const std::string text = readContent("tuning.json");
  ASSERT_FALSE(text.empty());
  // The comparison is byte for byte: even a change of spacing in tuning.json has to be made in the
  // built-in copy too.
  EXPECT_EQ(text, BuiltinProfileTuningJson());
  const SongTable songs = contentSongs();
  ASSERT_FALSE(songs.empty());
  TuningLoad load = LoadProfileTuning(text);
  ASSERT_EQ(load.parseError, "");
  // Comparing with an empty list, instead of asking for empty(), makes a failure print the
  // problems themselves.
  EXPECT_EQ(CheckProfileTuning(load.tuning, songs), std::vector<std::string>{});

  const ProfileTuning& t = load.tuning;
  EXPECT_GE(t.Roles.size(), 8u);
  // The set keeps one entry per distinct UnlockType, so two roles got in the same way count once.
  // Content that gains or loses a way changes the 9 below.
  std::set<RoleUnlockType> kinds;
  for (const RoleAssets& r : t.Roles) kinds.insert(r.UnlockType);
  EXPECT_EQ(kinds.size(), 9u) << "every way of getting a role appears";
  EXPECT_GT(t.onTrialTime, 0.f);
  EXPECT_GT(t.delayTime, 0.f);
  EXPECT_GT(t.endMoveSpeed, 0.f);
}

TEST_F(ProfileTuningTest, SilentContentKeepsTheCodeDefaults) {
  // Sets one number and one role and leaves the rest out. Of the "level" object the test asks no
  // more than that the text still parses with it there.
  TuningLoad load =
      LoadProfileTuning(R"({"goldUINumber": 1200, "Roles": [{"Name": 1, "Main": "R", "UnlockType": "Gold"}],
                                          "level": {"laneOffset": 1.5}})");
  ASSERT_EQ(load.parseError, "");
  const ProfileTuning& t = load.tuning;
  EXPECT_EQ(t.goldUINumber, 1200);
  // This code default differs from the song the content names; the profile test at the end relies
  // on that difference to see that the content was applied.
  EXPECT_EQ(t.GuideMusicName, "CoffinDanceMeme");
  EXPECT_EQ(t.DailySongDeliveryCompleteStar, 2);
  EXPECT_EQ(t.newSongNumberStar, 2);
  EXPECT_EQ(t.resurrectionTime, 3);
  EXPECT_EQ(t.InvincibleTime, 3);
  EXPECT_FLOAT_EQ(t.guideTapHoldX, 0.4f);
  EXPECT_FLOAT_EQ(t.lineMultiple, 1.f);
  ASSERT_EQ(t.Roles.size(), 1u);
  // The JSON gives the name as the number 1, and it has to arrive as the string "1", because roles
  // are looked up by string.
  EXPECT_EQ(t.Roles[0].Name, "1");
  EXPECT_EQ(t.Roles[0].UnlockType, RoleUnlockType::Gold);
  EXPECT_EQ(t.Roles[0].SettlementId, 1);
}

TEST_F(ProfileTuningTest, NegativeTimesOfTheLevelKeepTheirDefaults) {
  TuningLoad load = LoadProfileTuning(R"({"delayTime": -2, "backwardTime": -1, "endAnimatorTime": 1.2,
                                          "endCameraMoveTime": -0.5, "endMoveTime": 0, "endMoveSpeed": -10})");
  ASSERT_EQ(load.parseError, "");
  // Expected values come from a default-constructed tuning, so changing a default in the code does
  // not break this test. The valid 1.2 among the negatives shows that a rejected field does not
  // take its neighbours with it.
  const ProfileTuning defaults;
  const ProfileTuning& t = load.tuning;
  EXPECT_FLOAT_EQ(t.delayTime, defaults.delayTime);
  EXPECT_FLOAT_EQ(t.backwardTime, defaults.backwardTime);
  EXPECT_FLOAT_EQ(t.endAnimatorTime, 1.2f);
  EXPECT_FLOAT_EQ(t.endCameraMoveTime, defaults.endCameraMoveTime);
  EXPECT_FLOAT_EQ(t.endMoveTime, 0.f) << "zero is a time";
  EXPECT_FLOAT_EQ(t.endMoveSpeed, defaults.endMoveSpeed);
}

// A lead-in of 1e30 seconds never ends, nor does a finish that long: every time of the level
// and of the death screen lies within 0-60 seconds, the run-out speed within 0-100.
TEST_F(ProfileTuningTest, TimesAndSpeedsBeyondTheirRangeKeepTheirDefaults) {
  // The getter returns float so that float and int fields fit one table; the small whole numbers
  // used here convert exactly.
  struct Case {
    const char* text;
    std::function<float(const ProfileTuning&)> field;
    float expected;
  };
  const ProfileTuning d;
  // The cases sit on both sides of each limit: 60 is kept while 60.5 is not, and a speed of 100 is
  // kept. 1e300 does not fit a float at all, whereas 1e38 does and is still out of range, so a
  // check for overflow alone would not be enough.
  const Case cases[] = {
      {R"({"delayTime": 1e30})", [](const ProfileTuning& t) { return t.delayTime; }, d.delayTime},
      {R"({"delayTime": 1e300})", [](const ProfileTuning& t) { return t.delayTime; }, d.delayTime},
      {R"({"delayTime": 60})", [](const ProfileTuning& t) { return t.delayTime; }, 60.f},
      {R"({"delayTime": 60.5})", [](const ProfileTuning& t) { return t.delayTime; }, d.delayTime},
      {R"({"backwardTime": 1e9})", [](const ProfileTuning& t) { return t.backwardTime; }, d.backwardTime},
      {R"({"endAnimatorTime": 61})", [](const ProfileTuning& t) { return t.endAnimatorTime; }, d.endAnimatorTime},
      {R"({"endMoveTime": 1e20})", [](const ProfileTuning& t) { return t.endMoveTime; }, d.endMoveTime},
      {R"({"endMoveSpeed": 100})", [](const ProfileTuning& t) { return t.endMoveSpeed; }, 100.f},
      {R"({"endMoveSpeed": 1e38})", [](const ProfileTuning& t) { return t.endMoveSpeed; }, d.endMoveSpeed},
      {R"({"resurrectionTime": 5})", [](const ProfileTuning& t) { return float(t.resurrectionTime); }, 5.f},
      {R"({"resurrectionTime": -1})", [](const ProfileTuning& t) { return float(t.resurrectionTime); },
       float(d.resurrectionTime)},
      {R"({"resurrectionTime": 4294967299})", [](const ProfileTuning& t) { return float(t.resurrectionTime); },
       float(d.resurrectionTime)},
      {R"({"InvincibleTime": 1e12})", [](const ProfileTuning& t) { return float(t.InvincibleTime); },
       float(d.InvincibleTime)},
  };
  for (const Case& c : cases) {
    TuningLoad load = LoadProfileTuning(c.text);
    // A value out of range is no parse error: the text loads and just that field falls back.
    ASSERT_EQ(load.parseError, "") << c.text;
    EXPECT_FLOAT_EQ(c.field(load.tuning), c.expected) << c.text;
  }
}

// Found by fuzzing: a number beyond every integer type in an int list was cast to int, which
// the language leaves undefined (x86 made it INT_MIN). The entry is skipped instead.
TEST_F(ProfileTuningTest, AnIntListEntryBeyondAnIntIsSkipped) {
  std::ifstream in(std::string(RB_FIXTURES_DIR) + "/tuning/diamond-reward-beyond-int.json", std::ios::binary);
  ASSERT_TRUE(in);
  // Braces matter here: with parentheses this line would declare a function instead of a string.
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  TuningLoad load = LoadProfileTuning(text);
  ASSERT_EQ(load.parseError, "");
  ASSERT_EQ(load.tuning.starRewards.size(), 1u);
  const StarReward& r = load.tuning.starRewards[0];
  // Comparing whole vectors pins the length as well as the values. The intact goldReward shows
  // that a bad entry in one list leaves the other list of the same reward alone.
  EXPECT_EQ(r.diamondReward, (std::vector<int>{0}));
  EXPECT_EQ(r.goldReward, (std::vector<int>{100, 200, 400}));
}

TEST_F(ProfileTuningTest, EnumerationsReadByNumberOrName) {
  TuningLoad load = LoadProfileTuning(R"({"pushDatas": [{"landRweardType": 1}, {"landRweardType": "DiamondAndRole"},
                                                        {"landRweardType": "Nonsense"}, {"landRweardType": 42},
                                                        {"landRweardType": 4294967297}]})");
  // An unknown name or number does not drop its entry; it stays with the type None, so the indices
  // below still match the order in the text.
  ASSERT_EQ(load.tuning.pushDatas.size(), 5u);
  EXPECT_EQ(load.tuning.pushDatas[0].landRweardType, LandRweardType::Diamond);
  EXPECT_EQ(load.tuning.pushDatas[1].landRweardType, LandRweardType::DiamondAndRole);
  EXPECT_EQ(load.tuning.pushDatas[2].landRweardType, LandRweardType::None);
  EXPECT_EQ(load.tuning.pushDatas[3].landRweardType, LandRweardType::None);
  EXPECT_EQ(load.tuning.pushDatas[4].landRweardType, LandRweardType::None) << "not 1 after a cut to 32 bits";
}

TEST_F(ProfileTuningTest, BrokenListsAreReportedByName) {
  const SongTable songs = contentSongs();
  // The baseline has to pass every check, as the first test shows for the same text; otherwise a
  // report could come from the baseline and not from the break.
  const ProfileTuning good = LoadProfileTuning(BuiltinProfileTuningJson()).tuning;
  struct Case {
    const char* field;
    std::function<void(ProfileTuning&)> breakIt;
  };
  // Each case makes one change and names the list that must be reported. The lambdas index into
  // the built-in lists, so these need at least three roles, three daily rewards and one land
  // reward.
  const Case cases[] = {
      {"Roles", [](ProfileTuning& t) { t.Roles.erase(t.Roles.begin()); }},
      {"Roles", [](ProfileTuning& t) { t.Roles[1].Name = t.Roles[2].Name; }},
      {"Roles", [](ProfileTuning& t) { t.Roles[1].Name = "two"; }},
      {"Roles", [](ProfileTuning& t) { t.Roles[1].Main.clear(); }},
      {"GuideMusicName", [](ProfileTuning& t) { t.GuideMusicName = "NoSuchSong"; }},
      {"dailyRewards", [](ProfileTuning& t) { t.dailyRewards.clear(); }},
      {"dailyRewards",
       [](ProfileTuning& t) {
         // Unlike the clear() above, this aims at what the list must contain, not at its being
         // empty.
         std::erase_if(t.dailyRewards, [](const RewardData& r) { return r.rweardType == RweardType::Role; });
       }},
      {"dailyRewards",
       [](ProfileTuning& t) { t.dailyRewards[t.dailyRewards.size() - 3].rweardType = RweardType::MusicItem; }},
      {"dailyRewards",
       [](ProfileTuning& t) {
         // The case before turns the third entry from the end into a music item and this one
         // removes them all; both must be reported.
         std::erase_if(t.dailyRewards, [](const RewardData& r) { return r.rweardType == RweardType::MusicItem; });
       }},
      {"landRewards", [](ProfileTuning& t) { t.landRewards.clear(); }},
      {"landRewards",
       [](ProfileTuning& t) {
         // The type is set together with the name, so that the entry really refers to a role, and
         // "99" is one that Roles does not hold.
         t.landRewards[0].SevenDay.landRweardType = LandRweardType::Role;
         t.landRewards[0].SevenDay.roleIdName = "99";
       }},
      {"landRewards",
       [](ProfileTuning& t) {
         // The same for a song: the name is looked up in the song table passed to the check.
         t.landRewards[0].OneDay.landRweardType = LandRweardType::Music;
         t.landRewards[0].OneDay.musicName = "NoSuchSong";
       }},
      {"guagualeRewards",
       [](ProfileTuning& t) {
         for (GuagualeReward& r : t.guagualeRewards) r.probability = 0;
       }},
      {"pushDatas",
       [](ProfileTuning& t) {
         std::erase_if(t.pushDatas, [](const PushDatas& p) { return p.landRweardType == LandRweardType::Diamond; });
       }},
      {"challengeLevelDatas", [](ProfileTuning& t) { t.challengeLevelDatas.pop_back(); }},
      {"monopolyDatas", [](ProfileTuning& t) { t.monopolyDatas.pop_back(); }},
      {"monopolyDatas", [](ProfileTuning& t) { t.monopolyDatas.back().RoleName = "99"; }},
      {"playDiceDatas", [](ProfileTuning& t) { t.playDiceDatas.clear(); }},
      {"onTrialName", [](ProfileTuning& t) { t.onTrialName = "99"; }},
      {"guideTapMusicList", [](ProfileTuning& t) { t.guideTapMusicList.push_back("NoSuchSong"); }},
  };
  for (const Case& c : cases) {
    // A fresh copy per case keeps one break from hiding or causing the report of the next.
    ProfileTuning t = good;
    c.breakIt(t);
    const std::vector<std::string> problems = CheckProfileTuning(t, songs);
    // Other problems may be listed as well, since one change can upset several lists.
    EXPECT_TRUE(mentions(problems, c.field)) << c.field << " not reported; got " << ::testing::PrintToString(problems);
  }
}

TEST_F(ProfileTuningTest, UnreadableContentFallsBackToTheBuiltInCopyAndSaysSo) {
  const SongTable songs = contentSongs();
  TuningStartup s = LoadProfileTuningAtStart("{ not json", songs);
  EXPECT_TRUE(s.usedBuiltin);
  // Exactly one problem: the fallback is reported and the built-in copy adds none of its own.
  ASSERT_EQ(s.problems.size(), 1u);
  EXPECT_NE(s.problems[0].find("built-in"), std::string::npos);
  EXPECT_EQ(s.tuning.GuideMusicName, LoadProfileTuning(BuiltinProfileTuningJson()).tuning.GuideMusicName);

  // Text that parses but breaks rules is kept, not replaced, and its problems are listed. Roles is
  // reported too although the text leaves it out, because its default is an empty list.
  TuningStartup broken = LoadProfileTuningAtStart(R"({"challengeLevelDatas": []})", songs);
  EXPECT_FALSE(broken.usedBuiltin);
  EXPECT_TRUE(mentions(broken.problems, "challengeLevelDatas"));
  EXPECT_TRUE(mentions(broken.problems, "Roles"));
}

TEST_F(ProfileTuningTest, TheProfileAppliesTheContentTuningAndIndexesItsRoles) {
  // LoadTuning is given no song table, so the shared one is filled before it is called.
  DataCfg::datatable_levels = contentSongs();
  MemorySettingsStore store;
  GameCacheData profile(store);
  EXPECT_EQ(profile.LoadTuning(readContent("tuning.json")), std::vector<std::string>{});
  EXPECT_NE(profile.GuideMusicName, "CoffinDanceMeme");
  // Asserted before the next line dereferences the result.
  ASSERT_NE(profile.GetRoleInfo(profile.onTrialName), nullptr);
  EXPECT_EQ(profile.GetRoleInfo(profile.onTrialName)->Name, profile.onTrialName);
  // Runs after LoadTuning because, with an empty store, the song to play is taken from the loaded
  // GuideMusicName.
  profile.InitData();
  EXPECT_EQ(profile.PlayerPlayMusicID(), profile.GuideMusicName);
  EXPECT_FALSE(profile.isMusicDisable);
  // The song table is static and outlives this test, so it is reset for the tests that follow.
  DataCfg::Reset();
}

}  // namespace
}  // namespace rb
