#include "boot/LoadingUIPanel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Ui.h"

namespace rb {
namespace {

struct LoadingFixture : ::testing::Test {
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

TEST_F(LoadingFixture, FailureNodeRetriesOnceAndClearsOnHide) {
  panel->Show(false);
  int retries = 0;
  panel->ShowFailed([&] { ++retries; });
  EXPECT_TRUE(panel->failNode->activeSelf());
  panel->FailClick();
  EXPECT_EQ(retries, 1);
  EXPECT_FALSE(panel->failNode->activeSelf());
  panel->ShowFailed([&] { ++retries; });
  panel->Hide(false, true);
  EXPECT_FALSE(panel->failNode->activeSelf());
  EXPECT_FALSE(panel->failClickEvent);
  panel->FailClick();
  EXPECT_EQ(retries, 1);
}

// The failure card is a menu of its own: Enter retries, and while it shows the tap keys are
// its keys, not taps of the level behind it.
TEST_F(LoadingFixture, EnterOnTheFailureCardRetries) {
  panel->Show(false);
  int retries = 0;
  panel->ShowFailed([&] { ++retries; });
  engine.step(1.f / 60);
  EXPECT_TRUE(Input::menuKeys());
  Input::key(Key::Enter, true);
  engine.step(1.f / 60);
  Input::key(Key::Enter, false);
  engine.step(1.f / 60);
  EXPECT_EQ(retries, 1);
  EXPECT_FALSE(panel->failNode->activeSelf());
  EXPECT_FALSE(Input::menuKeys());
}

TEST_F(LoadingFixture, AdvertOverlaySpinsAFixedStepPerFrame) {
  Node* n = engine.scenes().entryScene()->createNode("LoadUI");
  LoadUI::Build(*n);
  auto* overlay = n->getComponent<LoadUI>();
  ASSERT_NE(overlay, nullptr);
  engine.step(1.f / 60);
  engine.step(1.f / 5);  // a long frame turns it no further than a short one
  EXPECT_NEAR(std::fmod(overlay->goLoading->localEulerAngles().z + 360.f, 360.f), 357.f, 1e-3f);
  overlay->ShowInFront(false);
  EXPECT_FALSE(n->activeSelf());
  overlay->ShowInFront(true);
  EXPECT_TRUE(n->activeSelf());
  overlay->TimerHide(0.5f);
  for (int i = 0; i < 40; ++i) engine.step(1.f / 60);
  EXPECT_FALSE(n->activeSelf());
}

}  // namespace
}  // namespace rb
