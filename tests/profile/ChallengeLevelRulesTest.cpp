// The daily challenge's rules over the profile: the star steps and their gold paid at most once
// a day (a better run later pays only its new steps), the day's song renewed on the local
// calendar (across a year's end, never by a clock set back), and the payment a result earned
// surviving a program stopped before the collect, paid once at the next start.
#include <gtest/gtest.h>

#include <algorithm>

#include "ProfileTestSupport.h"
#include "profile/ChallengeLevelRules.h"

namespace rb::test {
namespace {

class ChallengeRulesTest : public ProfileTest {
 protected:
  ChallengeRulesTest() {
    std::vector<datatable_level> rows;
    for (int id = 1; id <= 4; ++id) {
      datatable_level r;
      r.id = id;
      r.group = 1;
      r.musicPath = "hard_" + std::to_string(id);
      r.musicName = "Hard " + std::to_string(id);
      r.difficultyType = 1;
      rows.push_back(r);
    }
    useSongs(rows);
    ProfileTuning t = *profile;
    t.challengeLevelDatas = {
        {1, LandRweardType::Diamond, 100}, {2, LandRweardType::Diamond, 200}, {3, LandRweardType::Diamond, 400}};
    profile->ApplyTuning(t);
  }
  // The program started again over the same store.
  void restart() {
    profile = std::make_unique<GameCacheData>(store);
    profile->Awake();
    ProfileTuning t = *profile;
    t.challengeLevelDatas = {
        {1, LandRweardType::Diamond, 100}, {2, LandRweardType::Diamond, 200}, {3, LandRweardType::Diamond, 400}};
    profile->ApplyTuning(t);
    profile->InitData();
  }
  int gold() const { return profile->PlayerGold(); }
  // A result of `stars` stars shown and collected `multiple` times; the gold it paid.
  int playAndCollect(int stars, int multiple = 1) {
    const int before = gold();
    challenge::TodaySong(*profile);
    challenge::OpenPayment(*profile, stars);
    challenge::Collect(*profile, multiple);
    return gold() - before;
  }
};

TEST_F(ChallengeRulesTest, StepsAndBarFollowTheStars) {
  struct Case {
    int stars, step;
    float fill;
  };
  for (const Case& c : {Case{0, 0, 0.f},
                        {2, 0, 0.f},
                        {3, 1, 0.f},
                        {4, 1, 0.25f},
                        {5, 1, 0.25f},
                        {6, 2, 0.5f},
                        {7, 2, 0.75f},
                        {8, 2, 0.75f},
                        {9, 3, 1.f},
                        {12, 3, 1.f}}) {
    SCOPED_TRACE(c.stars);
    EXPECT_EQ(challenge::StepReached(c.stars), c.step);
    EXPECT_EQ(challenge::MarksLit(c.stars), c.step);
    EXPECT_FLOAT_EQ(challenge::BarFill(c.stars), c.fill);
  }
  // While the result bar runs: mark 1 below 0.4, mark 2 from 0.4, mark 3 from 0.9.
  EXPECT_EQ(challenge::MarksAtFill(0.f), 1);
  EXPECT_EQ(challenge::MarksAtFill(0.39f), 1);
  EXPECT_EQ(challenge::MarksAtFill(0.4f), 2);
  EXPECT_EQ(challenge::MarksAtFill(0.89f), 2);
  EXPECT_EQ(challenge::MarksAtFill(0.9f), 3);
}

TEST_F(ChallengeRulesTest, EachStepPaysOnceADayAndABetterRunOnlyItsNewSteps) {
  EXPECT_EQ(playAndCollect(2), 0) << "below 3 stars nothing";
  EXPECT_EQ(playAndCollect(4), 100) << "4 stars: step 1";
  EXPECT_EQ(playAndCollect(7), 200) << "then 7: step 2 only";
  EXPECT_EQ(playAndCollect(8), 0) << "no new step";
  EXPECT_EQ(playAndCollect(9, 2), 800) << "step 3, doubled";
  EXPECT_EQ(profile->ChallengeLevelRewardNumber(), 3);
  EXPECT_EQ(playAndCollect(9), 0);

  // The clock set back a day renews nothing and pays nothing.
  clock.set({2026, 3, 4, 12, 0, 0, 0});
  EXPECT_EQ(playAndCollect(9), 0);
  // The next calendar day starts the steps again, all three at once for a first run of 9.
  clock.set({2026, 3, 6, 8, 0, 0, 0});
  EXPECT_EQ(playAndCollect(9), 700);
}

TEST_F(ChallengeRulesTest, CollectPaysOnceAndOnlyWhatWasOpened) {
  challenge::TodaySong(*profile);
  EXPECT_EQ(challenge::OpenPayment(*profile, 6), 300);
  EXPECT_EQ(challenge::PendingGold(*profile), 300);
  EXPECT_EQ(challenge::Collect(*profile, 2), 600);
  EXPECT_EQ(challenge::Collect(*profile, 1), std::nullopt) << "a second press pays nothing";
  EXPECT_EQ(gold(), 600);
  const int reports = static_cast<int>(std::count_if(services.calls.begin(), services.calls.end(),
                                                     [](const std::string& c) { return c == "Track Coins_Get"; }));
  EXPECT_EQ(reports, 1);
}

TEST_F(ChallengeRulesTest, AResultLeftUncollectedIsPaidOnceAtTheNextStart) {
  challenge::TodaySong(*profile);
  EXPECT_EQ(challenge::OpenPayment(*profile, 7), 300);
  restart();  // quit on the result view
  EXPECT_EQ(gold(), 300);
  EXPECT_EQ(profile->ChallengeLevelRewardNumber(), 2);
  restart();
  EXPECT_EQ(gold(), 300) << "paid once";
  EXPECT_EQ(playAndCollect(7), 0) << "its steps stay paid for the day";
}

// A stop between two writes of one payment: the record names the steps and, once the payment
// started, the balance before it, so the next start knows whether the gold went in.
TEST_F(ChallengeRulesTest, APaymentStoppedHalfWayIsNeitherLostNorPaidTwice) {
  struct Case {
    const char* record;
    int gold, rewardNumber;
  };
  profile->PlayerGoldUpdate(IncreaseOrDecrease::Increase, 50);
  for (const Case& c : {
           Case{"300|2|0|1|0", 350, 2},   // owed, the steps not yet marked: paid plainly, marked
           Case{"300|2|1|2|50", 650, 2},  // stopped in the doubled payment before the gold: paid doubled
           Case{"300|2|1|2|10", 50, 2},   // the gold went in (the balance moved): only cleared
           Case{"garbage", 50, 0},        // unreadable: dropped, with a warning
       }) {
    SCOPED_TRACE(c.record);
    profile->SetChallengeLevelRewardNumber(0);
    store.setInt("PlayerGold", 50);
    store.setString("ChallengeLevelPending_", c.record);
    restart();
    EXPECT_EQ(gold(), c.gold);
    EXPECT_EQ(profile->ChallengeLevelRewardNumber(), c.rewardNumber);
    EXPECT_FALSE(store.hasKey("ChallengeLevelPending_"));
  }
}

TEST_F(ChallengeRulesTest, TheDaysSongIsRenewedOnTheLocalCalendarAcrossTheYearsEnd) {
  clock.set({2026, 12, 31, 23, 50, 0, 0});
  const datatable_level* first = challenge::TodaySong(*profile);
  ASSERT_TRUE(first);
  EXPECT_EQ(profile->CurrentChallengeLevel(), first->musicPath);
  EXPECT_EQ(profile->ChallengeLevelTimeUpdate(), "2026_12_31");
  profile->SetChallengeLevelMusicStar(9);
  profile->SetChallengeLevelAdPlayNumber(1);
  profile->SetMusicUnlock(first->musicPath, 1);  // played: owned from then on
  EXPECT_EQ(challenge::TodaySong(*profile)->musicPath, first->musicPath) << "same day, same song";

  clock.set({2027, 1, 1, 0, 5, 0, 0});
  const datatable_level* next = challenge::TodaySong(*profile);
  ASSERT_TRUE(next);
  EXPECT_NE(next->musicPath, first->musicPath) << "a song not owned yet";
  EXPECT_EQ(profile->ChallengeLevelTimeUpdate(), "2027_1_1");
  EXPECT_EQ(profile->ChallengeLevelMusicStar(), 0);
  EXPECT_EQ(profile->ChallengeLevelAdPlayNumber(), 0) << "the video start is due again";

  // Back to the old year: the new day's song stays.
  clock.set({2026, 12, 31, 23, 55, 0, 0});
  EXPECT_EQ(challenge::TodaySong(*profile)->musicPath, next->musicPath);
  EXPECT_EQ(profile->ChallengeLevelTimeUpdate(), "2027_1_1");

  // A stored song the table lost is replaced the same day.
  profile->SetCurrentChallengeLevel("gone");
  const datatable_level* replaced = challenge::TodaySong(*profile);
  ASSERT_TRUE(replaced);
  EXPECT_NE(replaced->musicPath, "gone");
}

}  // namespace
}  // namespace rb::test
