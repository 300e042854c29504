/*
 * Exercises the gold window and the coin bar together through the profile they share. A video's
 * reward is credited at once and closes the window, while the bar's text waits for the flying
 * coins to land. The day's count of gold videos is kept in the profile too, and decides whether
 * the window offers its video button and the bar its mark. Opening the window through Init is what
 * checks that count against the clock's date.
 */
#include "MenusFixture.h"

#include "profile/DateStamp.h"
#include "ui/kit/Widgets.h"

namespace rb::test {
namespace {

class CurrencyTest : public MenusFixture {};

TEST_F(CurrencyTest, GoldVideoFliesCoinsAndTheBarCountsUpOnceTheFirstLands) {
  profile->PlayerGoldUpdate(IncreaseOrDecrease::Increase, 120);
  tokens()->CurrencyData();
  EXPECT_EQ(tokens()->coinsText->text, "120");

  gold()->Init(false);
  ASSERT_TRUE(gold()->node()->activeSelf());
  EXPECT_EQ(gold()->goldText->text, "3000");
  Time::setTimeScale(0);  // coins fly on unscaled time
  gold()->PlayVideoRewards();
  EXPECT_EQ(profile->PlayerGold(), 3120);
  EXPECT_FALSE(gold()->node()->activeSelf());

  std::vector<GoldMoveAnimator*> coins;
  tokens()->tokenParent->getComponentsInChildren(coins, true);
  ASSERT_EQ(coins.size(), 10u);
  // Nothing lands before the shortest burst and flight (0.05 + 0.3 + 0.5 s).
  seconds(0.8f);
  EXPECT_EQ(tokens()->coinsText->text, "120");

  // -1 stands for counting not yet begun. The landed coins are tallied once, on the first frame
  // that IsCounting is true, so a result of 1 or more proves that the count waited for a landing.
  int landedBeforeCount = -1;
  std::vector<int> shown;
  for (int f = 0; f < 200; ++f) {
    frames(1);
    if (landedBeforeCount < 0 && tokens()->IsCounting()) {
      landedBeforeCount = 0;
      for (auto* c : coins)
        if (c->landed) ++landedBeforeCount;
    }
    if (tokens()->IsCounting()) shown.push_back(tokens()->ShownGold());
  }
  EXPECT_GE(landedBeforeCount, 1);
  EXPECT_EQ(tokens()->coinsText->text, "3120");
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_GE(shown.front(), 120);
  // About 0.3 s of counting at 60 frames a second.
  EXPECT_NEAR(static_cast<int>(shown.size()), 18, 2);
  std::vector<GoldMoveAnimator*> left;
  tokens()->tokenParent->getComponentsInChildren(left, true);
  EXPECT_TRUE(left.empty());
  Time::setTimeScale(1);
}

TEST_F(CurrencyTest, FollowUpRunsOnceWhenTheLastNumberedCoinLands) {
  int done = 0;
  tokens()->GoldAnimator({540, 960, 0}, [&] { ++done; });
  // The quickest coin needs 0.85 s, so nothing can have run at 0.2 s; by 2.2 s the follow-up must
  // have run once for the whole flight, not once per coin.
  seconds(0.2f);
  EXPECT_EQ(done, 0);
  seconds(2.f);
  EXPECT_EQ(done, 1);
}

TEST_F(CurrencyTest, FifthGoldVideoOfTheDayEndsTheOffer) {
  tokens()->Init();
  EXPECT_TRUE(tokens()->goRad->activeSelf());
  // Each payout closes the window, so every pass opens it again. The number shown is 5 minus the
  // count: 5 then 4 on the first pass, 1 then 0 on the last.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    gold()->Init(false);
    ASSERT_TRUE(gold()->getButton->node()->activeSelf());
    EXPECT_EQ(gold()->redText->text, std::to_string(5 - i));
    gold()->PlayVideoRewards();
    EXPECT_EQ(gold()->redText->text, std::to_string(4 - i));
  }
  EXPECT_EQ(profile->GoldAdNumber(), 5);
  EXPECT_FALSE(gold()->getButton->node()->activeSelf());
  EXPECT_FALSE(gold()->goRed->activeSelf());
  EXPECT_FALSE(tokens()->goRad->activeSelf());

  gold()->Init(true);  // an automatic opening does nothing now
  EXPECT_FALSE(gold()->node()->activeSelf());
  gold()->Init(false);  // the bar's button still opens it, without the video
  EXPECT_TRUE(gold()->node()->activeSelf());
  EXPECT_FALSE(gold()->getButton->node()->activeSelf());
}

TEST_F(CurrencyTest, GoldOfferCountResetsOnTheFirstOpeningOfALaterDay) {
  profile->SetGoldAdNumber(5);
  profile->SetGoldAdUpDataTime(stamp::Day(clock.now()));
  // One minute past midnight is less than a full day after the stamp, so the reset has to compare
  // calendar dates, not elapsed hours.
  clock.set({2026, 3, 6, 0, 1, 0, 0});
  gold()->Init(true);
  EXPECT_EQ(profile->GoldAdNumber(), 0);
  EXPECT_TRUE(gold()->node()->activeSelf());
  EXPECT_EQ(profile->GoldAdUpDataTime(), "2026_3_6");

  profile->SetGoldAdNumber(3);
  clock.set({2026, 3, 6, 23, 59, 0, 0});
  gold()->Init(false);
  EXPECT_EQ(profile->GoldAdNumber(), 3);
  EXPECT_EQ(gold()->redText->text, "2");
}

TEST_F(CurrencyTest, FirstOpeningDatesTheCountWithoutClearingIt) {
  profile->SetGoldAdNumber(2);
  gold()->Init(false);
  EXPECT_EQ(profile->GoldAdUpDataTime(), "2026_3_5");
  EXPECT_EQ(gold()->redText->text, "3");
  // A stamp that does not read as a date counts as an old one.
  profile->SetGoldAdUpDataTime("garbage");
  gold()->Init(false);
  EXPECT_EQ(profile->GoldAdNumber(), 0);
  EXPECT_EQ(profile->GoldAdUpDataTime(), "2026_3_5");
}

TEST_F(CurrencyTest, FailedGoldVideoReplaysTheTipAndGrantsNothing) {
  startAds();  // nothing loaded
  gold()->Init(false);
  const int before = gold()->goTips->timesShown();
  // Pressing the button asks for a real video; its failure must not use up one of the day's five.
  gold()->getButton->press();
  EXPECT_EQ(gold()->goTips->timesShown(), before + 1);
  EXPECT_EQ(profile->PlayerGold(), 0);
  EXPECT_EQ(profile->GoldAdNumber(), 0);
}

TEST_F(CurrencyTest, GoldWindowSitsHigherOverTheSettlement) {
  profile->isSettlement = true;
  gold()->Init(false);
  EXPECT_EQ(gold()->goBG->rectTransform()->anchoredPosition, (Vec2{0, 190}));
  // The first opening was never closed, so Init has to place the window anew on each call, here
  // back from 190 to 60.
  profile->isSettlement = false;
  gold()->Init(false);
  EXPECT_EQ(gold()->goBG->rectTransform()->anchoredPosition, (Vec2{0, 60}));
}

}  // namespace
}  // namespace rb::test
