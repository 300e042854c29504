// The roles in the real program: the roles screen opened from the home screen and worked by
// keyboard, gamepad and mouse (buying a role with gold, unlocking one by videos), the role trial from
// its offer to its end across a restart, and the skin-progress screen after a result. The
// runner the level builds is read back from the log.
#include <string>

#include "GameRun.h"
#include "platform/render/ImageIo.h"

namespace rb::test {
namespace {

using RolesGameTest = QuietHomeRunTest;

// Where a run's picture is kept, beside the other runs' pictures.
std::string artefact(const std::string& name) {
  fs::create_directories(RB_GAME_ARTEFACTS_DIR);
  return (fs::path(RB_GAME_ARTEFACTS_DIR) / name).string();
}

// Pixels of the picture's rows from `fromTop` to `toTop` (fractions of its height) that pass.
template <typename F>
int countRows(const Texture& t, float fromTop, float toTop, F&& pass) {
  int n = 0;
  for (int y = static_cast<int>(fromTop * t.height); y < static_cast<int>(toTop * t.height); ++y)
    for (int x = 0; x < t.width; ++x) {
      const uint8_t* p = &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4];
      n += pass(p[0], p[1], p[2]) ? 1 : 0;
    }
  return n;
}

// The template of the last runner the level built ("" when none was logged).
std::string lastRunner(const std::string& log) {
  const std::string mark = "the runner is '";
  const size_t at = log.rfind(mark);
  if (at == std::string::npos) return {};
  const size_t from = at + mark.size();
  return log.substr(from, log.find('\'', from) - from);
}

TEST_F(RolesGameTest, ARoleBoughtWithGoldIsUsedAndTheRunnerChanges) {
  SeedProfile(kGuideDone);
  SeedProfile({{"PlayerGold", "int", "1000"}});
  std::vector<std::string> script;
  UiDump home = DumpAt(2.5, script);
  const Widget* roles = home.find("InternalStartPlayUIPanel/ShopButton");
  ASSERT_TRUE(roles) << home.describe();
  script.push_back(ClickLine(2.6, *roles));
  // The carousel has the keys: the first press picks it, the d-pad's right moves on to role 2,
  // the gold role.
  script.push_back(At(3.2, "key right"));
  script.push_back(At(3.5, "pad right"));
  const std::string carousel = artefact("roles_carousel.png");
  UiDump open = DumpAt(5, script, {"--screenshot", carousel});
  ASSERT_TRUE(open.has("NewRoleUIPanel/Sheet/RoleName")) << open.describe();
  // Between the carousel and the buttons the gold cube stands on the track (role 1's white and
  // pink ball leaves some 600 such pixels there, the track's yellow edges).
  auto picture = loadImage(carousel);
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_GT(countRows(**picture, 0.5f, 0.8f, [](int r, int g, int b) { return r > 200 && g > 140 && b < 120; }), 3000)
      << "the highlighted role's body is drawn";
  EXPECT_EQ(open.find("NewRoleUIPanel/Sheet/RoleName")->text, "Role 2");
  const Widget* buy = open.find("NewRoleUIPanel/GoldUnlockButton");
  ASSERT_TRUE(buy) << open.describe();
  EXPECT_EQ(open.find("NewRoleUIPanel/GoldUnlockButton/Label")->text, "X800");
  EXPECT_EQ(lastRunner(LogText()), "Runner1");

  script.push_back(ClickLine(5.1, *buy));
  script.push_back(At(6, "key escape"));
  UiDump closed = DumpAt(7, script);
  EXPECT_FALSE(closed.has("NewRoleUIPanel/Sheet")) << "Escape closes the roles screen\n" << closed.describe();
  EXPECT_TRUE(closed.has("InternalStartPlayUIPanel/ShopButton"));
  const fs::path profile = dataDir() / "profile.sqlite3";
  EXPECT_EQ(ProfileValue(profile, "PlayerGold"), "200");
  EXPECT_EQ(ProfileValue(profile, "RoleUnlock_2"), "1");
  EXPECT_EQ(ProfileValue(profile, "SetSelectedRole_id"), "2");
  EXPECT_EQ(lastRunner(LogText()), "Runner2") << "the level runs the new role";
}

TEST_F(RolesGameTest, ThreeVideosUnlockTheVideoRole) {
  // The development switch grants each video at once.
  std::vector<std::string> script;
  const std::vector<std::string> debug{"--debug"};
  UiDump home = DumpAt(2.5, script, debug);
  const Widget* roles = home.find("InternalStartPlayUIPanel/ShopButton");
  ASSERT_TRUE(roles) << home.describe();
  script.push_back(ClickLine(2.6, *roles));
  // The mouse wheel turns the carousel a role a notch: two on, to role 3.
  script.push_back(At(3.0, "wheel 0 -1 540 1300"));
  script.push_back(At(4.4, "wheel 0 -1 540 1300"));
  UiDump open = DumpAt(6, script, debug);
  ASSERT_TRUE(open.has("NewRoleUIPanel/AdUnlockButton")) << open.describe();
  EXPECT_EQ(open.find("NewRoleUIPanel/Sheet/RoleName")->text, "Role 3");
  EXPECT_EQ(open.find("NewRoleUIPanel/AdUnlockButton/Label")->text, "0/3");
  const Widget video = *open.find("NewRoleUIPanel/AdUnlockButton");
  script.push_back(ClickLine(6.1, video));
  script.push_back(ClickLine(6.6, video));
  UiDump counting = DumpAt(7, script, debug);
  EXPECT_EQ(counting.find("NewRoleUIPanel/AdUnlockButton/Label")->text, "2/3") << counting.describe();
  script.push_back(ClickLine(7.1, video));
  UiDump unlocked = DumpAt(8, script, debug);
  EXPECT_TRUE(unlocked.has("NewRoleUIPanel/InUseButton")) << unlocked.describe();
  const fs::path profile = dataDir() / "profile.sqlite3";
  EXPECT_EQ(ProfileValue(profile, "AdUnlockRoleNumber_3"), "3");
  EXPECT_EQ(ProfileValue(profile, "SetSelectedRole_id"), "3");
  EXPECT_EQ(lastRunner(LogText()), "Runner3");
}

TEST_F(RolesGameTest, TheTrialLendsItsRoleAndTheRoleOfBeforeIsBackAfterARestart) {
  SeedProfile(kGuideDone);
  SeedProfile({{"MaxScore_" + BuiltInSongs().front().musicPath, "int", "100"}});
  // The day's login reward collected and its challenge won outright: the home screen's turn
  // goes to the push offer, whose decision offers the trial to a player with one song done.
  SeedProfile({{"LoginReward_", "string", "2026_3_5"},
               {"LoginRewardShowTimer_", "string", "2026_3_5"},
               {"ChallengeLevelTimeUpdate_", "string", "2026_3_5"},
               {"ChallengeLevelMusicStar_", "int", "9"}});
  const std::vector<std::string> start{"--now", "2026-03-05 12:00:00"};
  std::vector<std::string> script;
  std::vector<std::string> shot = start;
  shot.insert(shot.end(), {"--screenshot", artefact("roles_trial_offer.png")});
  UiDump offer = DumpAt(3, script, shot);
  const Widget* tryIt = offer.find("NewRoleOnTrialUIPanel/Window/Card/TryButton");
  ASSERT_TRUE(tryIt) << "the first completed song brings the trial offer\n" << offer.describe();
  script.push_back(At(3.2, "key enter"));
  UiDump lent = DumpAt(5, script, start);
  EXPECT_FALSE(lent.has("NewRoleOnTrialUIPanel/Window/Card/TryButton")) << lent.describe();
  const Widget* countdown = lent.find("InternalStartPlayUIPanel/TrialRole/TrialText");
  ASSERT_TRUE(countdown) << lent.describe();
  EXPECT_EQ(countdown->text.substr(0, 5), "00:29") << countdown->text;
  EXPECT_FALSE(lent.has("InternalStartPlayUIPanel/ShopButton"));
  const fs::path profile = dataDir() / "profile.sqlite3";
  EXPECT_EQ(ProfileValue(profile, "NewRoleOnTrialData_"), "1");
  EXPECT_EQ(ProfileValue(profile, "SetSelectedRole_id"), "12");
  EXPECT_EQ(ProfileValue(profile, "NextTrialRole_"), "1");
  EXPECT_EQ(lastRunner(LogText()), "Runner12");

  // Opened again 65 minutes after the start: the trial is over and role 1 runs again.
  const fs::path dump = file("later.json");
  RunResult later = Run({"--headless", "--seconds", "4", "--now", "2026-03-05 13:05:00", "--dump-ui", dump.string()},
                        {}, /*keepData=*/true);
  ASSERT_EQ(later.status, 0) << later.output;
  EXPECT_EQ(ProfileValue(profile, "NewRoleOnTrialData_"), "2");
  EXPECT_EQ(ProfileValue(profile, "SetSelectedRole_id"), "1");
  EXPECT_EQ(ProfileValue(profile, "RoleUnlock_12"), std::nullopt) << "the trial role was lent, not given";
  EXPECT_EQ(lastRunner(LogText()), "Runner1");
}

TEST_F(RolesGameTest, TheFifthResultOffersThePlayUnlockedRoleAndNoThanksLeavesItWaiting) {
  // Four results counted already: the guide song's is the fifth.
  SeedProfile({{"RoleProgress_4", "int", "4"}, {"NewRoleOnTrialData_", "int", "2"}});
  std::vector<std::string> script;
  UiDump results = PlayGuideSongToResults(script);
  ASSERT_FALSE(HasFailure());
  const Widget* collect = results.find("SettlementUIPanel/NoThanksButton");
  ASSERT_TRUE(collect) << results.describe();
  script.push_back(ClickLine(kGuideResultsAt + 0.1, *collect));
  UiDump offer = DumpAt(kGuideResultsAt + 4, script, {"--auto", "--screenshot", artefact("roles_skin_offer.png")});
  const Widget* noThanks = offer.find("NewSkinUIPanel/NoThanks");
  ASSERT_TRUE(noThanks) << "the skin-progress screen follows the gold\n" << offer.describe();
  EXPECT_TRUE(offer.has("NewSkinUIPanel/UnLock"));
  EXPECT_EQ(offer.find("NewSkinUIPanel/Title")->text, "Role 4 is ready");
  const fs::path profile = dataDir() / "profile.sqlite3";
  EXPECT_EQ(ProfileValue(profile, "RoleProgress_4"), "5") << "the result counted once";

  script.push_back(ClickLine(kGuideResultsAt + 4.1, *noThanks));
  UiDump next = DumpAt(kGuideResultsAt + 8, script, {"--auto"});
  EXPECT_FALSE(next.has("NewSkinUIPanel/NoThanks")) << next.describe();
  EXPECT_FALSE(next.has("SettlementUIPanel/TitleText")) << next.describe();
  ASSERT_TRUE(next.has("InternalStartPlayUIPanel/PlayButton")) << "on to the next song\n" << next.describe();
  EXPECT_EQ(ProfileValue(profile, "RoleUnlockRedPoint_"), "1");
  EXPECT_TRUE(next.has("InternalStartPlayUIPanel/ShopButton/RedDot")) << "the role waits, badged";
  EXPECT_EQ(ProfileValue(profile, "RoleUnlock_4"), std::nullopt);
  EXPECT_EQ(ProfileValue(profile, "RoleProgress_4"), "5");
}

}  // namespace
}  // namespace rb::test
