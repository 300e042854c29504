#include "boot/LoadingUIPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analytics/AnalyticsPorts.h"
#include "platform/core/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Ui.h"

namespace rb {
namespace {

struct LoadingFixture : ::testing::Test {
  // The screen reports its loading times; nothing here reads them.
  AnalyticsContext analytics;
  PortPlug analyticsPlug = AnalyticsPorts::context.plug(analytics);
  Engine engine;
  LoadingUIPanel* panel = nullptr;
  void SetUp() override {
    engine.scenes().registerScene("Entry", 0, [this](Scene& s) { panel = LoadingUIPanel::Create(s); });
    engine.scenes().loadEntryScene("Entry");
    engine.step(1.f / 60);
  }
};

TEST_F(LoadingFixture, StartsHiddenAndOwnsTheInstance) {
  EXPECT_EQ(LoadingUIPanel::Instance, panel);
  EXPECT_FALSE(panel->isShown());
}

TEST_F(LoadingFixture, ProgressNeverMovesBackAndRoundsUp) {
  panel->Show(false);
  panel->Progress(0.6f);
  panel->Progress(0.3f);
  EXPECT_FLOAT_EQ(panel->fillImage->fillAmount, 0.6f);
  EXPECT_EQ(panel->progressText->text, "60%");
  panel->Progress(0.501f);
  EXPECT_EQ(panel->progressText->text, "60%");
  panel->Progress(0.601f);
  EXPECT_EQ(panel->progressText->text, "61%");
  // A new show starts the bar again from 0.
  panel->Hide(false, true);
  panel->Show(false);
  EXPECT_EQ(panel->progressText->text, "0%");
  panel->Progress(0.501f);
  EXPECT_EQ(panel->progressText->text, "51%");
  EXPECT_EQ(LoadingUIPanel::Percent(1.f), 100);
  EXPECT_EQ(LoadingUIPanel::Percent(0.f), 0);
}

TEST_F(LoadingFixture, FirstTwoShowsUseTheNormalLookThenTips) {
  panel->ShowInit();
  EXPECT_TRUE(panel->IsInitLoading);
  EXPECT_TRUE(panel->initNode->activeSelf());
  EXPECT_FALSE(panel->progressNode->activeSelf());
  panel->HideInit();
  EXPECT_FALSE(panel->isShown());
  EXPECT_TRUE(panel->progressNode->activeSelf());

  panel->Show(false);  // the first level after start-up: second show
  EXPECT_TRUE(panel->goNormal->activeSelf());
  panel->Hide(false, true);
  panel->Show(false);  // a later song change
  EXPECT_FALSE(panel->goNormal->activeSelf());
  EXPECT_TRUE(panel->goTips->activeSelf());
  EXPECT_FALSE(panel->tipsText->text.empty());
  panel->Hide(false, true);
  panel->Show(true);  // an explicit first-look request wins
  EXPECT_TRUE(panel->goNormal->activeSelf());
}

TEST_F(LoadingFixture, FailureCardSaysWhatFailedAndOffersOnlyWhatCanMendIt) {
  using Cause = SongLoadFailure::Cause;
  struct Case {
    const char* what;
    SongLoadFailure failure;
    bool retry, home;  // the actions the level hands over
    const char* title;
    std::vector<std::string> says, never;
  };
  const Case cases[] = {
      {"a broken download",
       {Cause::Connection, "Neon Causeway", "Morning Lanterns"},
       true,
       true,
       "Loading failed",
       {"Neon Causeway", "could not be downloaded", "Check your connection", "Morning Lanterns"},
       {"set aside"}},
      {"a damaged file",
       {Cause::Damaged, "Neon Causeway", "Morning Lanterns"},
       false,
       true,
       "Song unavailable",
       {"Neon Causeway", "damaged", "set aside", "Morning Lanterns"},
       {"connection"}},
      {"a song the device lacks",
       {Cause::Missing, "Neon Causeway", "Morning Lanterns"},
       false,
       true,
       "Song unavailable",
       {"not among the songs on this device", "Morning Lanterns"},
       {"connection"}},
      {"nothing left to play",
       {Cause::Damaged, "Neon Causeway", ""},
       false,
       false,
       "Song unavailable",
       {"No other song can be played", "reinstalling"},
       {"connection"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel->Show(false);
    int retries = 0, homes = 0;
    std::function<void()> retry, home;
    if (c.retry) retry = [&] { ++retries; };
    if (c.home) home = [&] { ++homes; };
    panel->ShowFailed(c.failure, retry, home);
    ASSERT_TRUE(panel->failNode->activeSelf());
    EXPECT_EQ(panel->failTitle->text, c.title);
    const std::string& text = panel->failMessage->text;
    for (const std::string& part : c.says) EXPECT_NE(text.find(part), std::string::npos) << text;
    for (const std::string& part : c.never) EXPECT_EQ(text.find(part), std::string::npos) << text;
    EXPECT_EQ(panel->retryButton->node()->activeSelf(), c.retry);
    EXPECT_EQ(panel->homeButton->node()->activeSelf(), c.home);
    EXPECT_EQ(panel->quitButton->node()->activeSelf(), !c.retry && !c.home);
    if (c.retry) {
      panel->FailClick();
      EXPECT_EQ(retries, 1);
      EXPECT_FALSE(panel->failNode->activeSelf());
      panel->ShowFailed(c.failure, retry, home);
    }
    if (c.home) {
      panel->HomeClick();
      EXPECT_EQ(homes, 1);
      EXPECT_EQ(retries, c.retry ? 1 : 0);
      EXPECT_FALSE(panel->failNode->activeSelf());
    }
    if (!c.retry && !c.home) {
      panel->QuitClick();
      EXPECT_TRUE(engine.quitRequested());
    }
    // Hiding the screen drops the actions: a late press does nothing.
    panel->ShowFailed(c.failure, retry, home);
    panel->Hide(false, true);
    EXPECT_FALSE(panel->failNode->activeSelf());
    panel->FailClick();
    panel->HomeClick();
    EXPECT_EQ(retries, c.retry ? 1 : 0);
    EXPECT_EQ(homes, c.home ? 1 : 0);
  }
}

// The failure card is a menu of its own: Enter presses the first action it offers (Retry,
// else Home, else Quit), and while it shows the tap keys are its keys, not taps of the level
// behind it.
TEST_F(LoadingFixture, EnterOnTheFailureCardPressesItsFirstAction) {
  struct Case {
    const char* what;
    bool retry, home;     // the actions the level hands over
    const char* pressed;  // what Enter presses
  };
  // Quit last: the engine keeps its quit request.
  const Case cases[] = {{"retry and home", true, true, "retry"},
                        {"retry alone", true, false, "retry"},
                        {"home alone", false, true, "home"},
                        {"neither", false, false, "quit"}};
  const SongLoadFailure failure{SongLoadFailure::Cause::Connection, "Neon Causeway", "Morning Lanterns"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel->Show(false);
    std::vector<std::string> pressed;
    std::function<void()> retry, home;
    if (c.retry) retry = [&] { pressed.push_back("retry"); };
    if (c.home) home = [&] { pressed.push_back("home"); };
    panel->ShowFailed(failure, retry, home);
    engine.step(1.f / 60);
    EXPECT_TRUE(Input::menuKeys());
    Input::key(Key::Enter, true);
    engine.step(1.f / 60);
    Input::key(Key::Enter, false);
    engine.step(1.f / 60);
    if (engine.quitRequested()) pressed.push_back("quit");
    EXPECT_EQ(pressed, std::vector<std::string>{c.pressed});
    EXPECT_EQ(panel->failNode->activeSelf(), std::string(c.pressed) == "quit") << "a way out closes the card";
    panel->Hide(false, true);
    engine.step(1.f / 60);
    EXPECT_FALSE(Input::menuKeys());
  }
}

}  // namespace
}  // namespace rb
