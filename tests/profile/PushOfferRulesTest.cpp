// The push offer's rules: the decision of a home screen (five a day, one per level, the role
// trial, the rate-us request), the candidates and the draw by weight, and the offer earned by
// a video and paid exactly once, even across a stop of the program.
#include <gtest/gtest.h>

#include <algorithm>

#include "ProfileTestSupport.h"
#include "profile/PushOfferRules.h"

namespace rb::test {
namespace {

using pushoffer::Decision;

class PushOfferRulesTest : public ProfileTest {
 protected:
  PushOfferRulesTest() {
    useSongs({song(1, "s1"), song(2, "s2"), song(3, "s3")});
    useRoles({role("1", RoleUnlockType::None), role("4", RoleUnlockType::Advertising),
              role("7", RoleUnlockType::Advertising)});
    ProfileTuning t = *profile;
    t.onTrialName = "7";
    t.pushDatas = {entry(LandRweardType::Diamond, 500, 50), entry(LandRweardType::Role, 0, 30),
                   entry(LandRweardType::Music, 0, 20), entry(LandRweardType::Free, 0, 90)};
    profile->ApplyTuning(t);
    // Past the role trial's moment: two songs with a score.
    profile->SetMaxScore("s1", 10);
    profile->SetMaxScore("s2", 10);
  }
  static PushDatas entry(LandRweardType type, int gold, int weight) {
    return PushDatas{.landRweardType = type, .goldNumber = gold, .probability = weight};
  }
  // A qualifying home screen at player level `level`; an offer counts as shown.
  Decision home(int level, bool firstLoad = true) {
    profile->SetPlayLevelNumber(level);
    const Decision d = pushoffer::Decide(*profile, firstLoad);
    if (d == Decision::Offer) profile->SetPushNumber(profile->PushNumber() + 1);
    return d;
  }
  int gold() const { return profile->PlayerGold(); }
};

// Six home screens at six levels on one day: five offers; the next day (here across the turn
// of the year) the count starts again. A clock set back a day gives no sixth.
TEST_F(PushOfferRulesTest, FiveOffersADayAtMostAcrossTheYearAndAClockSetBack) {
  profile->SetRateUsNumber(1);
  clock.set({2026, 12, 31, 9, 0, 0, 0});
  for (int level = 4; level <= 8; ++level) EXPECT_EQ(home(level), Decision::Offer) << level;
  EXPECT_EQ(home(9), Decision::None) << "the sixth of the day";
  EXPECT_EQ(profile->PushNumber(), 5);

  clock.set({2026, 12, 30, 9, 0, 0, 0});
  EXPECT_EQ(home(10), Decision::None) << "the clock set back a day";

  clock.set({2027, 1, 1, 0, 5, 0, 0});
  EXPECT_EQ(home(11), Decision::Offer);
  EXPECT_EQ(profile->PushNumber(), 1);
  EXPECT_EQ(profile->PushNumberTime(), "2027_1_1");
}

TEST_F(PushOfferRulesTest, OneOfferPerLevelAndNoneWithoutTheFirstLoadOrAtLevelZero) {
  profile->SetRateUsNumber(1);
  EXPECT_EQ(home(0), Decision::None);
  EXPECT_EQ(home(5, /*firstLoad=*/false), Decision::None);
  EXPECT_EQ(profile->PushUIDataNumber(), 0) << "a refused home screen marks no level";
  const int alternation = profile->pushChallengeLevelNumber;
  EXPECT_EQ(home(5), Decision::Offer);
  EXPECT_EQ(profile->pushChallengeLevelNumber, alternation + 1);
  EXPECT_EQ(home(5), Decision::None) << "the same level again";
  EXPECT_EQ(home(6), Decision::Offer);
}

// Level 3 opens the rate-us request once per installation, in place of an offer and even
// after the day's five; the role trial comes before everything while offers are left.
TEST_F(PushOfferRulesTest, RateUsAtLevelThreeOnceAndTheRoleTrialFirst) {
  EXPECT_EQ(home(3), Decision::RateUs);
  EXPECT_EQ(profile->RateUsNumber(), 1);
  EXPECT_EQ(home(3), Decision::Offer) << "shown once: now the level's offer";

  profile->SetRateUsNumber(0);
  profile->SetPushNumber(5);
  profile->SetPushNumberTime(profile->TodayStamp());
  EXPECT_EQ(home(3), Decision::RateUs) << "after the day's five";
  EXPECT_EQ(home(3), Decision::None);
}

TEST_F(PushOfferRulesTest, RoleTrialAfterTheFirstSongEvenAtLevelZero) {
  MemorySettingsStore fresh;
  GameCacheData p(fresh);
  ProfileTuning t = *profile;
  p.ApplyTuning(t);
  p.InitData();
  p.SetMaxScore("s1", 10);
  EXPECT_EQ(pushoffer::Decide(p, false), Decision::RoleTrial);
  p.SetNewRoleOnTrialData(1);
  EXPECT_EQ(pushoffer::Decide(p, false), Decision::None);
}

TEST_F(PushOfferRulesTest, CandidatesInListOrderAndRolesDropOutWhenAllAreOwned) {
  std::vector<pushoffer::Offer> c = pushoffer::Candidates(*profile);
  ASSERT_EQ(c.size(), 3u) << "gold, role, song; the free-draw entry is no push prize";
  EXPECT_EQ(c[0].type, LandRweardType::Diamond);
  EXPECT_EQ(c[0].gold, 500);
  EXPECT_EQ(c[1].type, LandRweardType::Role);
  EXPECT_TRUE(c[1].name == "4" || c[1].name == "7") << c[1].name;
  EXPECT_EQ(c[2].type, LandRweardType::Music);
  EXPECT_EQ(c[2].name.substr(0, 1), "s");

  profile->SetRoleUnlock("4", 1);
  profile->SetRoleUnlock("7", 1);
  for (const char* s : {"s1", "s2", "s3"}) profile->SetMusicUnlock(s, 1);
  c = pushoffer::Candidates(*profile);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].type, LandRweardType::Diamond);
}

