// Roles: the default role, selection events, the role screen's list, prize roles and the trial.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "profile/DateStamp.h"

namespace rb::test {
namespace {

class ProfileRolesTest : public ProfileTest {
 protected:
  ProfileRolesTest() {
    // The order is deliberately not by number, with "10" ahead of "2", so the listing tests prove
    // a numeric sort; sorting as text would put "10" and "11" before "2".
    useRoles({role("1", RoleUnlockType::None), role("10", RoleUnlockType::Gold),
              role("2", RoleUnlockType::Advertising, 1), role("3", RoleUnlockType::GameNumber, 1),
              role("4", RoleUnlockType::Reward), role("5", RoleUnlockType::Reward), role("6", RoleUnlockType::Monopoly),
              role("7", RoleUnlockType::PlayDice), role("8", RoleUnlockType::Login), role("9", RoleUnlockType::Lottery),
              role("11", RoleUnlockType::Advertising, 3)});
    // Copied after useRoles, since ApplyTuning takes the role list as well; an earlier copy would
    // put the old list back.
    ProfileTuning t = *profile;
    t.onTrialName = "11";
    t.onTrialTime = 30;
    profile->ApplyTuning(t);
  }
  std::vector<std::string> listed() {
    std::vector<std::string> names;
    for (const RoleAssets* r : profile->GetListedRoles()) names.push_back(r->Name);
    return names;
  }
};

TEST_F(ProfileRolesTest, FirstUseSelectsAndOwnsRoleOne) {
  // Nothing is selected yet, so the call itself selects role "1", owns it and counts its first
  // use, whatever name is passed.
  const RoleAssets* r = profile->GetSelectedRoleAssets("ignored");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Name, "1");
  EXPECT_EQ(store.getString("SetSelectedRole_id"), "1");
  EXPECT_EQ(store.getInt("RoleUnlock_1"), 1);
  EXPECT_EQ(store.getInt("UseSkinNumber_1"), 1);

