// The nine-card reward in the real program (opened with --open at a level it is not due; the
// home screen opens it by itself at every fifth level, HomePopUpRunTest): Enter turns the focused
// first card for free, a video (granted at once with --debug) another, pressed by the mouse.
// The run leaves a picture of the nine cards with two turned.
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

using CardRewardRunTest = GameRunTest;

TEST_F(CardRewardRunTest, TheFreeCardByEnterAndOneMoreForAVideoArePaid) {
  SeedProfile({{"GuideInternalStart", "int", "1"}, {"ExternalGuide", "int", "1"}});
  const fs::path profile = dataDir() / "profile.sqlite3";
  const std::vector<std::string> args{"--open", "daily-reward", "--debug"};
  constexpr double kOpen = 8;
  std::vector<std::string> script{At(kOpen, "key enter")};
  UiDump first = DumpAt(kOpen + 1, script, args);
  const Widget* face = first.find("DailyRewardUIPanel/Window/Card/Card1/Front/GoldNumberText");
  ASSERT_TRUE(face) << "Enter turned the first card\n" << first.describe();
  EXPECT_EQ(face->text, "New Role") << "a new player's first card";
  const bool five = ProfileValue(profile, "RoleUnlock_5") == "1", ten = ProfileValue(profile, "RoleUnlock_10") == "1";
  EXPECT_TRUE(five != ten) << "one of the content's reward roles";
  EXPECT_EQ(ProfileValue(profile, "SetSelectedRole_id"), five ? "5" : "10");
  EXPECT_EQ(ProfileValue(profile, "FirstDailyReward_"), "1");

  const Widget* more = first.find("DailyRewardUIPanel/Window/Card/AdButton");
  const Widget* nine = first.find("DailyRewardUIPanel/Window/Card/Card9/RewardButton");
  ASSERT_TRUE(more && nine) << first.describe();
  script.push_back(ClickLine(kOpen + 1.2, *more));
  script.push_back(ClickLine(kOpen + 1.6, *nine));
  fs::create_directories(RB_GAME_ARTEFACTS_DIR);
  std::vector<std::string> pictured = args;
  pictured.push_back("--screenshot");
  pictured.push_back((fs::path(RB_GAME_ARTEFACTS_DIR) / "card-reward-two-turned.png").string());
  UiDump second = DumpAt(kOpen + 2.6, script, pictured);
  const Widget* prize = second.find("DailyRewardUIPanel/Window/Card/Card9/Front/GoldNumberText");
  ASSERT_TRUE(prize) << second.describe();
  const Widget* left = second.find("DailyRewardUIPanel/Window/Card/NumberText");
  ASSERT_TRUE(left) << second.describe();
  EXPECT_EQ(left->text, "X7");
  if (prize->text[0] == 'X')
    EXPECT_EQ(ProfileValue(profile, "PlayerGold"), prize->text.substr(1));
  else
    EXPECT_EQ(ProfileValue(profile, "PlayerGold"), std::nullopt) << "a song card pays no gold";
}

}  // namespace
}  // namespace rb::test
