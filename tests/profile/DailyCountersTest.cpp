// The day test and every daily reset built on it, and the board schedules.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "profile/DateStamp.h"

namespace rb::test {
namespace {

using ProfileDailyTest = ProfileTest;

// Stamps carry no padding, so their text order is not date order: "2024_11_25" sorts before
// "2024_3_5". They have to be parsed before two days are compared.
TEST(ProfileDateStamp, WrittenWithoutLeadingZerosAndReadBack) {
  EXPECT_EQ(stamp::Day({2024, 3, 5, 23, 59, 59, 0}), "2024_3_5");
  EXPECT_EQ(stamp::DayAndTime({2024, 11, 25, 7, 8, 9, 0}), "2024_11_25_7_8_9");
  EXPECT_EQ(stamp::ParseDay("2024_3_5"), (LocalDateTime{2024, 3, 5, 0, 0, 0, 0}));
  EXPECT_EQ(stamp::ParseDayAndTime("2024_11_25_7_8_9"), (LocalDateTime{2024, 11, 25, 7, 8, 9, 0}));
  // The quiet setting outlives this test unless it is switched back. The loop therefore uses
  // EXPECT, which carries on after a failure and still reaches the line that restores the log.
  log::setQuiet(true);
  // A full calendar check is expected, not only three numbers: 30 February is refused even in the
  // leap year 2024, and an empty middle field does not count as zero.
  for (const char* bad : {"-1", "", "2024_3", "2024_13_1", "2024_2_30", "a_b_c", "2024__5"})
    EXPECT_FALSE(stamp::ParseDay(bad).has_value()) << bad;
  log::setQuiet(false);
}

// The answer is true for a stamp never set and for a calendar day strictly after the stamped one.
// The time of day plays no part, and a stamp lying in the future gives false.
TEST(ProfileDateStamp, DayTest) {
  struct Case {
    const char* stamp;
    LocalDateTime now;
    bool older;
  };
  // The year has to be compared first, then the month, then the day. The 2025 row has the same
  // month and day as its stamp and still must not count as later.
  const Case cases[] = {
      {"-1", {2026, 3, 5, 12, 0, 0, 0}, true},
      {"2026_3_5", {2026, 3, 5, 0, 0, 0, 0}, false},
      {"2026_3_5", {2026, 3, 5, 23, 59, 59, 0}, false},
      {"2026_3_5", {2026, 3, 6, 0, 0, 0, 0}, true},
      {"2026_12_31", {2027, 1, 1, 0, 0, 1, 0}, true},  // the day of the month is smaller
      {"2026_12_31", {2026, 12, 31, 23, 0, 0, 0}, false},
      {"2026_3_5", {2026, 3, 4, 12, 0, 0, 0}, false},  // clock set backwards
      {"2026_3_5", {2025, 3, 5, 12, 0, 0, 0}, false},
      {"2024_2_28", {2024, 2, 29, 8, 0, 0, 0}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stamp::NeverOrOlderThanToday(c.stamp, c.now), c.older) << c.stamp << " at " << c.now.toString();
}

// GetPushNumberTime is more than a getter: it dates the counter on first use, and on a later day
// it sets the count to 0 and moves the stamp. PushNumberTime only reads that stamp.
TEST_F(ProfileDailyTest, PushCounterResetsOnTheFirstOfJanuary) {
  clock.set({2026, 12, 31, 22, 0, 0, 0});
  profile->GetPushNumberTime();
  EXPECT_EQ(profile->PushNumberTime(), "2026_12_31");
  profile->SetPushNumber(4);
  profile->GetPushNumberTime();
  EXPECT_EQ(profile->PushNumber(), 4) << "same day";

  clock.set({2027, 1, 1, 8, 0, 0, 0});
  profile->GetPushNumberTime();
  EXPECT_EQ(profile->PushNumber(), 0);
  EXPECT_EQ(profile->PushNumberTime(), "2027_1_1");
}

// The stamp stays at 10 June while the clock says 8 June. If it followed the clock back, 9 June
// would already pass as a new day and reset the counters again.
TEST_F(ProfileDailyTest, ClockSetBackwardsResetsNothingUntilTheStampedDayPasses) {
  clock.set({2026, 6, 10, 9, 0, 0, 0});
  profile->GetPushNumberTime();
  profile->SetPushNumber(3);
  // Asking uses up the answer: the first call of a day returns true and dates the key, so later
  // calls that day return false.
  ASSERT_TRUE(profile->GetLevelInDailyFirstTime());

  clock.set({2026, 6, 8, 9, 0, 0, 0});
  profile->GetPushNumberTime();
  EXPECT_EQ(profile->PushNumber(), 3);
  EXPECT_FALSE(profile->GetLevelInDailyFirstTime());
  EXPECT_EQ(profile->PushNumberTime(), "2026_6_10");

  clock.set({2026, 6, 11, 0, 0, 0, 0});
  profile->GetPushNumberTime();
  EXPECT_EQ(profile->PushNumber(), 0);
  EXPECT_TRUE(profile->GetLevelInDailyFirstTime());
}

// IsShowChallengeLevelButton only asks whether a renewal is due. GetChallengeLevelTimeUpdate
// carries it out, writes the new stamp and returns whether it renewed anything.
TEST_F(ProfileDailyTest, ChallengeRenewalResetsItsFourCountersOncePerDay) {
  EXPECT_TRUE(profile->IsShowChallengeLevelButton());
  profile->SetChallengeLevelNumber(5);
  // This count otherwise only rises, so the renewal cannot clear it by passing a lower number to
  // the setter, which would leave the 7 standing.
  profile->SetChallengeLevelMusicStar(7);
  profile->SetChallengeLevelRewardNumber(2);
  profile->SetChallengeLevelAdPlayNumber(1);
  EXPECT_TRUE(profile->GetChallengeLevelTimeUpdate());
  EXPECT_EQ(profile->ChallengeLevelNumber(), 0);
  EXPECT_EQ(profile->ChallengeLevelMusicStar(), 0);
  EXPECT_EQ(profile->ChallengeLevelRewardNumber(), 0);
  EXPECT_EQ(profile->ChallengeLevelAdPlayNumber(), 0);
  EXPECT_EQ(profile->ChallengeLevelTimeUpdate(), "2026_3_5");
  EXPECT_FALSE(profile->IsShowChallengeLevelButton());

  profile->SetChallengeLevelNumber(2);
  EXPECT_FALSE(profile->GetChallengeLevelTimeUpdate());
  EXPECT_EQ(profile->ChallengeLevelNumber(), 2);
  clock.advanceSeconds(86400);
  EXPECT_TRUE(profile->IsShowChallengeLevelButton());
  EXPECT_TRUE(profile->GetChallengeLevelTimeUpdate());
}

// A stamp of "-1" and an unreadable one part ways here: the first keeps the count and is merely
// dated, the second clears it. With 5 videos a day, a kept count of 2 leaves 3.
TEST_F(ProfileDailyTest, GoldOfferVideosAndLoginClaimsPerDay) {
  struct Case {
    const char* name;
    std::string stamp;
    int watched;
    int after;  // the count once the offer opened
  };
  const Case cases[] = {
      {"never dated: dated today, the count kept", "-1", 2, 2},
      {"never dated, all watched", "-1", 5, 5},
      {"dated today", profile->TodayStamp(), 5, 5},
      {"dated yesterday", "2026_3_4", 5, 0},
      {"a stamp that does not read as a date counts as old", "garbage", 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    profile->SetGoldAdUpDataTime(c.stamp);
    profile->SetGoldAdNumber(c.watched);
    profile->GoldAdNumberDailyReset();
    EXPECT_EQ(profile->GoldAdNumber(), c.after);
    EXPECT_EQ(profile->GoldAdNumberLeft(), 5 - c.after);
    // Whichever way the count went, the stamp ends as today, so opening the offer again the same
    // day does not clear it a second time.
    EXPECT_EQ(profile->GoldAdUpDataTime(), profile->TodayStamp());
  }

  EXPECT_TRUE(profile->IsLoginRewardClaimable());
  profile->SetLoginReward(profile->TodayStamp());
  EXPECT_FALSE(profile->IsLoginRewardClaimable());
  // Claiming the reward does not settle its automatic showing, which is answered separately and is
  // still due here.
  EXPECT_TRUE(profile->IsLoginRewardAutoShowDue());
  clock.advanceSeconds(86400);
  EXPECT_TRUE(profile->IsLoginRewardClaimable());
}

// The day number counts calendar days from the start stamp, with the start day as 0. Before a
// stamp exists there is no number, and so no free roll.
TEST_F(ProfileDailyTest, BoardRollsByDayNumber) {
  EXPECT_FALSE(profile->BoardDayNumber(BoardKind::Monopoly).has_value());
  EXPECT_FALSE(profile->IsBoardFreeRollAvailable(BoardKind::Monopoly));
  profile->SetSieveNumberTime(profile->TodayStamp());

  // Day 3: one free and one video roll, tracked by the day number.
  clock.advanceSeconds(3 * 86400);
  EXPECT_EQ(profile->BoardDayNumber(BoardKind::Monopoly), 3);
  EXPECT_TRUE(profile->IsBoardFreeRollAvailable(BoardKind::Monopoly));
  // A used roll stores the day number rather than a flag. On day 4 the stored 3 no longer matches,
  // so the roll is available again without any daily reset.
  profile->UseBoardFreeRoll(BoardKind::Monopoly);
  profile->UseBoardVideoRoll(BoardKind::Monopoly);
  EXPECT_EQ(profile->SieveNumberFreeDay(), 3);
  EXPECT_FALSE(profile->IsBoardFreeRollAvailable(BoardKind::Monopoly));
  EXPECT_FALSE(profile->IsBoardVideoRollAvailable(BoardKind::Monopoly));
  clock.advanceSeconds(86400);
  EXPECT_TRUE(profile->IsBoardFreeRollAvailable(BoardKind::Monopoly));

  // Day 9: no free roll, video rolls without limit.
  clock.advanceSeconds(5 * 86400);
  EXPECT_EQ(profile->BoardDayNumber(BoardKind::Monopoly), 9);
  EXPECT_FALSE(profile->IsBoardFreeRollAvailable(BoardKind::Monopoly));
  // On day 3 a single video roll closed the offer. Repeating it here shows that using one no
  // longer does.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(profile->IsBoardVideoRollAvailable(BoardKind::Monopoly));
    profile->UseBoardVideoRoll(BoardKind::Monopoly);
  }
  // The dice game keeps its own keys.
  EXPECT_FALSE(profile->BoardDayNumber(BoardKind::PlayDice).has_value());
  EXPECT_EQ(profile->SievePlayDiceNumberAdDay(), -1);
}

TEST_F(ProfileDailyTest, BoardEventWeeksAndTheSwitchToTheDiceGame) {
  ProfileTuning t = *profile;
  t.monopolyDatas.resize(10);
  profile->ApplyTuning(t);

  // The result 0 stands for the Monopoly board and 1 for the dice game. A board not started yet
  // but switched on keeps its place.
  EXPECT_EQ(profile->DecideMonopolyOrPlayDice(true), 0);
  clock.set({2026, 3, 5, 18, 30, 0, 0});
  profile->SetSieveNumberTime(profile->TodayStamp());
  // The 14 days of 1440 minutes run from midnight of the start day, not from the moment of
  // starting: at 18:30, 1110 of the 20160 minutes are gone and 19050 remain.
  EXPECT_EQ(profile->BoardMinutesLeft(BoardKind::Monopoly), 20160 - 18 * 60 - 30);

  clock.set({2026, 3, 18, 23, 0, 0, 0});  // day 13
  EXPECT_EQ(profile->DecideMonopolyOrPlayDice(true), 0);
  EXPECT_TRUE(profile->IsBoardButtonShown(BoardKind::Monopoly));
  // Day 14 is the overlap: no minutes are left and the choice moves to the dice game, yet the
  // Monopoly button stays for this one day.
  clock.set({2026, 3, 19, 0, 0, 0, 0});  // day 14
  EXPECT_TRUE(profile->IsBoardButtonShown(BoardKind::Monopoly));
  EXPECT_EQ(profile->BoardMinutesLeft(BoardKind::Monopoly), 0);
  EXPECT_EQ(profile->DecideMonopolyOrPlayDice(true), 1);
  clock.set({2026, 3, 20, 0, 0, 0, 0});  // day 15
  EXPECT_FALSE(profile->IsBoardButtonShown(BoardKind::Monopoly));

  // Once the dice game took over it stays.
  profile->SetSieveNumberTime(profile->TodayStamp());
  EXPECT_EQ(profile->DecideMonopolyOrPlayDice(true), 1);
}

TEST_F(ProfileDailyTest, DiceGameReplacesABoardThatIsFinishedOrSwitchedOff) {
  ProfileTuning t = *profile;
  t.monopolyDatas.resize(10);
  profile->ApplyTuning(t);
  EXPECT_EQ(profile->DecideMonopolyOrPlayDice(false), 1) << "never started and switched off";

  // The call above made the dice game permanent. Without clearing that choice, the next check
  // would get 1 whatever the board's progress.
  profile->SetMonopolyPlayDiceNumber(0);
  profile->SetSieveNumberTime(profile->TodayStamp());
  // Position 10 has reached the end of the 10 board rows set above, which finishes the board long
  // before its 14 days are over.
  profile->SetSieveNumber(10);
  EXPECT_EQ(profile->DecideMonopolyOrPlayDice(true), 1) << "finished on its first day";
}

}  // namespace
}  // namespace rb::test