  store.setString("SetSelectedRole_id", "42");
  EXPECT_EQ(profile->GetSelectedRoleAssets(), nullptr) << "a name no longer among the roles";
}

TEST_F(ProfileRolesTest, SelectingSendsTheSkinEventsAndUseOnlyTheFirstTime) {
  // af_skin2 goes out on both selections, af_skinuse only on the first, and the use counter stays
  // at 1.
  profile->SetSelectedRole("2");
  profile->SetSelectedRole("2");
  EXPECT_EQ(services.calls, (std::vector<std::string>{"event af_skin2", "event af_skinuse", "event af_skin2"}));
  EXPECT_EQ(profile->GetUseSkinNumber("2"), 1);
}

TEST_F(ProfileRolesTest, RoleScreenListsByNumberAndOwnsTheFreeOnes) {
  // Locked: Gold and Advertising roles are listed; a play-unlocked role only past progress 4.
  EXPECT_EQ(listed(), (std::vector<std::string>{"1", "2", "10", "11"}));
  EXPECT_EQ(store.getInt("RoleUnlock_1"), 1) << "listing owns the free role";

  // Each call adds one to the progress of role "3". At 4 the role is offered after a result but
  // not listed; the fifth call lists it and ends the offer.
  for (int i = 0; i < 4; ++i) profile->SetRoleProgress("3");
  EXPECT_EQ(listed(), (std::vector<std::string>{"1", "2", "10", "11"})) << "progress 4 is not enough";
  EXPECT_EQ(profile->GetGameNumberRoleInfo()->Name, "3") << "offered after the next result";
  profile->SetRoleProgress("3");
  EXPECT_EQ(listed(), (std::vector<std::string>{"1", "2", "3", "10", "11"}));
  EXPECT_EQ(profile->GetGameNumberRoleInfo(), nullptr);

  // Owned roles are always listed.
  profile->SetRoleUnlock("9", 1);
  EXPECT_EQ(listed(), (std::vector<std::string>{"1", "2", "3", "9", "10", "11"}));
}

TEST_F(ProfileRolesTest, BoardRolesAreListedAfterTheirBoards) {
  // The clock stands at 5 March 2026, so 14 days back is 19 February and still too recent; 18
  // February is the first day that lists role "6".
  profile->SetSieveNumberTime(stamp::Day(clock.now().addDays(-14)));
  EXPECT_EQ(listed().size(), 4u) << "14 days is not more than 14";
  profile->SetSieveNumberTime(stamp::Day(clock.now().addDays(-15)));
  EXPECT_EQ(listed(), (std::vector<std::string>{"1", "2", "6", "10", "11"}));

  // With this stamp back at -1, role "6" is listed on the strength of the dice count and dice
  // stamp instead. Role "7" also needs that dice stamp to be more than 14 days old.
  profile->SetSieveNumberTime("-1");
  profile->SetMonopolyPlayDiceNumber(1);
  profile->SetSievePlayDiceNumberTime(stamp::Day(clock.now().addDays(-3)));
  EXPECT_EQ(listed(), (std::vector<std::string>{"1", "2", "6", "10", "11"}));
  profile->SetSievePlayDiceNumberTime(stamp::Day(clock.now().addDays(-15)));
  EXPECT_EQ(listed(), (std::vector<std::string>{"1", "2", "6", "7", "10", "11"}));
}

TEST_F(ProfileRolesTest, RewardAndRandomRolePicks) {
  EXPECT_EQ(profile->GetRewardRoleInfo("5")->Name, "5");
  // "1" is no reward role, so the pick falls on one of the locked reward roles. Once both are
  // owned the result is null, even for a name that matches.
  const std::string other = profile->GetRewardRoleInfo("1")->Name;
  EXPECT_TRUE(other == "4" || other == "5");
  profile->SetRoleUnlock("4", 1);
  profile->SetRoleUnlock("5", 1);
  EXPECT_EQ(profile->GetRewardRoleInfo("5"), nullptr);

  // Candidates: locked roles needing at most one video, advertised or played to progress 5.
  auto [r, found] = profile->GetRandomNotUnlockedRole();
  ASSERT_TRUE(found);
  EXPECT_EQ(r->Name, "2");
  profile->SetRoleUnlock("2", 1);
  EXPECT_FALSE(profile->GetRandomNotUnlockedRole().second) << "role 11 needs 3 videos, role 3 has no progress";
  for (int i = 0; i < 5; ++i) profile->SetRoleProgress("3");
  EXPECT_EQ(profile->GetRandomNotUnlockedRole().first->Name, "3");
}

TEST_F(ProfileRolesTest, TrialEndsAfterSixtyFiveMinutesOfAThirtyMinuteTrial) {
  profile->SetSelectedRole("2");
  // Exactly one song with a score is the state in which the trial is offered.
  store.setInt("MaxScore_OnlySong", 1);
  useSongs({song(1, "OnlySong")});
  ASSERT_TRUE(profile->CanOfferRoleTrial());
  services.calls.clear();

  // Starting sets the trial state to 1, remembers the selected "2" as the role to return to,
  // stamps the start to the second and selects "11" without owning it.
  profile->StartRoleTrial();
  EXPECT_EQ(profile->NewRoleOnTrialData(), 1);
  EXPECT_EQ(profile->GetSelectedRole(), "11");
  EXPECT_EQ(profile->NextTrialRole(), "2");
  EXPECT_EQ(profile->NewRoleOnTrialTimeData(), "2026_3_5_12_0_0");
  EXPECT_EQ(profile->GetRoleUnlock("11"), 0) << "a trial role is not owned";
  EXPECT_DOUBLE_EQ(profile->RoleTrialRemainingSeconds(), 1800);
  EXPECT_FALSE(profile->CanOfferRoleTrial());

  clock.advanceSeconds(29 * 60 + 59);
  EXPECT_FALSE(profile->CheckRoleTrialEnd());
  EXPECT_DOUBLE_EQ(profile->RoleTrialRemainingSeconds(), 1);

  // Reopened 65 minutes after the start: the whole hour counts.
  clock.set(LocalDateTime{2026, 3, 5, 13, 5, 0, 0});
  // 30 minus 65 minutes is -35. Counting only the minutes past the hour would see 5 used and leave
  // 25, and the trial would run on.
  EXPECT_DOUBLE_EQ(profile->RoleTrialRemainingSeconds(), -35 * 60);
  services.calls.clear();
  EXPECT_TRUE(profile->CheckRoleTrialEnd());
  EXPECT_EQ(profile->GetSelectedRole(), "2");
  EXPECT_EQ(profile->NewRoleOnTrialData(), 2);
  // Role "2" was used before the trial, so its return sends af_skin2 without af_skinuse.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"event af_skin2", "RefreshRole", "Track_Skin_End"}));

  profile->StartRoleTrial();
  EXPECT_EQ(profile->NewRoleOnTrialData(), 2) << "a trial runs once";
  EXPECT_FALSE(profile->CheckRoleTrialEnd());
}

TEST_F(ProfileRolesTest, TrialAcrossMidnightCountsDaysToo) {
  clock.set(LocalDateTime{2026, 12, 31, 23, 50, 0, 0});
  profile->SetSelectedRole("1");
  profile->StartRoleTrial();
  clock.set(LocalDateTime{2027, 1, 1, 0, 15, 0, 0});
  // From 23:50 to 00:15 is 25 minutes, which leaves 5 of the 30 although day, month and year have
  // all changed.
  EXPECT_DOUBLE_EQ(profile->RoleTrialRemainingSeconds(), 5 * 60);
}

TEST_F(ProfileRolesTest, PrizeRolesDuringARunningTrial) {
  profile->SetSelectedRole("1");
  profile->StartRoleTrial();
  services.calls.clear();

  // The card reward keeps the trial role selected; the role is owned all the same.
  EXPECT_FALSE(profile->GrantRolePrize("4", "Ticket", true));
  EXPECT_EQ(profile->GetRoleUnlock("4"), 1);
  EXPECT_EQ(profile->GetSelectedRole(), "11");

  // The login reward selects at once; the trial still ends on its timer and restores "1".
  EXPECT_TRUE(profile->GrantRolePrize("8", "Loginfree", false));
  EXPECT_EQ(profile->GetSelectedRole(), "8");
  clock.advanceSeconds(31 * 60);
  EXPECT_TRUE(profile->CheckRoleTrialEnd());
  EXPECT_EQ(profile->GetSelectedRole(), "1");
  // The ticket prize gives only the first line, as it selects nothing. The login prize gives the
  // next five, and the end of the trial the last three, without af_skinuse because role "1" was
  // used already.
  EXPECT_EQ(services.calls,
            (std::vector<std::string>{"Track_Skin_Get 4 Ticket", "Track_Skin_Get 8 Loginfree", "event af_skin8",
                                      "event af_skinuse", "Track_Skin_Use 8 Loginfree Normal", "RefreshRole",
                                      "event af_skin1", "RefreshRole", "Track_Skin_End"}));
}

TEST_F(ProfileRolesTest, TrialButtonReselectsTheTrialRole) {
  profile->SetSelectedRole("1");
  profile->StartRoleTrial();
  profile->SetSelectedRole("2");
  // Reselecting also replaces the role to return to: "2", chosen during the trial, takes the place
  // of "1".
  profile->ReselectTrialRole();
  EXPECT_EQ(profile->GetSelectedRole(), "11");
  EXPECT_EQ(profile->NextTrialRole(), "2");
}

TEST_F(ProfileRolesTest, TrialWithAVanishedReturnRoleStillEnds) {
  profile->SetSelectedRole("1");
  profile->StartRoleTrial();
  // No role is called "99", so there is nothing to go back to. The trial role stays selected, but
  // the state still moves to 2, so the trial cannot be started again.
  profile->SetNextTrialRole("99");
  profile->EndRoleTrial();
  EXPECT_EQ(profile->GetSelectedRole(), "11");
  EXPECT_EQ(profile->NewRoleOnTrialData(), 2);
}

}  // namespace
}  // namespace rb::test
