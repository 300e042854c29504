// Draws the death screen (both offers) and the settlement through the real OpenGL renderer
// (SDL's offscreen driver: EGL and Mesa, no display), keeps each picture beside the test
// (rewards_*.png) and checks by region what can be checked robustly.
#include "RewardsFixture.h"
#include "support/OffscreenScreen.h"

namespace rb::test {
namespace {

using RewardsScreenTest = OffscreenScreen<RewardsFixture>;

auto green = [](Rgb c) { return c.g > 150 && c.r < 120; };

TEST_F(RewardsScreenTest, DeathScreenWithTheVideoOfferAndThenTheDeclineButton) {
  scoreSongs(3);
  profile->PlayerDiamondUpdate(IncreaseOrDecrease::Increase, 35);
  death()->Show(run(1200, 0.62f), 1);
  frames(70);  // 1.2 s into the countdown
  shoot("rewards_death_video.png");
  EXPECT_EQ(death()->countdownText->text, "2");
  EXPECT_GT(count(rectOf("Ring/CountdownText"), IsWhite), 200);
  EXPECT_GT(count(rectOf("Continue/ContinueButton"), green), 2000);
  EXPECT_GT(count(rectOf("DiamondChip/DiamondSumText"), IsWhite), 40);

  frames(150);  // run out, and the decline button 0.3 s later
  shoot("rewards_death_over.png");
  EXPECT_EQ(death()->countdownText->text, "0");
  const Rect decline = rectOf("NoThanks/NoThanksButton");
  EXPECT_LT(decline.w, 300.f);
  EXPECT_GT(count(rectOf("NoThanks/NoThanksButton/Label"), [](Rgb c) { return c.r + c.g + c.b > 400; }), 60);
}

TEST_F(RewardsScreenTest, DeathScreenWithTheFreeOffer) {
  scoreSongs(1);
  death()->Show(run(300, 0.2f), 1);
  frames(30);
  shoot("rewards_death_free.png");
  EXPECT_GT(count(rectOf("Guide/GuideButton/Label"), IsWhite), 150);
  EXPECT_GT(count(rectOf("Guide/Heart"), [](Rgb c) { return c.r > 200 && c.g < 120; }), 1000);
}

TEST_F(RewardsScreenTest, SettlementWithThreeStarsAndTheMultiplier) {
  profile->SetPlayerPlayMusicID("song_3");
  GameData g = run(48250, 1.f);
  g.IsSuccess = true;
  g.Coin = 24;
  level->timing = {.meanMs = 6.2f, .spreadMs = 14.f, .perfect = 118, .great = 9, .longestStreak = 64};
  level->timing.histogram = {0, 1, 2, 4, 9, 22, 41, 30, 12, 5, 1, 0};
  settlement()->Show(g);
  frames(130);  // the reveal and the count-up are over
  settlement()->SetMarker(0);
  frames(1);
  settlement()->SetMarker(0);
  shoot("rewards_settlement.png");
  EXPECT_EQ(settlement()->scoreText->text, "48250");  // plain, as the HUD writes it
  EXPECT_GT(count(rectOf("Stars/Icon1/Lit/Icon"), IsGolden), 300);
  EXPECT_GT(count(rectOf("ScoreText"), IsWhite), 300);
  EXPECT_GT(count(rectOf("GoldRow/PlayGoldText"), IsGolden), 100);
  EXPECT_GT(count(rectOf("Ad_Button"), green), 2000);
  EXPECT_GT(count(rectOf("MusicNameText"), IsWhite), 150);
  EXPECT_EQ(settlement()->timingMeanText->text, "Timing +6 ms, spread 14 ms");
  EXPECT_GT(count(rectOf("TimingLine/TimingMeanText"), IsWhite), 100);
  EXPECT_GT(count(rectOf("TimingLine/TimingCountsText"), [](Rgb c) { return c.r + c.g + c.b > 450; }), 60);
  EXPECT_GT(count(rectOf("TimingLine/Histogram/Bin5"), [](Rgb c) { return c.b > 200 && c.r < 160; }), 20)
      << "early bins in the early colour";
  EXPECT_GT(count(rectOf("TimingLine/Histogram/Bin6"), [](Rgb c) { return c.r > 200 && c.b < 160; }), 20)
      << "late bins in the late colour";
}

TEST_F(RewardsScreenTest, EndlessSettlementWithTwoCrownsOfThree) {
  GameData g = run(91200, 0.7f);
  g.IsIfiniteMode = true;
  g.IfiniteCount = 1;
  settlement()->Show(g);
  frames(130);
  shoot("rewards_settlement_endless.png");
  EXPECT_EQ(settlement()->sumStarCrownCount, 5);
  EXPECT_GT(count(rectOf("Crowns/Icon1/Lit/Icon"), IsGolden), 300);
  EXPECT_EQ(count(rectOf("Crowns/Icon2/Dim"), IsGolden), 0);
  EXPECT_GT(count(rectOf("TitleText"), IsGolden), 100);
}

}  // namespace
}  // namespace rb::test
