// The role trial: offered once the first song is completed (by the push offer's decision and the
// board game's closing, not by the home screen itself), started by closing the offer, counted
// down on the home screen, and ended with the role of before back in use, also when the game is
// opened again long after.
#include "CollectionFixture.h"
#include "profile/DateStamp.h"

namespace rb::test {
namespace {

using RoleTrialTest = CollectionFixture;

TEST_F(RoleTrialTest, TheOfferShowsTheTrialRoleAndTheHomeScreenNeverOpensItByItself) {
  scoreSongs(1);
  home()->Init(songA(), false);
  frames(2);
  EXPECT_FALSE(trial()->IsOpen()) << "the push offer's decision offers it, not the home screen";
  ASSERT_TRUE(profile->CanOfferRoleTrial());
  trial()->Init();
  ASSERT_TRUE(trial()->IsOpen());
  EXPECT_EQ(trial()->timeText->text, "Free for 30 minutes");
  EXPECT_EQ(trial()->roleNameText->text, "Role 12");
  scoreSongs(2);
  EXPECT_FALSE(profile->CanOfferRoleTrial()) << "two songs completed: the offer's moment has passed";
}

TEST_F(RoleTrialTest, ClosingTheOfferLendsTheRoleAndTheEndGivesTheOldOneBack) {
  profile->SetSelectedRole("10");
  profile->SetRoleUnlock("10", 1);
  scoreSongs(1);
  home()->Init(songA(), false);
  frames(2);
  trial()->Init();  // as the push offer's decision opens it
  ASSERT_TRUE(trial()->IsOpen());
  pressKey(Key::Escape);
  EXPECT_FALSE(trial()->IsOpen());
  EXPECT_EQ(profile->NewRoleOnTrialData(), 1);
  EXPECT_EQ(profile->GetSelectedRole(), "12");
  EXPECT_EQ(profile->GetRoleUnlock("12"), 0) << "lent, not given";
  EXPECT_EQ(profile->NextTrialRole(), "10");
  EXPECT_EQ(profile->NewRoleOnTrialTimeData(), stamp::DayAndTime(clock.now()));
  EXPECT_TRUE(shown(home()->goTrialRole));
  EXPECT_FALSE(shown(home()->shopButton)) << "the trial button stands in for the roles button";
  EXPECT_EQ(home()->goTrialRoleText->text, "00:30:00");

  // The roles screen marks the trial role with the trial button and its countdown.
  home()->goTrialRoleButton->onClick();
  frames(1);
  ASSERT_TRUE(roles()->IsOpen());
  EXPECT_EQ(roles()->roleAssets.Name, "12");
  EXPECT_TRUE(shown(roles()->goTrial));
  seconds(1.1f);
  EXPECT_EQ(roles()->goTrialText->text, home()->goTrialRoleText->text);
  EXPECT_EQ(roles()->goTrialText->text, "00:29:59");
  roles()->CloseButton();

  // The game opened again 65 minutes after the start: the trial is over, the role of before is
  // back in use and the roles button is back.
  clock.set({2026, 3, 5, 13, 5, 0, 0});
  home()->Init(songA(), false);
  frames(2);
  EXPECT_EQ(profile->NewRoleOnTrialData(), 2);
  EXPECT_EQ(profile->GetSelectedRole(), "10");
  EXPECT_FALSE(shown(home()->goTrialRole));
  EXPECT_TRUE(shown(home()->shopButton));
  EXPECT_NE(analytics.last("Skin_End"), nullptr);
  home()->Init(songA(), false);
  frames(2);
  EXPECT_FALSE(trial()->IsOpen()) << "a trial runs once per installation";
}

TEST_F(RoleTrialTest, UsingAnotherRoleMidTrialAndTheTrialButtonBringsTheTrialRoleBack) {
  profile->SetRoleUnlock("10", 1);
  scoreSongs(1);
  home()->Init(songA(), false);
  frames(2);
  trial()->Init();
  trial()->CloseButtonClick();
  ASSERT_EQ(profile->GetSelectedRole(), "12");

  openRolesAt("10");
  roles()->useButton->onClick();
  EXPECT_EQ(profile->GetSelectedRole(), "10");
  openRolesAt("12");
  EXPECT_TRUE(shown(roles()->goTrial)) << "the trial role, not selected, still shows the trial button";
  roles()->goTrial->onClick();
  EXPECT_EQ(profile->GetSelectedRole(), "12");
  EXPECT_EQ(profile->NextTrialRole(), "10") << "the trial's end returns to the role used meanwhile";

  // The countdown's end while the screen is open turns the trial button into the role's own.
  home()->SetUpdateRoleTrialTime(1);
  seconds(1.1f);
  EXPECT_EQ(profile->NewRoleOnTrialData(), 2);
  EXPECT_EQ(profile->GetSelectedRole(), "10");
  EXPECT_FALSE(shown(roles()->goTrial));
  EXPECT_TRUE(shown(roles()->adUnlockButton)) << "role 12 is a video role again";
}

}  // namespace
}  // namespace rb::test
