// The in-level HUD and its progress bar: misses and energy, the focus-loss pause, the coin
// count-up, the invincibility countdown, the skill bar and the star markers.
#include <algorithm>
#include <cmath>

#include "SessionFixture.h"
#include "level/ImageShineMaterialAnimation.h"
#include "level/LoadUI.h"
#include "level/ProgressScoreUIPanel.h"
#include "level/StateAnimator.h"
#include "platform/core/Time.h"
#include "platform/scene/Ui.h"
#include "platform/store/MemorySettingsStore.h"
#include "profile/GameCacheData.h"

namespace rb::test {
namespace {

class HudTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    LoadTrack({{1000, 1}, {2000, 100}});
    ASSERT_NE(Hud(), nullptr);
  }
  // The loudest sample the headless device mixes while `n` more frames go by.
  float PeakOver(int n) {
    frames(n);
    float peak = 0;
    for (float v : audio->headlessDevice()->captured()) peak = std::max(peak, std::fabs(v));
    return peak;
  }
};

TEST_F(HudTest, DeathsCountAMissAndRevivesRestoreTheEnergy) {
  struct Case {
    const char* name;
    bool soundOff;
    std::vector<std::vector<int>> calls;  // number, hp, type
    int energy, misses;
    bool stay;
    bool deathHeard;
  };
  const std::vector<Case> cases = {
      {"death with no health", false, {{0, 0, 2}}, 0, 1, true, true},
      {"death with sound off", true, {{0, 0, 1}}, 0, 1, true, false},
      {"revive with one health", false, {{0, 0, 2}, {1, 1, -1}}, 1, 1, true, true},
      {"health loss with health left", false, {{-1, 1, -1}}, 0, 1, false, false},
  };
  HeadlessAudioDevice* device = audio->headlessDevice();
  ASSERT_NE(device, nullptr);
  device->setCapture(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySettingsStore store;
    GameCacheData profile(store);
    ASSERT_TRUE(profile.Awake());
    profile.SetSetVoice(c.soundOff ? 1 : 0);
    InternalUIController* hud = Hud();
    hud->Init(ctrl);
    hud->isStay = false;
    device->clearCaptured();
    for (const auto& k : c.calls) hud->SetPlayerHPUI(k[0], k[1], k[2]);
    EXPECT_EQ(hud->energy, c.energy);
    EXPECT_EQ(hud->missTimes, c.misses);
    EXPECT_EQ(hud->isStay, c.stay);
    // The level's music is silent and stopped here, so whatever is mixed is the death sound.
    const float peak = PeakOver(40);
    if (c.deathHeard)
      EXPECT_GT(peak, 0.1f) << "the death sound is heard";
    else
      EXPECT_EQ(peak, 0.f) << "nothing plays";
    // The banner shows for a negative number only (a health loss), not for a death at health 0.
    EXPECT_EQ(hud->goMiss->activeSelf(), c.calls[0][0] < 0);
  }
}

TEST_F(HudTest, LosingFocusPausesARunningLevelOnce) {
  InternalUIController* hud = Hud();
  screens.calls.clear();

  hud->OnApplicationFocus(false);
  EXPECT_TRUE(screens.calls.empty()) << "not running yet";

  ctrl->StartRun();
  frames(2);
  boot.inAd = true;
  hud->OnApplicationFocus(false);
  EXPECT_TRUE(screens.calls.empty()) << "an advert is in front";

  boot.inAd = false;
  ctrl->currentGameData.IsSuccess = true;
  hud->OnApplicationFocus(false);
  EXPECT_EQ(screens.calls, std::vector<std::string>{"Pause:focus"});
  EXPECT_FALSE(ctrl->currentGameData.IsSuccess);
  hud->OnApplicationFocus(false);
  EXPECT_EQ(screens.calls.size(), 1u) << "the pause screen is already up";
  hud->OnApplicationFocus(true);
  EXPECT_EQ(screens.calls.size(), 1u);
}

// The advert layer's view of the HUD: the UI root's advert overlay comes in front of every
// screen while a video is fetched, and goes again.
TEST_F(HudTest, TheAdvertOverlayShowsInFrontOfTheScreensAndGoes) {
  InternalUIController* hud = Hud();
  AdHud* view = hud;  // what the advert layer holds
  InternalUIRootUIPanel* root = ctrl->uiRootUIPanel;
  Node* pause = root->GetPanelNode(InternalUIRootUIPanel::kStopUIPanel, InternalUIRootUIPanel::UIPanelType::Normal);
  pause->setActive(true);
  view->ShowHideLoad(true);
  ASSERT_TRUE(root->HasPanel(InternalUIRootUIPanel::kLoadUI));
  LoadUI* overlay = root->GetloadUI();
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->node()->activeInHierarchy());
  EXPECT_EQ(overlay->node()->parent(), root->notificationUIPanelParent) << "drawn over the ordinary screens";
  EXPECT_EQ(overlay->node()->parent()->child(overlay->node()->parent()->childCount() - 1), overlay->node());
  view->ShowHideLoad(false);
  EXPECT_FALSE(overlay->node()->activeInHierarchy());
  view->SetInsertScreen(true);
  EXPECT_TRUE(hud->isInsertScreen);
}

