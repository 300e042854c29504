// The challenge screen over the profile's rules and the real result screens: the day's first
// start by video and the plain start after it, the result view handed over by the settlement
// and death screens (the pause screen's hand-over is run in the program) with its bar, its
// payment per new step (doubled for a video) and the way back to the song before the
// challenge, and the automatic opening.
#include <gtest/gtest.h>

#include "RewardsFixture.h"
#include "profile/ChallengeLevelRules.h"
#include "screens/rewards/ChallengeLevelUIPanel.h"
#include "ui/kit/Widgets.h"

namespace rb::test {
namespace {

class ChallengeLevelTest : public RewardsFixture {
 protected:
  void SetUp() override {
    RewardsFixture::SetUp();
    DataCfg::datatable_levels[7] = [] {
      datatable_level r;
      r.id = 7;
      r.group = 1;
      r.musicPath = "hard_song";
      r.musicName = "Hard Song";
      r.difficultyType = 2;
      return r;
    }();
    ProfileTuning t = *profile;
    t.challengeLevelDatas = {
        {1, LandRweardType::Diamond, 100}, {2, LandRweardType::Diamond, 200}, {3, LandRweardType::Diamond, 400}};
    profile->ApplyTuning(t);
    profile->InitData();
    // The screen itself in place of the fixture's recorder.
    challengeRecorder.unplug();
    plugs.push_back(ScreenPorts::showChallengeLevel.plug(
        [this](bool over, int s, int type, int best, bool pop) { panel()->Show(over, s, type, best, pop); }));
  }
  ChallengeLevelUIPanel* panel() { return root->GetChallengeLevelUIPanel<ChallengeLevelUIPanel>(); }
  static bool shown(const Button* b) { return b && b->node()->activeInHierarchy(); }
  // The challenge started from the start view (by video with the development switch).
  void startChallenge() {
    setDebug(true);
    panel()->Show(false, 0, 0, 0, false);
    if (shown(panel()->adButton))
      panel()->AdButtonClick();
    else
      panel()->LevelInButton();
    setDebug(false);
  }
  // A completed challenge run of `stars` stars through the real settlement screen.
  void completeRun(int stars) {
    // Stars of the loop under way (by its progress) and three for each loop before it.
    const int inLoop = stars % 3 == 0 ? 3 : stars % 3;
    GameData g = run(5000, inLoop == 3 ? 1.f : inLoop == 1 ? 0.4f : 0.7f);
    g.IsSuccess = true;
    g.IsIfiniteMode = true;
    g.IfiniteCount = (stars - inLoop) / 3;
    settlement()->Show(g);
    ticks64(2);
  }
};

TEST_F(ChallengeLevelTest, TheDaysFirstStartIsAVideoAndLaterStartsArePlain) {
  panel()->Show(false, 0, 0, 0, false);
  EXPECT_EQ(panel()->musicNameText->text, "Hard Song") << "the hard song the player does not own";
  EXPECT_TRUE(shown(panel()->adButton));
  EXPECT_FALSE(shown(panel()->levelInButton));
  EXPECT_TRUE(Sent(analytics.last("DailyChallenge_Open"), {{"CType", std::string("start")}}));
  EXPECT_EQ(panel()->steps[2].goldText->text, "400");

  // No video to be had: the tip flashes, nothing starts, and the plain start stays shut.
  const int tipsBefore = panel()->goStartTips->timesShown();
  panel()->AdButtonClick();
  EXPECT_EQ(panel()->goStartTips->timesShown(), tipsBefore + 1);
  panel()->LevelInButton();
  EXPECT_EQ(profile->ChallengeLevelPattern(), 0);
  EXPECT_EQ(profile->ChallengeLevelAdPlayNumber(), 0);
  EXPECT_TRUE(level->calls.empty());

  setDebug(true);  // the video grants at once
  panel()->AdButtonClick();
  EXPECT_EQ(profile->ChallengeLevelAdPlayNumber(), 1);
  EXPECT_EQ(profile->ChallengeLevelPattern(), 1);
  EXPECT_EQ(profile->PlayerPlayMusicID(), "hard_song");
  EXPECT_EQ(profile->LastNameID(), "song_2");
  EXPECT_EQ(profile->GetMusicUnlock("hard_song"), 1);
  EXPECT_EQ(level->calls, std::vector<std::string>{"GoNextLevel"});
  EXPECT_FALSE(panel()->node()->activeSelf());
  EXPECT_TRUE(Sent(analytics.last("Level_In"), {{"InType", std::string("challenge")}}));
  EXPECT_TRUE(Sent(analytics.last("DailyChallenge_Close"), {{"CType", std::string("Start")}}));

  // Opened again the same day: the plain start, and the same song.
  setDebug(false);
  profile->SetChallengeLevelPattern(0);
  panel()->Show(false, 0, 0, 0, false);
  EXPECT_FALSE(shown(panel()->adButton));
  EXPECT_TRUE(shown(panel()->levelInButton));
  EXPECT_EQ(panel()->musicInfoItem.musicPath, "hard_song");
  panel()->LevelInButton();
  EXPECT_EQ(profile->ChallengeLevelPattern(), 1);
}

TEST_F(ChallengeLevelTest, FourStarsThenSevenTheSameDayPayStepOneThenStepTwo) {
  startChallenge();
  completeRun(4);
  ASSERT_TRUE(panel()->node()->activeSelf()) << "the settlement hands over to the challenge";
  EXPECT_EQ(panel()->star, 4);
  EXPECT_EQ(panel()->count, 0) << "the best before the run";
  EXPECT_EQ(profile->ChallengeLevelMusicStar(), 4);
  EXPECT_EQ(panel()->rewardText->text, "X100");
  EXPECT_TRUE(shown(panel()->getNormalButton));
  EXPECT_TRUE(shown(panel()->getDounleButton));
  EXPECT_FALSE(shown(panel()->overCloseButton));
  panel()->GetNormalButtonClick();
  panel()->GetNormalButtonClick();  // a second press pays nothing
  ticks64(2);
  EXPECT_EQ(profile->PlayerGold(), 100);
  EXPECT_FALSE(panel()->node()->activeSelf()) << "the coins landed (no bar here) and the view ended";
  EXPECT_EQ(profile->ChallengeLevelPattern(), 0);
  EXPECT_TRUE(settlement()->isChallengeLevel) << "the result screen leads back to the song before";
  EXPECT_TRUE(Sent(analytics.last("DailyChallenge_Close"), {{"CType", std::string("Get")}}));

  settlement()->Hide();
  profile->SetPlayerPlayMusicID("song_2");
  startChallenge();
  ASSERT_EQ(profile->ChallengeLevelPattern(), 1) << "the plain start of the day's second run";
  completeRun(7);
  EXPECT_EQ(panel()->count, 4);
  EXPECT_EQ(panel()->rewardText->text, "X200") << "step 2 only";
  EXPECT_TRUE(panel()->steps[0].goCheck->activeSelf()) << "step 1 was paid before";
  EXPECT_FALSE(panel()->steps[1].goCheck->activeSelf());
  // No video to be had: the tip flashes and the payment waits.
  const int tipsBefore = panel()->goEndTips->timesShown();
  panel()->GetDounleButtonClick();
  EXPECT_EQ(panel()->goEndTips->timesShown(), tipsBefore + 1);
  EXPECT_EQ(profile->PlayerGold(), 100);
  EXPECT_TRUE(shown(panel()->getDounleButton));
  setDebug(true);
  panel()->GetDounleButtonClick();
  ticks64(2);
  EXPECT_EQ(profile->PlayerGold(), 100 + 400);
  EXPECT_TRUE(Sent(analytics.last("Coins_Get"), {{"CType", std::string("Challenge")}}));
  EXPECT_TRUE(Sent(analytics.last("DailyChallenge_Close"), {{"CType", std::string("Double")}}));
}

TEST_F(ChallengeLevelTest, TheBarRunsFromTheBestBeforeTheRunLightingItsMarks) {
  profile->SetChallengeLevelMusicStar(4);
  profile->SetChallengeLevelRewardNumber(1);
  profile->SetChallengeLevelPattern(1);
  panel()->Show(true, 9, 1, 4, false);
  EXPECT_FLOAT_EQ(panel()->BarValue(), 0.25f);
  EXPECT_EQ(panel()->LitMarks(), 1);
  seconds(0.3f);
  EXPECT_GT(panel()->BarValue(), 0.25f);
  EXPECT_LT(panel()->BarValue(), 1.f);
  seconds(1.3f);
  EXPECT_FALSE(panel()->IsAnimating());
  EXPECT_FLOAT_EQ(panel()->BarValue(), 1.f);
  EXPECT_EQ(panel()->LitMarks(), 3);
  EXPECT_EQ(panel()->rewardText->text, "X600") << "steps 2 and 3";

  // Nine stars collect from their own panel.
  panel()->GetNormalButtonClick();
  EXPECT_TRUE(panel()->goCollect->activeSelf());
  EXPECT_EQ(panel()->collectText->text, "X600");
  EXPECT_TRUE(panel()->node()->activeSelf());
  panel()->GetButtonClick();
  ticks64(2);
  EXPECT_FALSE(panel()->node()->activeSelf());
  EXPECT_EQ(profile->PlayerGold(), 600);

  // A run below the best leaves the bar where the best stands.
  panel()->Show(true, 2, 1, 9, false);
  seconds(1.6f);
  EXPECT_FLOAT_EQ(panel()->BarValue(), 1.f);
  EXPECT_TRUE(shown(panel()->overCloseButton));
}

TEST_F(ChallengeLevelTest, GivingUpAtSeventyPercentPaysNothingAndGoesBackToTheSongBefore) {
  startChallenge();
  ASSERT_EQ(profile->PlayerPlayMusicID(), "hard_song");
  level->calls.clear();
  scoreSongs(3);
  death()->Show(run(900, 0.7f), 1);
  death()->NoThanksClick();
  ASSERT_TRUE(panel()->node()->activeSelf()) << "the death screen hands over to the challenge";
  EXPECT_EQ(panel()->star, 2);
  EXPECT_EQ(panel()->rewardText->text, "X0");
  EXPECT_FALSE(shown(panel()->getNormalButton));
  EXPECT_TRUE(shown(panel()->overCloseButton));
  EXPECT_TRUE(level->calls.empty()) << "the dead level waits for the challenge screen";

  // Escape closes a view with nothing to pay.
  tap(Key::Escape);
  EXPECT_FALSE(panel()->node()->activeSelf());
  EXPECT_EQ(profile->PlayerPlayMusicID(), "song_2") << "the song before the challenge";
  EXPECT_EQ(profile->ChallengeLevelPattern(), 0);
  EXPECT_EQ(profile->playLevelType, "challengeend");
  EXPECT_EQ(level->calls, std::vector<std::string>{"GoNextLevel"}) << "and it is loaded";
  EXPECT_EQ(profile->PlayerGold(), 0);
  EXPECT_TRUE(Sent(analytics.last("DailyChallenge_Close"), {{"CType", std::string("Fail")}}));
}

TEST_F(ChallengeLevelTest, AutomaticOpeningOncePerLevelAndRateUsFirstAtLevelThree) {
  profile->SetPlayLevelNumber(2);
  // Yesterday's challenge opened by itself three times.
  profile->SetCurrentChallengeLevel("hard_song");
  profile->SetChallengeLevelTimeUpdate("2026_3_4");
  profile->SetChallengeLevelNumber(3);
  panel()->AutoShow();
  ASSERT_TRUE(panel()->node()->activeSelf());
  EXPECT_TRUE(panel()->isPop);
  EXPECT_TRUE(Sent(analytics.last("DailyChallenge_Open"), {{"CType", std::string("pop")}}));
  EXPECT_EQ(profile->ChallengeLevelNumber(), 1) << "the day's first opening counts";
  EXPECT_EQ(profile->pushChallengeLevelNumber, 1);
  panel()->CloseButtonClick();
  panel()->AutoShow();
  EXPECT_FALSE(panel()->node()->activeSelf()) << "once per player level";

  // Level 3: closing the start view asks for the rating, once per installation.
  profile->SetPlayLevelNumber(3);
  int rateUs = 0;
  wiring->Unplug(RewardsPorts::showRateUs);
  plugs.push_back(RewardsPorts::showRateUs.plug([&] { ++rateUs; }));
  panel()->Show(false, 0, 0, 0, false);
  panel()->CloseButtonClick();
  EXPECT_EQ(rateUs, 1);
  EXPECT_EQ(profile->RateUsNumber(), 1);
  // Not asked yet: the automatic opening asks instead of opening.
  profile->SetRateUsNumber(0);
  rateUs = 0;
  panel()->AutoShow();
  EXPECT_EQ(rateUs, 1);
  EXPECT_EQ(profile->RateUsNumber(), 1);
  EXPECT_FALSE(panel()->node()->activeSelf());
  panel()->AutoShow();
  EXPECT_TRUE(panel()->node()->activeSelf());
  panel()->CloseButtonClick();
  EXPECT_EQ(rateUs, 1) << "closing does not ask again";
}

}  // namespace
}  // namespace rb::test
