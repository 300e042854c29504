// The board screens: the layout of the cells, the die's faces, the token's walk with its
// payments and pop-ups, the day's free and video rolls, closing, and what tells the dice game
// from the board game.
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "ui/kit/Widgets.h"

namespace rb::test {
namespace {

class BoardUIPanelTest : public BoardFixture {};

TEST_F(BoardUIPanelTest, TheCellsClimbInRowsOfFiveWithTheBigCellsStepsWider) {
  // The expected points fix one rule: each cell rises 80 and shifts 145 sideways, or 185 when
  // either end of the step is big. From cell 5 at -270, 185 leads to cell 6 at -85 and another 185
  // to cell 7 at 100; two steps of 145 then reach 390 at cell 9.
  const std::vector<Vec2> at = BoardUIPanel::CellPositions(20);
  ASSERT_EQ(at.size(), 20u);
  // Cells 2 to 4 go left; from 5 rows of five go right, left, right; cells 6, 12 and 18 are
  // big, and the steps to them and from them are 185; the end cell rises 150 and keeps its x.
  const std::pair<int, Vec2> expected[] = {
      {1, {20, 70}},      {4, {-415, 310}},  {5, {-270, 390}},  {6, {-85, 470}},    {7, {100, 550}},
      {9, {390, 710}},    {10, {245, 790}},  {12, {-85, 950}},  {13, {-270, 1030}}, {14, {-415, 1110}},
      {15, {-270, 1190}}, {18, {205, 1430}}, {19, {390, 1510}}, {20, {390, 1660}}};
  for (const auto& [cell, pos] : expected) {
    EXPECT_FLOAT_EQ(at[static_cast<size_t>(cell - 1)].x, pos.x) << "cell " << cell;
    EXPECT_FLOAT_EQ(at[static_cast<size_t>(cell - 1)].y, pos.y) << "cell " << cell;
  }
  // Cell 6 of a six-cell board is the end cell, not a big one: the step to it is not wider.
  EXPECT_FLOAT_EQ(BoardUIPanel::CellPositions(6)[5].x, -270);
  EXPECT_EQ(BoardUIPanel::CellPositions(0).size(), 0u);

  // The lists differ in length, 20 and 7, so a panel that built its cells from the other game's
  // list would fail the counts.
  SetBoards(GoldBoard(20), GoldBoard(7));
  monopoly()->Show();
  dice()->Show();
  ASSERT_EQ(monopoly()->items.size(), 20u);
  ASSERT_EQ(dice()->items.size(), 7u);
  for (BoardItem* item : monopoly()->items) {
    const bool end = item->number == 20;
    EXPECT_EQ(dynamic_cast<EndMonopolyItem*>(item) != nullptr, end) << item->number;
    EXPECT_EQ(dynamic_cast<MonopolyItem*>(item) != nullptr, !end) << item->number;
    EXPECT_EQ(item->isBig, item->number % 6 == 0 && !end);
    const Vec2 pos = item->node()->rectTransform()->anchoredPosition;
    EXPECT_FLOAT_EQ(pos.x, at[static_cast<size_t>(item->number - 1)].x);
    EXPECT_FLOAT_EQ(pos.y, at[static_cast<size_t>(item->number - 1)].y);
  }
  EXPECT_TRUE(dynamic_cast<EndPlayDiceItem*>(dice()->items.back()));
  EXPECT_TRUE(dynamic_cast<PlayDiceItem*>(dice()->items.front()));
  EXPECT_EQ(monopoly()->items[0]->amountText->text, "X10");
  // A second opening keeps the cells built.
  monopoly()->CloseButtonClick();
  monopoly()->Show();
  EXPECT_EQ(monopoly()->items.size(), 20u);
}

TEST_F(BoardUIPanelTest, TheFirstRollFromTheStartShowsThreeToFiveAndTheDieLandsOnIt) {
  SetBoards(GoldBoard(20));
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    // The start cell and the free day are both put back on each pass, so the roll is again the
    // first from the start and the free button has one to give. Otherwise a later pass would begin
    // on the cell reached before, where the range of 3 to 5 need not hold.
    profile->SetSieveNumber(0);
    profile->SetSieveNumberFreeDay(-1);
    MonopolyUIPanel* board = monopoly();
    board->Show();
    // Seeded after Show and directly before the click, so draws made while opening cannot shift
    // the sequence that the roll reads.
    Random::global().seed(seed);
    board->FreeButtonClick();
    ticks64(4);
    EXPECT_TRUE(board->dice->isRolling()) << "the die tumbles first";
    Settle(board);
    EXPECT_GE(board->random, 3);
    EXPECT_LE(board->random, 5);
    EXPECT_EQ(profile->SieveNumber(), board->random);
    EXPECT_EQ(board->dice->valueText->text, std::to_string(board->random));
    board->CloseButtonClick();
  }
}

TEST_F(BoardUIPanelTest, AFourFromCellTenPaysAtOnceAndPausesAtTheBigGoldAndTheRole) {
  // Cells 11 to 16 follow the ten gold ones: plain, 200, 600, role 8, 10 and the end. A four from
  // cell 10 crosses 11 to 14 and earns 200 + 600 = 800; the role on 14 adds no gold.
  std::vector<MonopolyDatas> cells(10, Gold(10));
  for (MonopolyDatas c : {Plain(), Gold(200), Gold(600), RoleCell("8"), Gold(10), End(1000, "8")}) cells.push_back(c);
  SetBoards(cells);
  StartedDaysAgo(8);  // the second week
  profile->SetSieveNumber(10);
  setDebug(true);
  MonopolyUIPanel* board = monopoly();
  board->Show();
  EXPECT_FALSE(Shown(board->freeButton));
  ASSERT_TRUE(Shown(board->adButton));
  ASSERT_TRUE(analytics.last("Ads_Show")) << "the video roll's placement reported as shown";
  EXPECT_EQ(*analytics.last("Ads_Show")->props.find("AdsType"), AnalyticsValue(std::string("AdChrisDice")));
  VideoRoll(board, 4);
  // Little more than the die's tumble has been played, yet gold, cell number and role are already
  // saved. The walk that follows only displays them; paying on arrival as well would break the 800
  // expected again at its end.
  seconds(1.05f);
  EXPECT_EQ(profile->PlayerGold(), 800) << "credited when the roll starts";
  EXPECT_EQ(profile->SieveNumber(), 14);
  EXPECT_EQ(profile->GetRoleUnlock("8"), 1);
  const Record* coins = analytics.last("Coins_Get");
  ASSERT_TRUE(coins);
  EXPECT_EQ(*coins->props.find("CoinNum"), AnalyticsValue(800));
  EXPECT_EQ(*coins->props.find("CType"), AnalyticsValue(std::string("Chris")));
  EXPECT_EQ(analytics.events("ChrisDice_Roll").size(), 1u);

  // The first pop-up found is the 600 one, so the 200 on cell 12 was passed without a pause. The
  // token stands on 13 with 14 as its target, which leaves a surplusNumber of 1.
  Settle(board);
  ASSERT_TRUE(board->goGoldUI->activeSelf()) << "paused on the 600 cell";
  EXPECT_EQ(board->goldUIText->text, "Crystal x600");
  EXPECT_EQ(board->surplusNumber, 1);
  seconds(2);
  EXPECT_TRUE(board->goGoldUI->activeSelf()) << "the walk waits for the pop-up";
  // A roll counts as under way even while a pop-up holds the walk, so the close button must do
  // nothing until isSieveOver is true again.
  board->CloseButtonClick();
  EXPECT_TRUE(board->node()->activeSelf()) << "no closing in the middle of a roll";
  board->GoldUIButton();
  Settle(board);
  ASSERT_TRUE(board->goRoleUI->activeSelf()) << "paused on the role cell";
  EXPECT_EQ(board->roleUIText->text, "Crystal Bonus +25%");
  EXPECT_EQ(profile->GetSelectedRole(), "1") << "selected only when the board closes";
  board->RoleUIButtonClick();
  Settle(board);
  ASSERT_TRUE(board->isSieveOver);
  for (BoardItem* item : board->items) EXPECT_EQ(item->collected(), item->number <= 14) << item->number;
  EXPECT_EQ(profile->PlayerGold(), 800) << "nothing paid twice on arrival";
  // On day 1 a single video roll uses up the day, as the free-cell test shows; here on day 8 the
  // button is back after one, so the limit depends on the week.
  EXPECT_TRUE(Shown(board->adButton)) << "the second week's video rolls go on";

  board->CloseButtonClick();
  EXPECT_FALSE(board->node()->activeSelf());
  EXPECT_EQ(profile->GetSelectedRole(), "8");
  const Record* use = analytics.last("Skin_Use");
  ASSERT_TRUE(use);
  EXPECT_EQ(*use->props.find("Page"), AnalyticsValue(std::string("Chris")));
  ASSERT_TRUE(analytics.last("ChrisActivity_Quit"));
  EXPECT_EQ(*analytics.last("ChrisActivity_Quit")->props.find("CType"), AnalyticsValue(std::string("Left")));
}

TEST_F(BoardUIPanelTest, ReachingTheEndCellShowsItsRoleThenItsGoldAndFinishesTheBoard) {
  SetBoards(GoldBoard(30));
  StartedDaysAgo(2);
  // From 28 a five passes cell 29 for 10 and reaches cell 30 for 1000, hence the 1010 below; the
  // two spare steps have no cell.
  profile->SetSieveNumber(28);
  MonopolyUIPanel* board = monopoly();
  board->Show();
  FreeRoll(board, 5);
  Settle(board);
  ASSERT_TRUE(board->goRoleUI->activeSelf()) << "the end cell's role first";
  EXPECT_EQ(board->roleUIText->text, "Crystal Bonus +25%");
  EXPECT_EQ(profile->PlayerGold(), 1010);
  board->RoleUIButtonClick();
  // No time passes after the click: dismissing the role pop-up must open the gold one within the
  // same call.
  ASSERT_TRUE(board->goGoldUI->activeSelf()) << "then its gold";
  EXPECT_EQ(board->goldUIText->text, "Crystal x1000");
  board->GoldUIButton();
  Settle(board);
  ASSERT_TRUE(board->isSieveOver);
  // The saved number keeps the full sum, 28 + 5 = 33, although the board has 30 cells. Code that
  // picks a cell or position by it must allow for a number beyond the end, as the token does by
  // stopping on the last one.
  EXPECT_EQ(profile->SieveNumber(), 33);
  EXPECT_FLOAT_EQ(board->goToken->rectTransform()->anchoredPosition.x, board->allPointPos.back().x)
      << "the token stops on the last cell";
  EXPECT_FALSE(Shown(board->freeButton));
  EXPECT_FALSE(Shown(board->adButton));
  EXPECT_TRUE(Shown(board->doneText->node()));
  EXPECT_GT(board->scrollOffset(), 0.f) << "the board scrolled up to the token";
  EXPECT_EQ(profile->DecideMonopolyOrPlayDice(true), 1) << "a finished board game hands over to the dice game";

  board->CloseButtonClick();
  board->Show();
  EXPECT_TRUE(Shown(board->doneText->node()));
  EXPECT_FALSE(Shown(board->freeButton) || Shown(board->adButton));
}

TEST_F(BoardUIPanelTest, AFreeCellGivesTheRollBackWithTheSmallDieWhileAVideoRollKeepsTheNormalOne) {
  SetBoards({Gold(10), FreeCell(), Gold(10), Gold(10), Gold(10), Gold(10), Gold(10), Gold(10), Gold(10), Gold(10),
             Gold(10), Gold(10), Gold(10), Gold(10), End(1000, "8")});
  StartedDaysAgo(1);
  setDebug(true);
  MonopolyUIPanel* board = monopoly();
  board->Show();
  // The free cell is 2 and the roll stops on 3, so passing the cell is enough to win the roll
  // back. The stored free day then returns to -1, its value when no free roll was taken.
  FreeRoll(board, 3);
  Settle(board);
  ASSERT_TRUE(board->isFree);
  EXPECT_TRUE(Shown(board->freeButton)) << "the free roll is back";
  EXPECT_FALSE(Shown(board->adButton));
  EXPECT_EQ(profile->SieveNumberFreeDay(), -1);
  // The regained roll moves the token from 3 to 5 and clears isFree, so one free cell gives one
  // extra roll.
  FreeRoll(board, 2, /*small=*/true);
  Settle(board);
  EXPECT_EQ(board->random, 2);
  EXPECT_EQ(profile->SieveNumber(), 5);
  EXPECT_FALSE(board->isFree);
  // The day's free roll used again: the video roll draws from 1 to 6.
  ASSERT_TRUE(Shown(board->adButton));
  VideoRoll(board, 6);
  Settle(board);
  EXPECT_EQ(board->random, 6) << "a six, which the small die cannot show";
  EXPECT_EQ(profile->SieveNumber(), 11);
  EXPECT_FALSE(Shown(board->adButton)) << "the day's one video roll is used";
  // 5 + 6 = 11 is short of the end cell, 15, so the done text here means that the day's rolls are
  // spent, not that the board is finished.
  EXPECT_TRUE(Shown(board->doneText->node()));
}

TEST_F(BoardUIPanelTest, AFailedVideoFlashesTheTipAndChangesNothing) {
  SetBoards(GoldBoard(20));
  StartedDaysAgo(3);
  // The free day holds the event day of the last free roll, counted from 0. A start three days ago
  // makes today 3, so the free roll is used and the video button takes its place.
  profile->SetSieveNumberFreeDay(3);
  MonopolyUIPanel* board = monopoly();
  board->Show();
  ASSERT_TRUE(Shown(board->adButton));
  const int before = board->goTips->timesShown();
  board->AdButtonClick();  // no ad service in the fixture: no video
  ticks64(2);
  EXPECT_GT(board->goTips->timesShown(), before);
  // A video that does not come must leave the day's video roll unspent: its day stays -1, no
  // pending roll is stored, and isSieveOver stays true, so the board is not stuck in a roll that
  // never began.
  EXPECT_EQ(profile->SieveNumberAdDay(), -1);
  EXPECT_EQ(profile->SieveNumber(), 0);
  EXPECT_TRUE(board->isSieveOver);
  EXPECT_FALSE(board::ReadPendingRoll(*profile));
}

TEST_F(BoardUIPanelTest, ABoardWithoutCellsOpensWithoutARoll) {
  SetBoards(GoldBoard(20), {});
  PlayDiceUIPanel* board = dice();
  board->Show();
  EXPECT_TRUE(board->items.empty());
  EXPECT_FALSE(Shown(board->freeButton) || Shown(board->adButton));
  EXPECT_TRUE(Shown(board->doneText->node()));
  // The button is hidden, so its handler is called directly: it has to refuse by itself, or a roll
  // would be saved for a board with no cells.
  board->FreeButtonClick();
  EXPECT_EQ(profile->SievePlayDiceNumber(), 0);
  EXPECT_FALSE(board::ReadPendingRoll(*profile));
}

TEST_F(BoardUIPanelTest, EnterRollsAndEscapeClosesThroughTheKeys) {
  SetBoards(GoldBoard(20));
  MonopolyUIPanel* board = monopoly();
  board->Show();
  ticks64(2);
  tap(Key::Enter);
  EXPECT_FALSE(board->isSieveOver) << "Enter takes the free roll";
  tap(Key::Escape);
  EXPECT_TRUE(board->node()->activeSelf()) << "no leaving while the die rolls";
  Settle(board);
  ASSERT_TRUE(board->isSieveOver);
  EXPECT_GE(profile->SieveNumber(), 3);
  tap(Key::Escape);
  EXPECT_FALSE(board->node()->activeSelf());
}

TEST_F(BoardUIPanelTest, TheDiceGameKeepsItsOwnKeysAndEventsAndNeverOffersTheTrial) {
  // A four crosses gold, role, gold and gold, which pays 3 x 30 = 90 and pauses on cell 2 with two
  // steps still to go.
  SetBoards(GoldBoard(20), {Gold(30), RoleCell("9"), Gold(30), Gold(30), Gold(30), Gold(30), End(1000, "9")});
  scoreSongs(1);  // one song completed, the trial never offered: the board game would offer it
  ASSERT_TRUE(profile->CanOfferRoleTrial());
  PlayDiceUIPanel* board = dice();
  board->Show();
  FreeRoll(board, 4);
  Settle(board);
  ASSERT_TRUE(board->goRoleUI->activeSelf());
  EXPECT_EQ(board->roleUIText->text, "HP:2");
  board->RoleUIButtonClick();
  Settle(board);
  // Both games keep their progress in one profile, so the fields are checked in pairs: the dice
  // game's move to cell 4 and day 0, while the board game's stay at 0 and -1.
  EXPECT_EQ(profile->SievePlayDiceNumber(), 4);
  EXPECT_EQ(profile->SieveNumber(), 0);
  EXPECT_EQ(profile->SievePlayDiceNumberFreeDay(), 0);
  EXPECT_EQ(profile->SieveNumberFreeDay(), -1);
  EXPECT_EQ(profile->PlayerGold(), 90);
  EXPECT_EQ(analytics.events("EventsDice_Roll").size(), 1u);
  EXPECT_TRUE(analytics.events("ChrisDice_Roll").empty());
  board->CloseButtonClick();
  EXPECT_EQ(profile->GetSelectedRole(), "9");
  EXPECT_EQ(analytics.events("EventsActivity_Quit").size(), 1u);
  EXPECT_EQ(trialOffers, 0);

  // The player still qualifies for the trial, so the offer counted now shows that its absence
  // above came from the dice game's own closing and not from the player's state.
  MonopolyUIPanel* first = monopoly();
  first->Show();
  first->CloseButtonClick();
  EXPECT_EQ(trialOffers, 1) << "the board game's closing offers the trial";
}

}  // namespace
}  // namespace rb::test
