// The board's rules as the profile keeps them: what an opening offers by the event's day on
// the local calendar (across a month and a year boundary, and with the clock set back), the
// die's ranges, and a roll earned but not walked that is paid once, on the next start.
#include <gtest/gtest.h>

#include "BoardFixture.h"

namespace rb::test {
namespace {

// Checks the board rules straight through the profile and its store, without opening a panel.
// Tests that pay cells first install a board, since payment reads it; the profile then holds the
// position, the last day each roll was used and at most one pending roll. StartRoll writes that
// record, and either PayRoll or the next InitData turns it into gold, roles and a new position.
// Days are whole calendar days counted from the board's stamped day 0, so each test sets the clock
// or the stamp before asking for an offer.
class BoardRulesTest : public BoardFixture {};

TEST_F(BoardRulesTest, WhatAnOpeningOffersFollowsTheEventsDayOnTheLocalCalendar) {
  struct Case {
    const char* what;
    const char* start;  // day 0 stamp
    LocalDateTime now;
    // The day numbers on which the free and the video roll were last used, counted from day 0; -1
    // means not used. In the first week a number equal to or above today's counts as used, so a
    // stored 3 still blocks the roll on day 2 after the clock goes back.
    int freeDay, adDay;
    // Calendar days from the stamp to now, negative when the clock stands before day 0. From
    // 2026_2_26 to 4 March it is 2 + 4 = 6.
    int dur;
    // Free and video are not offered together: the video waits until the free roll is used. From
    // day 7 on only the video is offered, and the used days no longer matter.
    bool free, video, done, unlimited;
  };
  const Case cases[] = {
      {"day 0, nothing used", "2026_3_5", {2026, 3, 5, 9, 0, 0, 0}, -1, -1, 0, true, false, false, false},
      {"free used: the video is next", "2026_3_5", {2026, 3, 5, 23, 0, 0, 0}, 0, -1, 0, false, true, false, false},
      {"day 3, both used", "2026_3_2", {2026, 3, 5, 12, 0, 0, 0}, 3, 3, 3, false, false, true, false},
      {"day 4, the free roll is back", "2026_3_2", {2026, 3, 6, 0, 0, 1, 0}, 3, 3, 4, true, false, false, false},
      {"across a month: day 6", "2026_2_26", {2026, 3, 4, 8, 0, 0, 0}, 5, 5, 6, true, false, false, false},
      {"across a year: day 6", "2026_12_29", {2027, 1, 4, 23, 59, 0, 0}, 5, 5, 6, true, false, false, false},
      {"across a year: day 7 is the second week",
       "2026_12_29",
       {2027, 1, 5, 0, 0, 1, 0},
       6,
       6,
       7,
       false,
       true,
       false,
       true},
      {"day 8: video only, used or not", "2026_3_1", {2026, 3, 9, 12, 0, 0, 0}, 8, 8, 8, false, true, false, true},
      {"clock set back a day after both were used",
       "2026_3_2",
       {2026, 3, 4, 12, 0, 0, 0},
       3,
       3,
       2,
       false,
       false,
       true,
       false},
      {"clock set back: the free roll used on a later day",
       "2026_3_2",
       {2026, 3, 4, 12, 0, 0, 0},
       3,
       -1,
       2,
       false,
       true,
       false,
       false},
      {"clock set back before day 0", "2026_3_10", {2026, 3, 8, 12, 0, 0, 0}, -1, -1, -1, false, false, true, false},
      {"a free cell gave the roll back", "2026_3_2", {2026, 3, 5, 12, 0, 0, 0}, -1, 3, 3, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clock.set(c.now);
    profile->SetSieveNumberTime(c.start);
    profile->SetSieveNumberFreeDay(c.freeDay);
    profile->SetSieveNumberAdDay(c.adDay);
    const board::Offer o = board::Open(*profile, BoardKind::Monopoly);
    EXPECT_EQ(o.dur, c.dur);
    EXPECT_EQ(o.freeButton, c.free);
    EXPECT_EQ(o.videoButton, c.video);
    EXPECT_EQ(o.doneText, c.done);
    EXPECT_EQ(o.unlimited, c.unlimited);
  }
}

TEST_F(BoardRulesTest, TheFirstOpeningStampsDayZeroAndAFinishedBoardOffersNothing) {
  SetBoards(GoldBoard(5), GoldBoard(4));
  clock.set({2026, 12, 31, 23, 30, 0, 0});
  board::Offer o = board::Open(*profile, BoardKind::PlayDice);
  EXPECT_EQ(profile->SievePlayDiceNumberTime(), "2026_12_31");
  // "-1" is the stamp of a board that has not been opened.
  EXPECT_EQ(profile->SieveNumberTime(), "-1") << "the other board keeps its own day 0";
  EXPECT_TRUE(o.freeButton);
  clock.set({2027, 1, 1, 0, 30, 0, 0});
  EXPECT_EQ(board::Open(*profile, BoardKind::PlayDice).dur, 1) << "the next calendar day, an hour later";

  // The position counts cells walked, so on this board of 4 any value from 4 up is finished, not
  // just an exact landing.
  profile->SetSievePlayDiceNumber(6);  // rolled past the last cell: finished as well
  o = board::Open(*profile, BoardKind::PlayDice);
  EXPECT_TRUE(o.finished);
  EXPECT_FALSE(o.freeButton || o.videoButton);
  EXPECT_TRUE(o.doneText);
}

// `to` is exclusive, as in the fixture's draw: {3, 6} rolls 3 to 5 and {1, 7} rolls 1 to 6. With
// the flag set, the die stays at 1 to 3 at both positions tried.
TEST_F(BoardRulesTest, TheDiesRanges) {
  struct Case {
    bool free;
    int position, from, to;
  } const cases[] = {{false, 0, 3, 6}, {true, 0, 1, 4}, {true, 7, 1, 4}, {false, 7, 1, 7}};
  for (const Case& c : cases) {
    const board::DieRange r = board::Range(c.free, c.position);
    EXPECT_EQ(r.from, c.from) << c.free << " " << c.position;
    EXPECT_EQ(r.to, c.to) << c.free << " " << c.position;
  }
}

TEST_F(BoardRulesTest, AnEarnedRollIsPaidOnceOnTheNextStartAndUsesItsDay) {
  SetBoards({Gold(200), RoleCell("8"), FreeCell(), Gold(600), End(1000, "8")});
  StartedDaysAgo(2);
  profile->SetSieveNumber(0);
  // From position 0 a roll of 4 walks cells 0 to 3, so the end cell and its 1000 gold stay
  // unreached.
  ASSERT_TRUE(board::StartRoll(*profile, BoardKind::Monopoly, board::RollKind::Video, 0, 4));
  EXPECT_EQ(profile->SieveNumberAdDay(), 2) << "the day's video roll is used as the roll is written";
  EXPECT_FALSE(board::StartRoll(*profile, BoardKind::Monopoly, board::RollKind::Free, 0, 3))
      << "one roll waits at a time";
  EXPECT_EQ(profile->SieveNumberFreeDay(), -1) << "the refused roll used nothing";
  EXPECT_EQ(profile->PlayerGold(), 0) << "nothing paid before the walk";

  // The program quits; the next start builds the profile over the same store.
  profile.reset();
  // The store outlives the profile, so the pending roll has to be read back from it rather than
  // from memory.
  profile = std::make_unique<GameCacheData>(*store);
  profile->Awake();
  SetBoards({Gold(200), RoleCell("8"), FreeCell(), Gold(600), End(1000, "8")});  // InitData settles
  // 200 + 600 from the two gold cells walked; the role and free cells add no gold.
  EXPECT_EQ(profile->PlayerGold(), 800);
  EXPECT_EQ(profile->SieveNumber(), 4);
  EXPECT_EQ(profile->GetRoleUnlock("8"), 1);
  EXPECT_EQ(profile->SieveNumberFreeDay(), -1) << "the free cell passed gives the free roll back";
  // Settling removes the record, which is what keeps the next InitData from paying again.
  EXPECT_FALSE(board::ReadPendingRoll(*profile));

  profile->InitData();  // a second start pays nothing more
  EXPECT_EQ(profile->PlayerGold(), 800);
  EXPECT_EQ(profile->SieveNumber(), 4);
}

TEST_F(BoardRulesTest, ARollPastTheEndPaysTheCellsThereAreAndAnUnreadableRecordIsDropped) {
  SetBoards({Gold(10), Gold(20), End(1000, "8")});
  ASSERT_TRUE(board::StartRoll(*profile, BoardKind::Monopoly, board::RollKind::Unlimited, 1, 6));
  std::optional<board::Paid> paid = board::PayRoll(*profile);
  ASSERT_TRUE(paid);
  // Starting at position 1 skips the first cell's 10: the walk pays 20 + 1000 and stops where the
  // cells end, though the die showed 6.
  EXPECT_EQ(paid->gold, 1020);
  EXPECT_EQ(paid->roles, std::vector<std::string>{"8"});
  // The position is stored as 1 + 6 without being cut to the board's 3 cells, so finished checks
  // must accept larger values.
  EXPECT_EQ(profile->SieveNumber(), 7) << "stored beyond the board: finished";
  EXPECT_TRUE(board::IsFinished(*profile, BoardKind::Monopoly));
  EXPECT_EQ(profile->SieveNumberAdDay(), -1) << "a second-week roll uses no day";

  // In turn: a field missing, a first number of 2, a field that is not a number, a third number of
  // 9, and a negative second number. Each record must also be erased, or it would be met again at
  // every start.
  for (const char* bad : {"0|1", "2|0|3", "0|x|3", "0|1|9", "1|-1|2"}) {
    store->setString("BoardRollPending_", bad);
    EXPECT_FALSE(board::SettleInterruptedRoll(*profile)) << bad;
    EXPECT_EQ(store->getString("BoardRollPending_", ""), "") << bad;
  }
  EXPECT_EQ(profile->PlayerGold(), 1020);
}

}  // namespace
}  // namespace rb::test
