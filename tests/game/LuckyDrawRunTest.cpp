// The lucky draw in the real program (opened with --open, as no control of the game opens it
// yet): a draw paid with gold, both cards rubbed open by scripted mouse drags, the price taken
// once and every prize in the profile; and a draw quit in the middle paying its second card
// on the next start. The runs leave pictures of a half-scratched card and of both prizes.
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

const std::vector<std::string> kArgs{"--open", "lucky-draw"};
constexpr double kOpen = 8;  // the screen is up (after the welcome-back advert)

int Amount(const UiDump& d, const std::string& card) {
  const Widget* a = d.find(card + "/Face/AmountText");
  return a && !a->text.empty() && a->text[0] == '+' ? std::stoi(a->text.substr(1)) : 0;
}

// The screen's arguments, drawing the last frame into the test's artefacts as `picture`.
std::vector<std::string> WithPicture(const std::string& picture) {
  fs::create_directories(RB_GAME_ARTEFACTS_DIR);
  std::vector<std::string> a = kArgs;
  a.push_back("--screenshot");
  a.push_back((fs::path(RB_GAME_ARTEFACTS_DIR) / picture).string());
  return a;
}

class LuckyDrawRunTest : public GameRunTest {
 protected:
  // A mouse drag in rows over the whole of `w`, from `t` on, one move a frame.
  static double Rub(std::vector<std::string>& script, const Widget& w, double t, int rows = 5) {
    char line[80];
    const float step = 70;
    for (int r = 0; r < rows; ++r) {
      const float y = w.y + w.h * (0.5f + static_cast<float>(r)) / static_cast<float>(rows);
      const bool right = r % 2 == 0;
      float x = right ? w.x + 10 : w.x + w.w - 10;
      if (r == 0) {
        std::snprintf(line, sizeof line, "press %.0f %.0f", x, y);
        script.push_back(At(t, line));
      }
      for (; right ? x <= w.x + w.w - 10 : x >= w.x + 10; x += right ? step : -step) {
        t += 1.0 / 60;
        std::snprintf(line, sizeof line, "move %.0f %.0f", x, y);
        script.push_back(At(t, line));
      }
    }
    t += 1.0 / 60;
    script.push_back(At(t, "release"));
    return t + 0.2;
  }
};

TEST_F(LuckyDrawRunTest, AGoldDrawScratchedByDragsPaysBothCardsAndTakesThePriceOnce) {
  SeedProfile({{"GuideInternalStart", "int", "1"}, {"ExternalGuide", "int", "1"}, {"PlayerGold", "int", "3000"}});
  const fs::path profile = dataDir() / "profile.sqlite3";
  UiDump open = DumpAt(kOpen, {}, kArgs);
  const Widget* goldButton = open.find("LevelProgressRewardUIPanel/GoldButton");
  ASSERT_TRUE(goldButton) << open.describe();
  std::vector<std::string> script{ClickLine(kOpen + 0.2, *goldButton)};
  UiDump dealt = DumpAt(kOpen + 1, script, kArgs);
  const Widget* one = dealt.find("Lottery/CardOne/ScratchCard");
  const Widget* two = dealt.find("Lottery/CardTwo/ScratchCard");
  ASSERT_TRUE(one && two) << dealt.describe();
  EXPECT_EQ(ProfileValue(profile, "PlayerGold"), "500") << "the price, taken once";
  EXPECT_FALSE(dealt.has("LevelProgressRewardUIPanel/GoldButton")) << "no second price while the draw is open";
  const Widget cardOne = *one, cardTwo = *two;

  // Half of card one: two rows of five pay nothing yet.
  std::vector<std::string> half = script;
  Rub(half, cardOne, kOpen + 1.2, 2);
  UiDump halfway = DumpAt(kOpen + 2.5, half, WithPicture("lucky-draw-half-scratched.png"));
  EXPECT_FALSE(halfway.has("Lottery/CardOne/CotentText")) << "not paid below 60 %\n" << halfway.describe();
  EXPECT_EQ(ProfileValue(profile, "LuckDrawNumber_"), "1");

  double t = Rub(script, cardOne, kOpen + 1.2);
  t = Rub(script, cardTwo, t);
  // A big amount waits in its pop-up: collected without the video.
  UiDump paid = DumpAt(t + 0.5, script, kArgs);
  if (const Widget* collect = paid.find("BigPrize/Card/GetRewardButton")) {
    script.push_back(ClickLine(t + 0.6, *collect));
    t += 0.6;
  }
  UiDump done = DumpAt(t + 2.5, script, WithPicture("lucky-draw-both-revealed.png"));
  ASSERT_TRUE(done.has("Lottery/CardOne/CotentText")) << done.describe();
  ASSERT_TRUE(done.has("Lottery/CardTwo/CotentText")) << done.describe();
  EXPECT_FALSE(done.has("BigPrize/Card/GetRewardButton"));
  const int gold = 500 + Amount(done, "Lottery/CardOne") + Amount(done, "Lottery/CardTwo");
  EXPECT_EQ(ProfileValue(profile, "PlayerGold"), std::to_string(gold));
  EXPECT_EQ(ProfileValue(profile, "_CumulativeNumber_"), "1");
  EXPECT_EQ(ProfileValue(profile, "LuckDrawPending_"), std::nullopt);
  // A new player's first draw gives a song on one card: a big prize, counted (the other card
  // may hold one too).
  EXPECT_GE(std::stoi(ProfileValue(profile, "GetRewardNumber_").value_or("0")), 1);
  EXPECT_EQ(ProfileValue(profile, "LuckDrawNumber_"), "0");
  EXPECT_TRUE(done.has("LevelProgressRewardUIPanel/GoldButton")) << "ready for the next draw";
  EXPECT_TRUE(done.has("LevelProgressRewardUIPanel/CloseButton")) << "and closable 2 s after the draw";
}

