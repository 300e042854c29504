// The seven-day login reward in the real program: on seven calendar days in a row (the game's
// clock set by --now) it opens by itself on a returning player's home screen, each day is
// claimed, the board game that follows the claim is closed, and the gold, the song and the role
// of the week arrive in the profile. Opening it again from the home screen's button the same
// day, or after setting the clock back, shows the track with the close button only.
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

using namespace std::string_literals;

using LoginRewardRunTest = GameRunTest;

// A returning player's launch greets with the welcome-back advert, which closes by itself: the
// home screen is free to press from here on.
constexpr double kHome = 7.5;

std::string Now(int day) {
  char text[32];
  std::snprintf(text, sizeof text, "2026-03-%02d 10:00:00", day);
  return text;
}

std::string Digits(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

// The arguments of a run at `now` that leaves its last frame as `picture` in the artefacts.
std::vector<std::string> Pictured(const std::string& now, const std::string& picture) {
  fs::create_directories(RB_GAME_ARTEFACTS_DIR);
  return {"--now", now, "--screenshot", (fs::path(RB_GAME_ARTEFACTS_DIR) / picture).string()};
}

int Gold(const fs::path& profile) { return std::stoi(ProfileValue(profile, "PlayerGold").value_or("0")); }

TEST_F(LoginRewardRunTest, SevenDaysClaimedOnceEachWithTheirPrizes) {
  SeedProfile({{"GuideInternalStart", "int", "1"}, {"ExternalGuide", "int", "1"}});
  const fs::path profile = dataDir() / "profile.sqlite3";

  // The first day: the screen opens by itself; where its claim and the home screen's entry are.
  UiDump opened = DumpAt(kHome + 1, {}, Pictured(Now(1), "login-reward-day-1.png"));
  const Widget* claim = opened.find("LoginRewardUIPanel/Window/Card/RewardButton");
  ASSERT_TRUE(claim) << opened.describe();
  const Widget* entry = opened.find("InternalStartPlayUIPanel/LoginRewardButton");
  ASSERT_TRUE(entry) << "the home screen offers the login reward\n" << opened.describe();
  const Widget entryAt = *entry;
  // Gold days have the claim beside the video; a song or role day has it alone, in the middle.
  const Widget goldClaimAt = *claim;
  EXPECT_TRUE(opened.has("LoginRewardUIPanel/Window/Card/DoubleRewardButton")) << "day 1 is gold";
  EXPECT_FALSE(opened.has("LoginRewardUIPanel/Window/Card/CloseButton")) << "the claim comes first";
  EXPECT_TRUE(opened.has("Day1/Highlight")) << opened.describe();
  ASSERT_EQ(ProfileValue(profile, "LoginReward_"), std::nullopt) << "opening claims nothing";

  // The week of the content's track: gold on days 1, 2, 4, 5 and 6, a song on day 3, a role on 7.
  const int goldOfDay[] = {100, 150, 0, 200, 250, 300, 0};
  int gold = 0;
  for (int day = 1; day <= 7; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    Widget claimAt = goldClaimAt;
    if (goldOfDay[day - 1] == 0) {
      // The track on the day, before the claim (opening it changes nothing).
      UiDump before = DumpAt(
          kHome + 1, {}, day == 7 ? Pictured(Now(7), "login-reward-day-7.png") : std::vector{"--now"s, Now(day)}, true);
      const Widget* alone = before.find("LoginRewardUIPanel/Window/Card/RewardButton");
      ASSERT_TRUE(alone) << before.describe();
      EXPECT_FALSE(before.has("LoginRewardUIPanel/Window/Card/DoubleRewardButton")) << "no video for a song or role";
      claimAt = *alone;
      if (day == 7) {
        EXPECT_TRUE(before.has("SevenDayRole/Highlight")) << before.describe();
        EXPECT_TRUE(before.has("Day6/Face/Claimed")) << before.describe();
      }
    }
    // Claim, close the board game the claim leads to, then open the screen again from its
    // button the same day and press where the claim was.
    const std::vector<std::string> script{ClickLine(kHome + 1, claimAt), At(kHome + 4, "key escape"),
                                          ClickLine(kHome + 5, entryAt), ClickLine(kHome + 6, claimAt)};
    UiDump again = DumpAt(kHome + 7, script, {"--now", Now(day)}, /*keepData=*/day > 1);
    gold += goldOfDay[day - 1];
    EXPECT_EQ(Gold(profile), gold);
    EXPECT_EQ(ProfileValue(profile, "LoginRewardUnlockNumber_"), std::to_string(day));
    EXPECT_EQ(ProfileValue(profile, "LoginReward_"), "2026_3_" + std::to_string(day));
    EXPECT_FALSE(again.has("MonopolyUIPanel/Header/CloseButton")) << again.describe();
    EXPECT_TRUE(again.has("LoginRewardUIPanel/Window/Card/CloseButton")) << again.describe();
    EXPECT_FALSE(again.has("LoginRewardUIPanel/Window/Card/RewardButton")) << "a second claim the same day\n"
                                                                           << again.describe();
    EXPECT_TRUE(again.has("Day" + std::to_string(std::min(day, 6)) + "/Face/Claimed")) << again.describe();
    const Widget* bar = again.find("CoinsText");
    ASSERT_TRUE(bar) << again.describe();
    EXPECT_EQ(Digits(bar->text), std::to_string(gold)) << "the bar shows the gold";
  }
  EXPECT_EQ(ProfileValue(profile, "MusicUnlock_PaperSatellites"), "1") << "day 3's song unlocked";
  EXPECT_EQ(ProfileValue(profile, "RoleUnlock_7"), "1") << "day 7's role owned";
  EXPECT_EQ(ProfileValue(profile, "SetSelectedRole_id"), "7") << "and selected";

  // The clock set back a day: the screen does not open by itself (the challenge takes the
  // home screen's turn, closed here), and from its button it offers no claim.
  UiDump back =
      DumpAt(kHome + 3, {At(kHome + 1, "key escape"), ClickLine(kHome + 2, entryAt)}, {"--now", Now(6)}, true);
  EXPECT_FALSE(back.has("LoginRewardUIPanel/Window/Card/RewardButton")) << back.describe();
  EXPECT_TRUE(back.has("LoginRewardUIPanel/Window/Card/CloseButton")) << back.describe();

  // The next day starts the second week at its day 1, claimed with the controller's south
  // button (the screen's default is the plain claim).
  UiDump week2 =
      DumpAt(kHome + 6, {At(kHome + 1, "pad south"), At(kHome + 4, "key escape"), ClickLine(kHome + 5, entryAt)},
             {"--now", Now(8)}, true);
  EXPECT_EQ(ProfileValue(profile, "LoginRewardWeek_"), "1");
  EXPECT_EQ(ProfileValue(profile, "LoginRewardUnlockNumber_"), "1");
  EXPECT_EQ(Gold(profile), gold + 150);
  const Widget* week = week2.find("LoginRewardUIPanel/Window/Card/WeekText");
  ASSERT_TRUE(week) << week2.describe();
  EXPECT_EQ(week->text, "Week 2");
}

}  // namespace
}  // namespace rb::test
