// Draws the board game mid-event with the token on its way and the dice game with its die
// landed through the real OpenGL renderer (SDL's offscreen driver), keeps each picture beside
// the test (events_*.png) and checks by region what can be checked robustly.
#include "BoardFixture.h"
#include "platform/scene/RectTransform.h"
#include "support/OffscreenScreen.h"

namespace rb::test {
namespace {

using BoardScreenTest = OffscreenScreen<BoardFixture>;

auto white = [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; };
auto golden = [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 120; };
auto red = [](Rgb c) { return c.r > 180 && c.g < 120 && c.b < 140; };

TEST_F(BoardScreenTest, TheBoardGameMidEventWithTheTokenBetweenTwoCells) {
  std::vector<MonopolyDatas> cells;
  for (int j = 1; j < 20; ++j) cells.push_back(j % 6 == 0 ? RoleCell("8") : j % 5 == 3 ? FreeCell() : Gold(10 * j));
  cells.push_back(End(1000, "8"));
  SetBoards(cells);
  StartedDaysAgo(4);
  profile->SetSieveNumber(7);
  MonopolyUIPanel* board = monopoly();
  board->Show();
  FreeRoll(board, 4);
  seconds(1.f + BoardUIPanel::speed * 1.5f);  // the die landed, the second hop half done
  shoot("events_board_token_moving.png");
  const Vec2 token = board->goToken->rectTransform()->anchoredPosition;
  const Vec2 eight = board->allPointPos[7], nine = board->allPointPos[8];
  EXPECT_GT(token.x, std::min(eight.x, nine.x) + 20) << "between cells 8 and 9";
  EXPECT_LT(token.x, std::max(eight.x, nine.x) - 20);
  EXPECT_GT(count(rectOf("Board/Token/Body"), red), 800) << "the token is drawn";
  EXPECT_GT(count(rectOf("Board/Cell8/Face/Collected/Check"), [](Rgb c) { return c.g > 150 && c.r < 140; }), 50)
      << "the cell passed shows as collected";
  EXPECT_GT(count(rectOf("Board/Cell10/Face/AmountText"), golden), 40) << "a gold cell ahead shows its gold";
  EXPECT_GT(count(rectOf("Dice/Face"), white), 7000) << "the die";
}

TEST_F(BoardScreenTest, TheDiceGameWithItsDieLandedOnItsNumber) {
  SetBoards(GoldBoard(20),
            {Gold(50), Gold(60), FreeCell(), Gold(80), Gold(90), RoleCell("9"), Gold(110), Gold(120), FreeCell(),
             Gold(140), Gold(150), Gold(160), FreeCell(), Gold(180), Gold(190), End(1000, "9")});
  PlayDiceUIPanel* board = dice();
  board->Show();
  FreeRoll(board, 5);
  seconds(1.05f);
  shoot("events_dice_landed.png");
  ASSERT_EQ(board->dice->value(), 5);
  EXPECT_EQ(board->dice->valueText->text, "5");
  // Five pips: the corners and the middle, dark on the white face, and no others.
  auto dark = [](Rgb c) { return c.r + c.g + c.b < 150; };
  for (int pip : {1, 3, 5, 7, 9}) EXPECT_GT(count(rectOf("Dice/Face/Pip" + std::to_string(pip)), dark), 200) << pip;
  const Rect face = rectOf("Dice/Face");
  const Rect middleLeft{face.x + face.w * 0.15f, face.y + face.h * 0.42f, face.w * 0.16f, face.h * 0.16f};
  EXPECT_EQ(count(middleLeft, dark), 0) << "the four-pip and six-pip places stay white";
  EXPECT_GT(count(rectOf("Dice/DiceText"), golden), 100) << "its number beneath";
  EXPECT_GT(count(rectOf("Footer/AdButton"), [](Rgb c) { return c.g > 150 && c.r < 120; }), 2000)
      << "the day's video roll is next";
}

}  // namespace
}  // namespace rb::test
