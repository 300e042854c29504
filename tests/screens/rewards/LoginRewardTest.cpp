// The login reward screen over the profile's rules: one claim per calendar day, the week
// moving on after its seventh day and the last week repeating, the doubled gold of a video,
// a day naming a role or song the content lacks, and a clock set backwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "RewardsFixture.h"
#include "profile/LoginRewardRules.h"
#include "screens/rewards/LoginRewardUIPanel.h"
#include "ui/kit/Widgets.h"

namespace rb::test {
namespace {

LandReward GoldDay(int id, int gold) {
  LandReward r;
  r.id = id;
  r.landRweardType = LandRweardType::Diamond;
  r.diamondNumber = gold;
  return r;
}

class LoginRewardTest : public RewardsFixture {
 protected:
  void SetUp() override {
    RewardsFixture::SetUp();
    DataCfg::datatable_levels[950] = [] {
      datatable_level r;
      r.id = 950;
      r.group = 2;
      r.musicPath = "special_song";
      r.musicName = "Special Song";
      return r;
    }();
    ProfileTuning t = *profile;
    RoleAssets plain, prize;
    plain.Name = "1";
    prize.Name = "7";
    prize.UnlockType = RoleUnlockType::Login;
    t.Roles = {plain, prize};
    // Week 1: gold, a song on day 3, a role on day 7. Week 2: all gold (its day 7 big gold).
    LoginBonus w1, w2;
    for (int i = 0; i < 7; ++i) {
      w1.Day(i) = GoldDay(i + 1, 100 * (i + 1));
      w2.Day(i) = GoldDay(i + 1, 1000 + i);
    }
    w1.ThreeDay.landRweardType = LandRweardType::Music;
    w1.ThreeDay.musicName = "special_song";
    w1.SevenDay.landRweardType = LandRweardType::Role;
    w1.SevenDay.roleIdName = "7";
    t.landRewards = {w1, w2};
    profile->ApplyTuning(t);
    profile->InitData();
    panel = root->GetLoginRewardUIPanel<LoginRewardUIPanel>();
  }
  void day(int d, int hour = 10) { clock.set(LocalDateTime{2026, 3, d, hour, 0, 0, 0}); }
  bool shown(Button* b) const { return b && b->node()->activeInHierarchy(); }
  // Opens the screen from its button, claims with the plain button and lets the hand-over end.
  void claimOn(int d) {
    day(d);
    panel->Show(false);
    panel->RewardButtonClick();
    seconds(2);
  }
  LoginRewardUIPanel* panel = nullptr;
};

TEST_F(LoginRewardTest, EachDayPaysItsSlotOnceAndTheWeeksMoveOn) {
  // Week 1 (100, 200, the song, 400, 500, 600, the role), week 2 (1000 to 1006), and then
  // week 2 again, the last week repeating.
  const int gain[] = {100, 200, 0, 400, 500, 600, 0, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1000, 1001};
  int gold = 0;
  for (int d = 1; d <= 16; ++d) {
    SCOPED_TRACE("March " + std::to_string(d));
    claimOn(d);
    gold += gain[d - 1];
    EXPECT_EQ(profile->PlayerGold(), gold);
    EXPECT_EQ(profile->LoginRewardWeek(), (d - 1) / 7);
    EXPECT_EQ(profile->LoginRewardUnlockNumber(), (d - 1) % 7 + 1);
    EXPECT_FALSE(panel->node()->activeSelf()) << "a claim goes back home";
    // The same day again: the track with the close button only, and nothing more paid.
    panel->Show(false);
    EXPECT_FALSE(shown(panel->rewardButton));
    EXPECT_FALSE(shown(panel->doubleRewardButton));
    EXPECT_TRUE(shown(panel->closeButton));
    panel->RewardButtonClick();
    LoginRewardPaid paid;
    EXPECT_FALSE(ClaimLoginReward(*profile, 1, paid));
    EXPECT_EQ(profile->PlayerGold(), gold);
    panel->CloseButtonClick();
    EXPECT_FALSE(panel->node()->activeSelf());
  }
  EXPECT_EQ(profile->GetMusicUnlock("special_song"), 1);
  EXPECT_EQ(profile->GetRoleUnlock("7"), 1);
  EXPECT_EQ(profile->GetSelectedRole(), "7");
  EXPECT_EQ(analytics.events("Login_Bonus").size(), 16u);
}

TEST_F(LoginRewardTest, TheVideoDoublesGoldAndAFailedVideoLeavesTheClaimOpen) {
  day(2);
  panel->Show(false);
  ASSERT_TRUE(shown(panel->doubleRewardButton)) << "a gold day offers the video";
  // No advert service and no development switch: the video fails.
  panel->DoubleRewardButtonClick();
  frames(1);
  EXPECT_EQ(profile->PlayerGold(), 0);
  EXPECT_TRUE(shown(panel->rewardButton)) << "the claim is possible again";
  EXPECT_TRUE(panel->goTips->node()->activeSelf()) << "the tip flashed";

  setDebug(true);
  panel->DoubleRewardButtonClick();
  seconds(2);
  EXPECT_EQ(profile->PlayerGold(), 200) << "day 1's 100, doubled";
  EXPECT_EQ(profile->LoginRewardUnlockNumber(), 1) << "it counts as the day's claim";
  EXPECT_EQ(profile->GetLoginReward(), "2026_3_2");
  panel->Show(false);
  EXPECT_FALSE(shown(panel->rewardButton));
  panel->DoubleRewardButtonClick();
  EXPECT_EQ(profile->PlayerGold(), 200);
}

TEST_F(LoginRewardTest, AClockSetBackOpensNoSecondClaim) {
  claimOn(5);
  ASSERT_EQ(profile->PlayerGold(), 100);
  for (int d : {4, 5}) {
    day(d, 23);
    panel->Show(false);
    EXPECT_FALSE(panel->isReward) << "March " << d;
    LoginRewardPaid paid;
    EXPECT_FALSE(ClaimLoginReward(*profile, 1, paid)) << "March " << d;
  }
  EXPECT_EQ(profile->PlayerGold(), 100);
  claimOn(6);
  EXPECT_EQ(profile->PlayerGold(), 300) << "the next real day claims day 2";
}

TEST_F(LoginRewardTest, AScreenLeftOpenOverMidnightPaysOnlyOnce) {
  day(3, 23);
  panel->Show(false);
  panel->RewardButtonClick();
  day(4, 0);
  panel->RewardButtonClick();
  seconds(2);
  EXPECT_EQ(profile->PlayerGold(), 100);
  EXPECT_EQ(profile->LoginRewardUnlockNumber(), 1);
}

TEST_F(LoginRewardTest, ARoleOrSongTheContentLacksPaysTheWeeksTopGoldAndIsLogged) {
  ProfileTuning t = *profile;
  t.landRewards[0].OneDay.landRweardType = LandRweardType::Role;
  t.landRewards[0].OneDay.roleIdName = "99";
  t.landRewards[0].TwoDay.landRweardType = LandRweardType::Music;
  t.landRewards[0].TwoDay.musicName = "gone_song";
  profile->ApplyTuning(t);
  const auto logPath = std::filesystem::temp_directory_path() / "rb_login_fallback.log";
  std::filesystem::remove(logPath);
  log::setFile(logPath.string());
  claimOn(1);
  claimOn(2);
  log::setFile("");
  // The week's largest gold day is day 6's 600.
  EXPECT_EQ(profile->PlayerGold(), 1200);
  EXPECT_EQ(profile->GetRoleUnlock("99"), 0);
  EXPECT_NE(profile->GetSelectedRole(), "99") << "no role of that name is selected";
  std::ifstream in(logPath);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("role '99'"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("song 'gone_song'"), std::string::npos) << text.str();
}

TEST_F(LoginRewardTest, TheClaimedDayFlipsAndItsGoldFliesBeforeTheScreenCloses) {
  day(1);
  panel->Show(false);
  LoginRewardItem* first = panel->alItem[0];
  EXPECT_TRUE(first->goHighlight->activeSelf()) << "today's day is highlighted";
  EXPECT_EQ(first->amountText->text, "X100");
  EXPECT_EQ(panel->alItem[6], panel->sevenDayRole) << "week 1 ends on a role";
  panel->RewardButtonClick();
  EXPECT_EQ(profile->PlayerGold(), 100) << "paid at the press";
  ticks64(8);
  EXPECT_TRUE(first->isFlipping());
  EXPECT_TRUE(panel->IsHandingOver());
  EXPECT_TRUE(panel->node()->activeSelf()) << "the screen stays while the card turns";
  seconds(2);
  EXPECT_TRUE(first->claimed());
  EXPECT_FALSE(panel->node()->activeSelf());
  day(8);
  panel->Show(false);
  EXPECT_TRUE(panel->alItem[0]->claimed()) << "one day claimed of the week";
  EXPECT_TRUE(panel->alItem[1]->goHighlight->activeSelf()) << "a missed day is not skipped";
}

// Opened by the home screen (isAuto): the screen is reported with its day and kind; the claim
// pays and closes as from the button.
TEST_F(LoginRewardTest, AnAutomaticOpeningIsReportedWithItsDayAndKind) {
  day(3);
  panel->Show(true);
  EXPECT_TRUE(Sent(analytics.last("LoginUI"), {{"Bonus", 1}, {"Ctype", std::string("Gold")}}));
  panel->RewardButtonClick();
  EXPECT_EQ(profile->PlayerGold(), 100);
  seconds(2);
  EXPECT_FALSE(panel->node()->activeSelf());
  EXPECT_TRUE(Sent(analytics.last("Login_Bonus"), {{"Bonus", 1}, {"Ctype", std::string("Gold")}}));
}

}  // namespace
}  // namespace rb::test