// Each candidate wins in proportion to its tickets; one without tickets never does.
TEST_F(PushOfferRulesTest, DrawByWeight) {
  std::vector<pushoffer::Offer> c(3);
  c[0].weight = 60;
  c[1].weight = 0;
  c[2].weight = 20;
  Random random(11);
  int wins[3] = {};
  for (int i = 0; i < 8000; ++i) ++wins[pushoffer::DrawIndex(c, random)];
  EXPECT_EQ(wins[1], 0);
  EXPECT_NEAR(wins[0] / 8000.0, 0.75, 0.03);
  EXPECT_NEAR(wins[2] / 8000.0, 0.25, 0.03);
  EXPECT_EQ(pushoffer::DrawIndex({}, random), -1);
  c[0].weight = c[2].weight = 0;
  EXPECT_EQ(pushoffer::DrawIndex(c, random), -1);
}

// What a video earned is paid once: by the screen, or at the next start when the program
// stopped first; a second settlement pays nothing.
TEST_F(PushOfferRulesTest, EarnedOfferPaidOnceAtTheNextStart) {
  profile->PlayerGoldUpdate(IncreaseOrDecrease::Increase, 40);
  pushoffer::RecordEarned(*profile, {.type = LandRweardType::Diamond, .gold = 500});
  EXPECT_TRUE(pushoffer::HasEarned(*profile));
  services.calls.clear();

  // The next start: a new profile over the same store.
  GameCacheData next(ProfileTest::store);
  next.ApplyTuning(*profile);
  next.InitData();
  EXPECT_EQ(next.PlayerGold(), 540);
  EXPECT_FALSE(pushoffer::HasEarned(next));
  EXPECT_FALSE(pushoffer::SettleInterruptedOffer(next));
  EXPECT_EQ(next.PlayerGold(), 540);
  EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "Track Coins_Get"), services.calls.end());
}

// A stop between the gold going in and the record's clearing leaves the record naming the
// balance reached: the next start clears it without paying again. A stop before the gold went
// in pays it then.
TEST_F(PushOfferRulesTest, StopBetweenTheGoldAndTheClearingPaysNothingTwice) {
  struct Case {
    int balance;  // at the next start
    int expected;
  } cases[] = {{600, 600}, {100, 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balance);
    ProfileTest::store.setInt("PlayerGold", c.balance);
    ProfileTest::store.setString("PushPending_", "P|1|500|600|");
    EXPECT_TRUE(pushoffer::SettleInterruptedOffer(*profile));
    EXPECT_EQ(gold(), c.expected);
    EXPECT_FALSE(pushoffer::HasEarned(*profile));
  }
}

// A role is owned and selected, unless the running trial's role is the one in use; a song is
// unlocked; a prize the content lost, or a record that no longer reads, pays the list's first
// gold instead of nothing.
TEST_F(PushOfferRulesTest, RoleSongAndFallbackPayments) {
  profile->SetSelectedRole("1");
  pushoffer::RecordEarned(*profile, {.type = LandRweardType::Role, .name = "4"});
  std::optional<pushoffer::Paid> paid = pushoffer::PayEarned(*profile);
  ASSERT_TRUE(paid);
  EXPECT_TRUE(paid->selected);
  EXPECT_EQ(profile->GetRoleUnlock("4"), 1);
  EXPECT_EQ(profile->GetSelectedRole(), "4");
  EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "Track_Skin_Use 4 Package Normal"),
            services.calls.end());
  EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "RefreshRole"), services.calls.end());

  profile->StartRoleTrial();  // the trial role "7" is lent and selected
  pushoffer::RecordEarned(*profile, {.type = LandRweardType::Role, .name = "1"});
  paid = pushoffer::PayEarned(*profile);
  ASSERT_TRUE(paid);
  EXPECT_FALSE(paid->selected);
  EXPECT_EQ(profile->GetSelectedRole(), "7");

  pushoffer::RecordEarned(*profile, {.type = LandRweardType::Music, .name = "s3"});
  ASSERT_TRUE(pushoffer::PayEarned(*profile));
  EXPECT_EQ(profile->GetMusicUnlock("s3"), 1);
  EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "Unclock_Suc s3 AdPackage 1 old"),
            services.calls.end());

  for (const char* record : {"E|2|0|-1|gone", "E|3|0|-1|gone", "garbage"}) {
    SCOPED_TRACE(record);
    const int before = gold();
    ProfileTest::store.setString("PushPending_", record);
    paid = pushoffer::PayEarned(*profile);
    ASSERT_TRUE(paid);
    EXPECT_TRUE(paid->fallback);
    EXPECT_EQ(gold(), before + 500);
    EXPECT_FALSE(pushoffer::HasEarned(*profile));
  }
  EXPECT_FALSE(pushoffer::PayEarned(*profile)) << "nothing on record";
}

}  // namespace
}  // namespace rb::test
