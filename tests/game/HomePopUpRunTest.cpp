// What the home screen opens by itself, in the real program over one data folder (the game's
// clock set by --now): the card reward at level 5, still owed after a game quit over it and
// taken with its free card (Enter, through the window's keyboard); the next start's login
// reward, claimed with the controller, handing over to the board game; and the level strip that
// leads to the card reward, with the board's button and its countdown.
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

using HomePopUpRunTest = GameRunTest;

// A returning player's launch greets with the welcome-back advert, which closes by itself;
// what the home screen opens by itself waits for it.
constexpr double kHomeFree = 8.5;
const std::string kFirstDay = "2026-12-20 10:00:00";

bool ShowsScreen(const UiDump& ui, const std::string& panel) {
  return ui.has("Internal_UIRoot/Normal/" + panel + "/Window/Card");
}

TEST_F(HomePopUpRunTest, CardRewardAtLevelFiveIsOwedUntilItsFreeCardThenTheLoginRewardComesNextStart) {
  SeedProfile({{"GuideInternalStart", "int", "1"},
               {"ExternalGuide", "int", "1"},
               {"PlayLevelNumber_", "int", "5"},
               {"DailyRewardSumNumber", "int", "0"}});
  SeedRoleOffersDone();
  const fs::path profile = dataDir() / "profile.sqlite3";

  // The first start: the card reward opens by itself, and nothing else with it.
  UiDump first = DumpAt(kHomeFree, {}, {"--now", kFirstDay});
  ASSERT_TRUE(ShowsScreen(first, "DailyRewardUIPanel")) << first.describe();
  EXPECT_FALSE(ShowsScreen(first, "LoginRewardUIPanel")) << first.describe();
  const Widget* fifth = first.find("InternalStartPlayUIPanel/LevelProgress/Level5/LevelText");
  ASSERT_TRUE(fifth) << first.describe();
  EXPECT_EQ(fifth->text, "5");
  EXPECT_EQ(ProfileValue(profile, "DailyRewardSumNumber"), "0") << "opening takes nothing";

  // The next start greets with the welcome-back advert: nothing opens over it.
  UiDump advert = DumpAt(3, {}, {"--now", kFirstDay}, true);
  ASSERT_TRUE(advert.has("HouseAdOverlay/HouseAds/Advert_APP_OPEN/Card")) << advert.describe();
  EXPECT_FALSE(ShowsScreen(advert, "DailyRewardUIPanel")) << advert.describe();

  // Quit over it: the next start offers it again; Enter turns the free card, which takes it.
  UiDump again = DumpAt(kHomeFree + 1, {At(kHomeFree, "key enter")}, {"--now", kFirstDay}, true);
  ASSERT_TRUE(ShowsScreen(again, "DailyRewardUIPanel")) << again.describe();
  EXPECT_TRUE(again.has("DailyRewardUIPanel/Window/Card/Card1/Front/GoldNumberText")) << again.describe();
  EXPECT_EQ(ProfileValue(profile, "DailyRewardSumNumber"), "5");

  // The next start, at level 5 still: the login reward by itself, claimed with the pad.
  fs::create_directories(RB_GAME_ARTEFACTS_DIR);
  UiDump login = DumpAt(kHomeFree, {}, {"--now", kFirstDay}, true);
  EXPECT_FALSE(ShowsScreen(login, "DailyRewardUIPanel")) << "level 5 was rewarded\n" << login.describe();
  ASSERT_TRUE(ShowsScreen(login, "LoginRewardUIPanel")) << login.describe();
  EXPECT_EQ(ProfileValue(profile, "LoginRewardShowTimer_"), "2026_12_20");
  // The claim leads to the board game, the event of the day; closed, the home screen shows its
  // strip and the board's button with the countdown of the board's first week.
  const fs::path before = file("before-claim");
  fs::copy(dataDir(), before, fs::copy_options::recursive);
  UiDump board = DumpAt(kHomeFree + 3.5, {At(kHomeFree, "pad south")}, {"--now", kFirstDay}, true);
  EXPECT_FALSE(ShowsScreen(board, "LoginRewardUIPanel")) << board.describe();
  EXPECT_TRUE(board.has("MonopolyUIPanel/Header/CloseButton")) << board.describe();
  fs::remove_all(dataDir());
  fs::copy(before, dataDir(), fs::copy_options::recursive);
  UiDump home =
      DumpAt(kHomeFree + 9.5, {At(kHomeFree, "pad south"), At(kHomeFree + 3.5, "key escape")},
             {"--now", kFirstDay, "--screenshot", (fs::path(RB_GAME_ARTEFACTS_DIR) / "home-strip.png").string()}, true);
  EXPECT_FALSE(ShowsScreen(home, "LoginRewardUIPanel")) << home.describe();
  EXPECT_FALSE(home.has("MonopolyUIPanel/Header/CloseButton")) << home.describe();
  const Widget* countdown = home.find("MonopolyButton/MonopolyTextPill/MonopolyText");
  ASSERT_TRUE(countdown) << home.describe();
  EXPECT_EQ(countdown->text.substr(0, 4), "6Day") << "the board's first week";
  EXPECT_EQ(ProfileValue(profile, "LoginReward_"), "2026_12_20");
  EXPECT_EQ(ProfileValue(profile, "LoginRewardUnlockNumber_"), "1");
  EXPECT_TRUE(home.has("InternalStartPlayUIPanel/LevelProgress/ProgressImage")) << home.describe();

  // Once more the same day: no login reward (paid once) but the challenge, by itself.
  const std::string gold = ProfileValue(profile, "PlayerGold").value_or("0");
  UiDump later = DumpAt(kHomeFree + 2, {}, {"--now", "2026-12-20 18:00:00"}, true);
  EXPECT_FALSE(ShowsScreen(later, "LoginRewardUIPanel")) << later.describe();
  EXPECT_FALSE(ShowsScreen(later, "DailyRewardUIPanel")) << later.describe();
  EXPECT_EQ(ProfileValue(profile, "PlayerGold").value_or("0"), gold);
  EXPECT_EQ(ProfileValue(profile, "ChallengeLevelNumber_"), "1") << "the challenge has the showing's turn";
}

}  // namespace
}  // namespace rb::test