TEST_F(HudTest, TheAdvertOverlaySpinsAFixedStepPerFrame) {
  Node* n = scene->createNode("LoadUI");
  LoadUI::Build(*n);
  auto* overlay = n->getComponent<LoadUI>();
  ASSERT_NE(overlay, nullptr);
  frames(1);
  engine->runFixed(1, 1.f / 5);  // a long frame turns it no further than a short one
  EXPECT_NEAR(std::fmod(overlay->goLoading->localEulerAngles().z + 360.f, 360.f), 357.f, 1e-3f);
  overlay->ShowInFront(false);
  EXPECT_FALSE(n->activeSelf());
  overlay->ShowInFront(true);
  EXPECT_TRUE(n->activeSelf());
  overlay->TimerHide(0.5f);
  frames(40);
  EXPECT_FALSE(n->activeSelf());
}

TEST_F(HudTest, TheCoinCounterCountsInWholeNumbersAndEndsExactly) {
  InternalUIController* hud = Hud();
  hud->SetCoinsNumber(7);
  std::vector<std::string> shown;
  for (int i = 0; i < 40; ++i) {
    frames(1);
    shown.push_back(hud->coinsText->text);
  }
  EXPECT_EQ(shown.back(), "7");
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& s) { return s != "0" && s != "7"; }))
      << "it counts through the numbers between";
  int last = 0;
  for (const auto& s : shown) {
    ASSERT_EQ(s.find_first_not_of("0123456789"), std::string::npos) << s;
    EXPECT_GE(std::stoi(s), last);
    last = std::stoi(s);
  }
  // A new count starts from what is shown, and runs on while the game's time is stopped.
  Time::setTimeScale(0);
  hud->SetCoinsNumber(9);
  frames(40);
  Time::setTimeScale(1);
  EXPECT_EQ(hud->coinsText->text, "9");
}

TEST_F(HudTest, PlayTimeInvincibilityCountdownAndSkillBar) {
  InternalUIController* hud = Hud();
  hud->isStop = false;
  frames(75);
  EXPECT_EQ(hud->Duration(), 2) << "1.25 s played rounds up";
  hud->isStop = true;
  frames(60);
  EXPECT_EQ(hud->Duration(), 2);

  hud->ShowInvincibleTime(3);
  EXPECT_TRUE(hud->goInvincible->activeSelf());
  frames(1);
  EXPECT_EQ(hud->invincibleText->text, "3");
  frames(90);
  EXPECT_EQ(hud->invincibleText->text, "2");
  frames(95);
  EXPECT_FALSE(hud->goInvincible->activeSelf());

  hud->InternalUIStartAnimatorStart();
  struct Step {
    float value;
    float fill;
    bool full, marker;
  };
  for (const Step& s : {Step{0.5f, 0.5f, false, false}, Step{0.9f, 0.9f, false, true}, Step{1.f, 1.f, true, true},
                        Step{0.2f, 0.2f, false, false}}) {
    hud->SkillUiUpdate(s.value);
    EXPECT_FLOAT_EQ(hud->skillFill->fillAmount, s.fill) << s.value;
    EXPECT_EQ(hud->isSkillType, s.full) << s.value;
    EXPECT_EQ(hud->goSkillFull->activeSelf(), s.marker) << s.value;
  }
  hud->SkillUiUpdate(1);
  hud->SkillAnimator();
  hud->SkillAnimator();
  frames(70);
  EXPECT_EQ(hud->goSkillPool.size(), 2u) << "the pops go back to the pool after a second";
  hud->goSkill->setActive(false);
  hud->SkillUiUpdate(0.95f);
  EXPECT_EQ(hud->skillFill->fillAmount, 0) << "an inactive bar stays empty";
}

using HudSkillBarTest = SessionFixture;

