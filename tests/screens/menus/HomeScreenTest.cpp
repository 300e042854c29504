#include "MenusFixture.h"

#include "profile/DateStamp.h"
#include "ui/UIToggleRoot.h"
#include "ui/kit/Widgets.h"

namespace rb::test {
namespace {

class HomeScreenTest : public MenusFixture {};

TEST_F(HomeScreenTest, PlayIsIgnoredForHalfASecondAndDuringTheFirstRunGuide) {
  struct Case {
    const char* name;
    bool guide;
    float wait;
    int runs;
  };
  const Case cases[] = {
      {"at once", false, 0.f, 0},
      {"0.4 s", false, 0.4f, 0},
      {"0.55 s", false, 0.55f, 1},
      {"guide showing", true, 1.f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session->calls.clear();
    profile->SetGuideInternalStart(c.guide ? 0 : 1);
    profile->isGuideUI = false;
    home()->Init(songA(), false);
    EXPECT_EQ(home()->isGuide, c.guide);
    EXPECT_EQ(home()->goGuide->activeSelf(), c.guide);
    EXPECT_EQ(home()->goStart->activeSelf(), !c.guide);
    seconds(c.wait);
    home()->playButton->press();
    EXPECT_EQ(session->count("StartRun"), c.runs);
    EXPECT_EQ(home()->node()->activeSelf(), c.runs == 0);
  }
  // Once the guide is closed the tap goes through, and the guide never comes back in memory.
  profile->SetGuideInternalStart(0);
  profile->isGuideUI = false;
  home()->Init(songA(), false);
  seconds(0.6f);
  home()->guideButton->press();
  home()->playButton->press();
  EXPECT_EQ(session->count("StartRun"), 1);
  EXPECT_FALSE(hud.isStop);
  home()->Init(songA(), false);
  EXPECT_FALSE(home()->isGuide);
}

TEST_F(HomeScreenTest, ResurrectionFormResumesOnlyAfterShutBG) {
  GameData run;
  run.Score = 420;
  run.Progress = 0.4f;
  home()->InitDeath(songA(), run, true);
  EXPECT_TRUE(home()->goBG->activeSelf());
  EXPECT_FALSE(home()->goStart->activeSelf());
  EXPECT_FALSE(home()->setButton->node()->activeSelf());
  EXPECT_FALSE(tokens()->node()->activeSelf());
  EXPECT_EQ(home()->gameData, run);
  EXPECT_NE(std::find(hud.calls.begin(), hud.calls.end(), "StartAnimatorDeath:revive"), hud.calls.end());

  seconds(1.f);
  home()->playButton->press();
  EXPECT_TRUE(session->calls.empty());
  EXPECT_TRUE(home()->node()->activeSelf());

  home()->ShutBG();
  EXPECT_FALSE(home()->goBG->activeSelf());
  home()->playButton->press();
  EXPECT_EQ(session->calls, (std::vector<std::string>{"ReviveStart"}));
  EXPECT_FALSE(home()->node()->activeSelf());
}

TEST_F(HomeScreenTest, ModeSwitchShowsFromThreeThreeStarSongsWithoutTouchingTheLevel) {
  profile->SetMusicStarCrownCount("song_a", 3);
  profile->SetMusicStarCrownCount("song_b", 6);
  home()->Init(songA(), false);
  EXPECT_FALSE(home()->goPattern->activeSelf());

  profile->SetMusicStarCrownCount("song_c", 3);
  home()->Init(songA(), false);
  frames(1);
  EXPECT_TRUE(home()->goPattern->activeSelf());
  EXPECT_EQ(home()->patternUIToggleRoot->GetSelectIndex(), 0);
  EXPECT_TRUE(session->calls.empty());

  home()->patternUIToggleRoot->SelectToggle(1);
  EXPECT_EQ(profile->GamePattern, 1);
  EXPECT_EQ(session->calls, (std::vector<std::string>{"Endless"}));
  home()->patternUIToggleRoot->SelectToggle(0);
  EXPECT_EQ(profile->GamePattern, 0);
  EXPECT_EQ(session->calls.back(), "Normal");
}

TEST_F(HomeScreenTest, EndlessStarsShowOneTierWithItsOwnStars) {
  struct Case {
    int value;
    int tier;
    std::vector<int> lit;
  };
  const Case cases[] = {{0, 0, {}}, {3, 0, {0, 1, 2}}, {4, 1, {3}}, {9, 2, {6, 7, 8}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    home()->ShowEndlessStars(c.value);
    for (int t = 0; t < 3; ++t) EXPECT_EQ(home()->allEndlessList[t]->activeSelf(), t == c.tier) << "tier " << t;
    std::vector<int> lit;
    for (int i = 0; i < 9; ++i)
      if (home()->allEndlessStar[i]->activeSelf()) lit.push_back(i);
    EXPECT_EQ(lit, c.lit);
  }
}

TEST_F(HomeScreenTest, ShowDrawsTheSongRecords) {
  profile->SetNormalPatternStar("song_b", 2);
  profile->SetMaxScore("song_b", 5120);
  profile->SetPlayLevelNumber(7);
  home()->Init(DataCfg::datatable_levels.at(2), false);
  EXPECT_EQ(home()->musicNameText->text, "Song 2");
  EXPECT_EQ(home()->maxText->text, "5120");
  EXPECT_EQ(home()->lvText->text, "Lv.7");
  EXPECT_TRUE(home()->allNormalStar[1]->activeSelf());
  EXPECT_FALSE(home()->allNormalStar[2]->activeSelf());
  EXPECT_TRUE(home()->goDifficultyHard->activeSelf());
  EXPECT_FALSE(home()->goDifficultyNormal->activeSelf());
  EXPECT_FALSE(home()->goScoreText->activeSelf());  // no endless score yet
  EXPECT_EQ(profile->GetPlayLevel("song_b"), 1);
  EXPECT_TRUE(tokens()->node()->activeSelf());
  // Screens that land later keep their buttons hidden.
  EXPECT_FALSE(home()->musicButton->node()->activeSelf());
  EXPECT_FALSE(home()->loginRewardButton->node()->activeSelf());
}

TEST_F(HomeScreenTest, TrialCountdownTextsAndItsEnd) {
  EXPECT_EQ(InternalStartPlayUIPanel::TrialText(61), "00:01:01");
  EXPECT_EQ(InternalStartPlayUIPanel::TrialText(9), "00:00:09");
  EXPECT_EQ(InternalStartPlayUIPanel::TrialText(600), "00:10:00");

  // The countdown resumes from the wall clock one frame after the screen shows.
  ProfileTuning t = *profile;
  t.onTrialTime = 2;  // minutes
  profile->ApplyTuning(t);
  profile->SetNewRoleOnTrialData(1);
  clock.set({2026, 3, 5, 11, 58, 59, 0});
  profile->SetNewRoleOnTrialTimeData(stamp::DayAndTime(clock.now()));
  clock.set({2026, 3, 5, 12, 0, 0, 0});  // 61 s used, 59 left
  home()->Init(songA(), false);
  EXPECT_FALSE(home()->goTrialRole->activeSelf());
  frames(2);
  EXPECT_TRUE(home()->goTrialRole->activeSelf());
  EXPECT_EQ(home()->goTrialRoleText->text, "00:00:59");

  home()->SetUpdateRoleTrialTime(2);
  seconds(1.05f);
  EXPECT_EQ(home()->trialNumber, 1);
  EXPECT_EQ(home()->goTrialRoleText->text, "00:00:01");
  seconds(1.05f);
  EXPECT_FALSE(home()->isStartTimer);
  EXPECT_FALSE(home()->goTrialRole->activeSelf());
  EXPECT_EQ(profile->NewRoleOnTrialData(), 2);
}

TEST_F(HomeScreenTest, ExtraHealthVideoGrantsOneHealthOrReplaysItsTip) {
  adSdk.rewarded.queued = {true};
  startAds();
  ASSERT_TRUE(adSdk.rewarded.ready);
  home()->Init(songA(), false);
  home()->playVideoButton->node()->setActive(true);
  home()->PlayVideoButtonClick();
  ASSERT_TRUE(adSdk.display(AdFormat::Rewarded));
  ASSERT_TRUE(adSdk.reward());
  adSdk.hide(AdFormat::Rewarded);
  EXPECT_EQ(session->hp, 2);
  EXPECT_EQ(hud.energy, 2);
  EXPECT_TRUE(hud.isEnergy);
  EXPECT_FALSE(home()->playVideoButton->interactable);

  // No advert ready: nothing granted, the offer's tip plays again.
  adSdk.rewarded.ready = false;
  const int shown = home()->goNewTap->timesShown();
  home()->ShowAddHpTips();
  home()->GoAdButtonClick();
  EXPECT_EQ(session->hp, 2);
  EXPECT_EQ(home()->goNewTap->timesShown(), shown + 1);
  EXPECT_TRUE(home()->goAd->activeSelf());
}

TEST_F(HomeScreenTest, RedPointFlightLandsOnItsButtonAndLightsTheBadge) {
  home()->Init(songA(), false);
  home()->HideRedPoint(2);
  home()->RoleAnimator();
  EXPECT_EQ(profile->RoleUnlockRedPoint(), 1);
  EXPECT_TRUE(home()->roleCD->activeSelf());
  Time::setTimeScale(0);  // a paused level does not hold the flight back
  seconds(1.4f);
  EXPECT_TRUE(home()->roleCD->activeSelf());
  EXPECT_FALSE(home()->goShopRedPoint->activeSelf());
  seconds(0.2f);
  EXPECT_FALSE(home()->roleCD->activeSelf());
  EXPECT_TRUE(home()->goShopRedPoint->activeSelf());
  Time::setTimeScale(1);
}

TEST_F(HomeScreenTest, KeyboardSpacePlaysAndEscapeClosesTheSettingsAboveIt) {
  home()->Init(songA(), false);
  seconds(0.6f);
  home()->SetButtonClick();
  ASSERT_TRUE(settings()->node()->activeSelf());
  pressKey(Key::Escape);
  EXPECT_FALSE(settings()->node()->activeSelf());
  EXPECT_TRUE(home()->node()->activeSelf());
  pressKey(Key::Space);
  EXPECT_EQ(session->count("StartRun"), 1);
}

}  // namespace
}  // namespace rb::test
