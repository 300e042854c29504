/*
 * Exercises what happens when a run dies: a three-second countdown under a free or a video revive,
 * the late decline button, and where the run goes once the offer is refused. A test builds a run,
 * hands it to the screen's Show, then moves time on in frames and presses buttons or keys. Results
 * are read from the screen's own fields and from the call lists that stand in for the level and
 * the home screen. Player progress must be set before Show, because the kind of offer is already
 * fixed when Show returns.
 */
#include <gtest/gtest.h>

#include "RewardsFixture.h"
#include "ads/ADUtility.h"
#include "ads/AdSettings.h"
#include "level/InternalUIController.h"
#include "level/LevelPorts.h"
#include "level/ProgressScoreUIPanel.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/scene/Ui.h"
#include "platform/sdk/AdScriptedSdk.h"
#include "ui/kit/Widgets.h"

namespace rb::test {
namespace {

// GoogleTest builds a new fixture for each test, so d starts as null. Both helpers dereference it,
// so a test has to assign d from death() before using them.
class DeathScreenTest : public RewardsFixture {
 protected:
  std::string shown() const { return d->countdownText->text; }
  bool noThanksUp() const { return d->goNoThanks->activeSelf(); }
  DeathScreen* d = nullptr;
};

TEST_F(DeathScreenTest, CountdownTicksEveryWholeSecondWhileTheLevelIsPausedAndOffersDeclineOnly03SecondsAfterZero) {
  scoreSongs(3);  // past the first levels: a video revive under the countdown
  // With game time stopped the countdown below must still run, so this fails if the screen ever
  // counts in scaled time.
  Time::setTimeScale(0);
  d = death();
  d->Show(run(500, 0.5f), 1);
  ASSERT_EQ(d->offer, DeathScreen::Offer::Video);
  EXPECT_TRUE(d->goContinue->activeSelf());
  EXPECT_FALSE(d->goGuide->activeSelf());

  // One row advances the clock by frames, then gives the expected text and the total of ticks so
  // far, not the ticks of that row.
  struct Step {
    int frames;
    const char* shown;
    int ticks;
  };
  // 64 frames a second; 3 at once, 2 and 1 on each whole second, 0 when it runs out.
  const Step steps[] = {{1, "3", 1}, {62, "3", 1}, {2, "2", 2}, {62, "2", 2}, {1, "1", 3}, {63, "1", 3}, {1, "0", 4}};
  int at = 0;
  // The text is the time left rounded up. After 63 frames 3 - 63/64 = 2.016 still shows 3; after
  // 65 frames 1.984 shows 2; after 128 frames exactly 1.0 shows 1; after 192 frames it is 0. The
  // field and the number of sounds played must agree at each stop.
  for (const Step& s : steps) {
    ticks64(s.frames);
    at += s.frames;
    EXPECT_EQ(shown(), s.shown) << "after " << at << " frames";
    EXPECT_EQ(d->ticks, s.ticks) << "after " << at << " frames";
    EXPECT_EQ(countSounds("Tick"), s.ticks);
  }
  EXPECT_TRUE(d->isStop);
  EXPECT_FLOAT_EQ(d->fillAmountImage->fillAmount, 0.f);
  EXPECT_FALSE(noThanksUp());
  // 17 frames are 0.266 s, and the Escape tap takes up the time to 0.297 s, just short of the 0.3
  // s wait. One more frame crosses it.
  ticks64(17);
  tap(Key::Escape);  // 0.297 s: nothing to decline with yet
  EXPECT_FALSE(noThanksUp());
  EXPECT_TRUE(d->node()->activeSelf());
  ticks64(1);  // 0.3125 s
  EXPECT_TRUE(noThanksUp());

  // The run does not end by itself.
  seconds(5);
  // Still four ticks after five idle seconds: the countdown does not restart or go below zero, and
  // the level has received no call until the player declines.
  EXPECT_EQ(d->ticks, 4);
  EXPECT_TRUE(d->node()->activeSelf());
  EXPECT_TRUE(level->calls.empty());

  tap(Key::Escape);
  EXPECT_FALSE(d->node()->activeSelf());
  EXPECT_EQ(level->calls, (std::vector<std::string>{"ResetLevel"}));
  EXPECT_EQ(d->starCrownCount, 1);  // 0.5 of the song: one star
}

TEST_F(DeathScreenTest, AccelerateJumpsToTheNextWholeSecondAndThreeTapsAt24EndTheCountdown) {
  scoreSongs(3);
  d = death();
  d->Show(run(500, 0.5f), 1);
  // Three frames of 0.2 s take 3 down to 2.4, a value between whole seconds, so the first press
  // has a fraction to drop: 2.4 to 2, then 1, then 0.
  frames(3, 0.2f);  // 2.4 s left
  ASSERT_NEAR(d->countdownTime, 2.4f, 1e-4f);
  EXPECT_EQ(shown(), "3");
  for (float expected : {2.f, 1.f, 0.f}) {
    d->accelerateButton->press();
    EXPECT_FLOAT_EQ(d->countdownTime, expected);
  }
  // A press only moves countdownTime. The next frame notices the zero, updates the text, sets
  // isStop and starts the wait for the decline button.
  EXPECT_FALSE(d->isStop);
  ticks64(1);
  EXPECT_EQ(shown(), "0");
  // 2 and 1 were passed between two frames, so no frame saw them and they made no tick.
  EXPECT_EQ(d->ticks, 2);  // 3 on the first frame, then 0
  EXPECT_TRUE(d->isStop);
  EXPECT_TRUE(d->IsNoThanksPending());
  seconds(0.3125f);
  EXPECT_TRUE(noThanksUp());
}

// Nobody accepts an offer here; it is shown and hidden. Showing a free revive is therefore enough
// to use it up.
TEST_F(DeathScreenTest, FreeRevivesDuringTheFirstLevelsThenTheVideo) {
  using Offer = DeathScreen::Offer;
  constexpr Offer F = Offer::Free, V = Offer::Video;
  struct Case {
    const char* name;
    int scored;           // songs with a score (0: the guide song is still being learnt)
    int completeNumbers;  // the stored first-levels counter
    std::vector<Offer> deaths;
  };
  // With one scored song a counter of 0 gives two free offers and then videos. A counter of 2 is
  // reset and gives the same, while 3 is kept and leads to a video at once. With two scored songs
  // the counter must be exactly 1 for the single free offer.
  const Case cases[] = {
      {"guide not yet run", 0, 0, {F, F, F, F}},
      {"first level: twice per app run", 1, 0, {F, F, V, V}},
      {"first level, stale counter is reset", 1, 2, {F, F, V}},
      {"first level after the third win keeps its counter", 1, 3, {V}},
      {"second level: once", 2, 1, {F, V, V}},
      {"two songs but counter not advanced", 2, 0, {V}},
      {"later levels", 3, 2, {V, V}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshProfile();
    scoreSongs(c.scored);
    if (c.scored == 0) profile->SetExternalGuide(0);
    profile->SetCompleteLevelNumbers(c.completeNumbers);
    // A fresh screen each case: the counter reset happens when the screen first shows.
    root->node()->destroy();
    frames(1);
    root = InternalUIRootUIPanel::Create(canvasNode);
    d = death();
    for (size_t k = 0; k < c.deaths.size(); ++k) {
      d->Show(run(300, 0.4f), 2);
      EXPECT_EQ(d->offer, c.deaths[k]) << "death " << k + 1;
      const bool free = c.deaths[k] == F;
      EXPECT_EQ(d->goGuide->activeSelf(), free);
      EXPECT_EQ(d->goContinue->activeSelf(), !free);
      const float before = d->countdownTime;
      ticks64(4);
      // Exact float equality is intended: a free offer must leave the time untouched, while four
      // frames take 1/16 s off under a video offer.
      EXPECT_EQ(d->countdownTime == before, free) << "a free offer halts the countdown";
      d->Hide();
    }
  }
}

TEST_F(DeathScreenTest, FreeReviveHandsTheRunBackToTheHomeScreenAndTheLevel) {
  scoreSongs(1);
  d = death();
  d->Show(run(420, 0.25f), 1);
  ASSERT_EQ(d->offer, DeathScreen::Offer::Free);
  hud->isStop = true;
  int homeBackgroundShut = 0;
  // The port's existing plug is taken out first so that this counter answers instead. The new plug
  // is kept in a local so that it lasts to the end of the test.
  wiring->Unplug(LevelPorts::shutHomeBackground);
  PortPlug shut = LevelPorts::shutHomeBackground.plug([&] { ++homeBackgroundShut; });
  tap(Key::Enter);
  EXPECT_FALSE(d->node()->activeSelf());
  EXPECT_EQ(d->reviveType, "Free");
  EXPECT_EQ(homeCalls, (std::vector<std::string>{"InitDeath song_2 score 420 revive"}));
  EXPECT_EQ(level->calls, (std::vector<std::string>{"Revive"}));
  EXPECT_FALSE(hud->isStop) << "the run goes on from the home screen's revive form";
  EXPECT_EQ(homeBackgroundShut, 1) << "the HUD shuts the home screen's dim background";
}

TEST_F(DeathScreenTest, DrivesTheLevelsOwnHud) {
  InternalUIController* levelHud = hud;
  ASSERT_NE(levelHud, nullptr);
  levelHud->Init(nullptr);
  // These flags and panels are set to the opposite of what Show should leave, so the checks cannot
  // pass on default values.
  levelHud->isStop = false;
  levelHud->isStay = true;
  ASSERT_TRUE(levelHud->progressScoreUIPanel);
  levelHud->progressScoreUIPanel->node()->setActive(true);
  levelHud->goHp->setActive(true);

  scoreSongs(1);
  d = death();
  d->Show(run(200, 0.3f), 1);
  EXPECT_TRUE(levelHud->isStop);
  EXPECT_FALSE(levelHud->isStay);
  EXPECT_FALSE(levelHud->progressScoreUIPanel->node()->activeSelf());
  EXPECT_FALSE(levelHud->goHp->activeSelf());
  d->goGuideButton->press();
  EXPECT_FALSE(levelHud->isStop);  // the run goes on from the home screen's revive form
}

TEST_F(DeathScreenTest, VideoReviveThatFailsResumesTheCountdownAndReplaysTheTipAndOneThatPaysRevives) {
  scoreSongs(3);
  d = death();
  d->Show(run(800, 0.7f), 1);
  // Half a second passes first, so a countdown that wrongly restarted at 3 after the failed video
  // would show up as more than the 2.5 s left.
  ticks64(32);
  const float left = d->countdownTime;
  d->continueButton->press();  // no ad service: the video cannot be shown
  EXPECT_EQ(d->reviveType, "Ads");
  EXPECT_TRUE(d->goContinueTips->node()->activeSelf());
  EXPECT_EQ(d->goContinueTips->timesShown(), 1);
  EXPECT_FALSE(d->isStop);
  ticks64(1);
  EXPECT_LT(d->countdownTime, left);
  EXPECT_TRUE(level->calls.empty());

  setDebug(true);  // the front grants at once
  d->continueButton->press();
  EXPECT_FALSE(d->node()->activeSelf());
  EXPECT_EQ(level->calls, (std::vector<std::string>{"Revive"}));
  // One call in total over both presses: the failed video must not have reached the home screen.
  EXPECT_EQ(homeCalls.size(), 1u);
}

TEST_F(DeathScreenTest, AVideoClosedBeforeItsEndRevivesNothingAndTheNextOneRevives) {
  AdScriptedSdk sdk;
  // Two entries, one for each of the two videos played in this test.
  sdk.rewarded.queued = {true, true};
  AdSettings settings;
  settings.sdkKey = "key";
  settings.rewardedUnitId = "rv";
  auto* service = entry->createNode("AdService")->addComponent<ADUtility>(&sdk, settings);
  service->InitAD();
  scoreSongs(3);
  d = death();
  d->Show(run(800, 0.7f), 1);
  ticks64(16);

  d->continueButton->press();
  // From the press until the advert closes the offer is frozen: the clock stands still and the
  // button is off. Closing without a reward undoes both, so the player can try again with the time
  // that was left.
  EXPECT_TRUE(d->isStop);
  EXPECT_FALSE(d->continueButton->interactable) << "one video at a time";
  const float left = d->countdownTime;
  ticks64(8);
  EXPECT_FLOAT_EQ(d->countdownTime, left) << "halted while the video plays";
  ASSERT_TRUE(sdk.display(AdFormat::Rewarded));
  ASSERT_TRUE(sdk.hide(AdFormat::Rewarded));  // closed early: no reward
  EXPECT_FALSE(d->isStop);
  EXPECT_TRUE(d->continueButton->interactable);
  ticks64(1);
  EXPECT_LT(d->countdownTime, left);
  EXPECT_TRUE(level->calls.empty());

  d->continueButton->press();
  ASSERT_TRUE(sdk.display(AdFormat::Rewarded));
  // The reward comes before the close, and it alone decides the revive. The close that follows
  // must not run the failure path, which would resume the countdown.
  ASSERT_TRUE(sdk.reward());
  sdk.hide(AdFormat::Rewarded);
  EXPECT_FALSE(d->node()->activeSelf());
  EXPECT_EQ(level->calls, (std::vector<std::string>{"Revive"}));
  ticks64(2);
  EXPECT_FALSE(d->node()->activeSelf()) << "the close after the reward does not bring the offer back";
}

// The video may answer after the screen went with its level: the answer finds nothing to act on.
TEST_F(DeathScreenTest, AVideoThatAnswersAfterTheScreenWentDoesNothing) {
  AdScriptedSdk sdk;
  sdk.rewarded.queued = {true};
  AdSettings settings;
  settings.sdkKey = "key";
  settings.rewardedUnitId = "rv";
  entry->createNode("AdService")->addComponent<ADUtility>(&sdk, settings)->InitAD();
  scoreSongs(3);
  d = death();
  d->Show(run(800, 0.7f), 1);
  d->continueButton->press();
  ASSERT_TRUE(sdk.display(AdFormat::Rewarded));
  root->node()->destroy();  // the level scene is replaced under the advert
  frames(1);
  // The screen went with its root, so the pointer is dropped; from here only the call lists can be
  // checked.
  d = nullptr;
  ASSERT_TRUE(sdk.reward());
  ASSERT_TRUE(sdk.hide(AdFormat::Rewarded));
  EXPECT_TRUE(level->calls.empty()) << "no revive for a screen that is gone";
  EXPECT_TRUE(homeCalls.empty());
}

TEST_F(DeathScreenTest, EndOfTheRunByKindOfRun) {
  struct Case {
    const char* name;
    bool guideRun;
    int score;
    float progress;
    bool endless;
    int loops;
    int challenge;
    bool panelShown;  // the revive offer appeared
    std::vector<std::string> level;
    std::string home;  // the challenge panel call, if any
    bool settlement;
    int stars;  // star count of the failed run
  };
  // Stars follow progress: 0.29 gives none, 0.4 one and 0.7 two. A challenge run or a second
  // endless loop leaves the level's call list empty, because the next screen takes over; the other
  // rows end in ResetLevel.
  const Case cases[] = {
      {"scoreless after the guide: straight to the retry",
       true,
       0,
       0.2f,
       false,
       0,
       0,
       false,
       {"ResetLevel"},
       "",
       false,
       0},
      {"scoreless during the guide is still offered", false, 0, 0.2f, false, 0, 0, true, {"ResetLevel"}, "", false, 0},
      {"normal run below the first star", true, 90, 0.29f, false, 0, 0, true, {"ResetLevel"}, "", false, 0},
      {"challenge run", true, 300, 0.7f, false, 0, 1, true, {}, "Challenge 1 2 0 0", false, 2},
      {"endless, first loop", true, 300, 0.4f, true, 0, 0, true, {"ResetLevel"}, "", false, 1},
      {"endless, second loop: to the results", true, 900, 0.4f, true, 1, 0, true, {}, "", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    level->calls.clear();
    homeCalls.clear();
    // The settlement screen and the call lists outlive a case, so they are cleared here or one
    // row's result would count for the next.
    settlement()->node()->setActive(false);
    scoreSongs(3);
    if (!c.guideRun) profile->SetExternalGuide(0);
    profile->SetChallengeLevelPattern(c.challenge);
    GameData g = run(c.score, c.progress);
    g.IsIfiniteMode = c.endless;
    g.IfiniteCount = c.loops;
    d = death();
    d->Show(g, 1);
    EXPECT_EQ(d->node()->activeSelf(), c.panelShown);
    // A scoreless run after the guide has already ended inside Show. Calling Over again could add
    // a second ResetLevel.
    if (d->node()->activeSelf()) d->Over();
    EXPECT_FALSE(d->node()->activeSelf());
    EXPECT_EQ(level->calls, c.level);
    EXPECT_EQ(homeCalls.empty() ? "" : homeCalls.front(), c.home);
    EXPECT_EQ(settlement()->node()->activeSelf(), c.settlement);
    EXPECT_EQ(d->starCrownCount, c.stars);
  }
  // The endless results count the completed loop: one crown for 0.4 of the second loop.
  EXPECT_EQ(settlement()->sumStarCrownCount, 4);
}

}  // namespace
}  // namespace rb::test