TEST_F(HudSkillBarTest, PickupsFillTheBarAsTheirFlightsLand) {
  // Each pickup follows a tap, on the lane the hop lands on, so auto-play collects all three.
  LoadTrack({{1000, 1}, {1300, 8}, {2000, 1}, {2300, 8}, {3000, 1}, {3300, 8}, {4000, 100}});
  InternalUIController* hud = Hud();
  ASSERT_EQ(ctrl->allPickable.size(), 3u);
  hud->InternalUIStartAnimatorStart();
  hud->InternalUIStartAnimator();
  ctrl->autoPlay = true;
  ctrl->StartRun();
  std::vector<float> fills{hud->skillFill->fillAmount};
  bool filledBeforeLanding = false;
  for (int i = 0; i < 60 * 8 && ctrl->outcome == "running"; ++i) {
    const int coins = ctrl->currentGameData.Coin;
    frames(1);
    // A pickup counts its coin on contact; its step of the bar waits for the flight.
    if (ctrl->currentGameData.Coin > coins && hud->skillFill->fillAmount > fills.back()) filledBeforeLanding = true;
    if (hud->skillFill->fillAmount != fills.back()) fills.push_back(hud->skillFill->fillAmount);
  }
  frames(60);
  if (hud->skillFill->fillAmount != fills.back()) fills.push_back(hud->skillFill->fillAmount);
  EXPECT_EQ(ctrl->currentGameData.Coin, 3);
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_FLOAT_EQ(fills[1], 1 / 3.f);
  EXPECT_FLOAT_EQ(fills[2], 2 / 3.f);
  EXPECT_FLOAT_EQ(fills[3], 1.f);
  EXPECT_FALSE(filledBeforeLanding);
  EXPECT_TRUE(hud->isSkillType) << "the last pickup fills the bar";
  // A full bar glints: the shine sweeps across it and rests past its edge between glints.
  float low = 1, high = 0;
  for (int i = 0; i < 120; ++i) {
    frames(1);
    low = std::min(low, hud->skillShine->Percent);
    high = std::max(high, hud->skillShine->Percent);
  }
  EXPECT_LT(low, 0.1f);
  EXPECT_EQ(high, 1.f);
  // A new run empties it, and the next pickup starts from there.
  hud->SkillUiUpdate(0);
  EXPECT_FLOAT_EQ(hud->NextSkillValue(), 1 / 3.f);
  frames(1);
  EXPECT_EQ(hud->skillShine->Percent, 1.f) << "no glint on a bar that is not full";
}

TEST_F(HudTest, StarMarkersLightAtTheirThresholdsAndDimOneStepAtATime) {
  ProgressScoreUIPanel* bar = Hud()->progressScoreUIPanel;
  bar->InitEndlessMode(1);
  ASSERT_EQ(bar->starList.size(), 3u);
  const float p0 = GameCacheData::GetStarCrownPercentage(0);
  const float p1 = GameCacheData::GetStarCrownPercentage(1);
  const float p2 = GameCacheData::GetStarCrownPercentage(2);
  auto lit = [&] {
    std::string s;
    for (auto* m : bar->starList) s += m->lit ? '*' : '.';
    return s;
  };
  struct Step {
    float progress;
    int count;
    std::string lit;
  };
  const std::vector<Step> steps = {
      {p0 - 0.01f, 0, "..."}, {p0, 1, "*.."},         {p1 + 0.01f, 2, "**."}, {p2, 3, "***"},
      {p0 - 0.05f, 2, "**."}, {p0 - 0.05f, 1, "*.."}, {p0 - 0.05f, 0, "..."},
  };
  for (const auto& s : steps) {
    bar->ProgressUpDate(s.progress);
    EXPECT_EQ(bar->starCrownCount, s.count) << s.progress;
    EXPECT_EQ(lit(), s.lit) << s.progress;
  }
  EXPECT_FLOAT_EQ(bar->progressImage->fillAmount, p0 - 0.05f);
  // From zero straight past the top threshold only the top marker lights.
  bar->InitEndlessMode(2);
  bar->ProgressUpDate(1);
  EXPECT_EQ(lit(), "..*");

  bar->ScoreUpDate(50);
  frames(6);
  const int mid = std::stoi(bar->scoreText->text);
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 50);
  frames(10);
  EXPECT_EQ(bar->scoreText->text, "50");
  EXPECT_EQ(bar->scoreTextTwo->text, "50");
}

TEST_F(HudTest, TheSessionDrivesTheHudThroughARun) {
  InternalUIController* hud = Hud();
  hud->InternalUIStartAnimatorStart();
  hud->InternalUIStartAnimator();
  ctrl->autoPlay = true;
  ctrl->StartRun();
  for (int i = 0; i < 60 * 10 && ctrl->outcome == "running"; ++i) frames(1);
  EXPECT_EQ(ctrl->outcome, "finished");
  frames(20);
  EXPECT_EQ(hud->progressScoreUIPanel->scoreText->text, "1");
  EXPECT_EQ(hud->progressScoreUIPanel->starCrownCount, 3);
  EXPECT_EQ(hud->missTimes, 0);
  EXPECT_EQ(hud->energy, 1);
}

}  // namespace
}  // namespace rb::test