TEST_F(LuckyDrawRunTest, ADrawQuitInTheMiddlePaysItsOtherCardOnTheNextStart) {
  SeedProfile({{"GuideInternalStart", "int", "1"}, {"ExternalGuide", "int", "1"}, {"PlayerGold", "int", "2500"}});
  const fs::path profile = dataDir() / "profile.sqlite3";
  UiDump open = DumpAt(kOpen, {}, kArgs);
  const Widget* goldButton = open.find("LevelProgressRewardUIPanel/GoldButton");
  ASSERT_TRUE(goldButton) << open.describe();
  std::vector<std::string> script{ClickLine(kOpen + 0.2, *goldButton)};
  UiDump dealt = DumpAt(kOpen + 1, script, kArgs);
  const Widget* one = dealt.find("Lottery/CardOne/ScratchCard");
  ASSERT_TRUE(one) << dealt.describe();
  const Widget cardOne = *one;
  const double t = Rub(script, cardOne, kOpen + 1.2);
  script.push_back(At(t + 0.5, "quit"));
  UiDump quit = DumpAt(t + 1, script, kArgs);
  const int first = Amount(quit, "Lottery/CardOne");
  const int second = Amount(quit, "Lottery/CardTwo");
  ASSERT_TRUE(ProfileValue(profile, "LuckDrawPending_").has_value()) << "card two has not paid";
  EXPECT_EQ(ProfileValue(profile, "PlayerGold"), std::to_string(first));

  DumpAt(2, {}, {}, /*keepData=*/true);
  EXPECT_EQ(ProfileValue(profile, "LuckDrawPending_"), std::nullopt);
  EXPECT_EQ(ProfileValue(profile, "PlayerGold"), std::to_string(first + second)) << "card two paid at the start";
  EXPECT_EQ(ProfileValue(profile, "_CumulativeNumber_"), "1");
}

// Without a pointer: the controller's south button held rubs the first card open along its
// sweep, then the second.
TEST_F(LuckyDrawRunTest, HoldingTheSouthButtonScratchesBothCardsOpen) {
  SeedProfile({{"GuideInternalStart", "int", "1"}, {"ExternalGuide", "int", "1"}, {"PlayerGold", "int", "2500"}});
  const fs::path profile = dataDir() / "profile.sqlite3";
  UiDump open = DumpAt(kOpen, {}, kArgs);
  const Widget* goldButton = open.find("LevelProgressRewardUIPanel/GoldButton");
  ASSERT_TRUE(goldButton) << open.describe();
  const std::vector<std::string> script{ClickLine(kOpen + 0.2, *goldButton), At(kOpen + 1, "paddown south"),
                                        At(kOpen + 6, "padup south")};
  UiDump halfway = DumpAt(kOpen + 3.2, script, kArgs);  // about 1.75 s of holding a card
  EXPECT_TRUE(halfway.has("Lottery/CardOne/CotentText")) << "card one paid first\n" << halfway.describe();
  EXPECT_FALSE(halfway.has("Lottery/CardTwo/CotentText")) << halfway.describe();
  UiDump done = DumpAt(kOpen + 7, script, kArgs);
  EXPECT_TRUE(done.has("Lottery/CardTwo/CotentText")) << done.describe();
  EXPECT_EQ(ProfileValue(profile, "_CumulativeNumber_"), "1");
  EXPECT_EQ(ProfileValue(profile, "LuckDrawPending_"), std::nullopt);
}

}  // namespace
}  // namespace rb::test
