// The menu screens over a real level session: the level shows the home screen when its song
// is laid out, play starts the run, the HUD's stop button and a focus loss open the pause
// screen, resuming lets the run go on, and leaving resets the level.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "data/DataCfg.h"
#include "level/GameControllerForRuntime.h"
#include "level/InternalUIController.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Clock.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/input/InputScript.h"
#include "platform/input/SdlInput.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/HouseAdSdk.h"
#include "platform/store/MemorySettingsStore.h"
#include "profile/GameCacheData.h"
#include "screens/ScreenWiring.h"
#include "screens/collection/RoleTemplates.h"
#include "screens/menus/InternalStartPlayUIPanel.h"
#include "screens/menus/MenuTemplates.h"
#include "screens/menus/StopUIPanel.h"
#include "screens/rewards/RewardsPanels.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb::test {
namespace {

class RealLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    Clock::install(&clock);
    profile = std::make_unique<GameCacheData>(store);
    profile->Awake();
    profile->SetGuideInternalStart(1);
    audio = std::make_unique<AudioEngine>();
    wiring = std::make_unique<ScreenWiring>(store);
    engine = std::make_unique<Engine>();
    InternalUIRootUIPanel::ClearPanelTemplates();
    RegisterMenuTemplates();
    RegisterRewardsPanels();
    RegisterRoleTemplates();
    scene = engine->scenes().loadEntryScene("Level");
    ctrl = GameControllerForRuntime::BuildLevelScene(*scene, {.audio = audio.get()});
    frames(1);
  }
  void TearDown() override {
    engine.reset();
    InternalUIRootUIPanel::ClearPanelTemplates();
    wiring.reset();
    audio.reset();
    profile.reset();
    DataCfg::Reset();
    Clock::install(nullptr);
    log::setQuiet(false);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine->runFixed(1, 1.f / 60);
      audio->update(1.f / 60);
    }
  }
  // Taps a second apart from 1 s, laid out directly from a made-up track over a quiet clip.
  void LoadSong() {
    auto t = std::make_shared<BeatTrack>();
    t->name = "Made";
    t->sampleRate = 1000;
    for (int i = 0; i < 5; ++i) t->tracks["Made"].push_back({1000 + 1000 * i, 1});
    t->tracks["Made"].push_back({6000, 100});
    datatable_level song;
    song.id = 1;
    song.musicPath = "Made";
    song.musicName = "Made Song";
    song.scene = "LevelNeon";
    song.baseSpeed = 10;
    song.speedAdd = {0, 0, 0};
    ctrl->musicInfo = song;
    std::vector<float> pcm(size_t(48000 * 2 * 10), 0.f);
    auto clip = AudioClip::fromSamples("Made", pcm.data(), 48000 * 10, 2, 48000);
    ctrl->LoadFinish(t, clip.ok() ? clip.value() : AudioClipPtr{});
    frames(1);
  }
  InternalStartPlayUIPanel* home() const { return InternalUIRootUIPanel::Instance->GetInternalStartUIPanel(); }
  StopUIPanel* stop() const { return InternalUIRootUIPanel::Instance->GetStopUIPanel(); }

  ManualClock clock{LocalDateTime{2026, 3, 5, 12, 0, 0, 0}};
  MemorySettingsStore store;
  std::unique_ptr<GameCacheData> profile;
  std::unique_ptr<AudioEngine> audio;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<ScreenWiring> wiring;
  Scene* scene = nullptr;
  GameControllerForRuntime* ctrl = nullptr;

  // A resume counts the player in: the run stands still, then plays.
  void CountIn() {
    EXPECT_TRUE(ctrl->CountingIn());
    EXPECT_FALSE(ctrl->Playing);
    for (int i = 0; i < 600 && ctrl->CountingIn(); ++i) frames(1);
    EXPECT_TRUE(ctrl->Playing);
  }
};

TEST_F(RealLevelTest, HomePlayPauseAndResumeOverTheRunningLevel) {
  LoadSong();
  ASSERT_NE(InternalUIRootUIPanel::Instance, nullptr);
  ASSERT_TRUE(home()->node()->activeSelf());
  EXPECT_EQ(home()->musicNameText->text, "Made Song");
  InternalUIController* hud = ctrl->internalUI;
  ASSERT_NE(hud, nullptr);
  EXPECT_TRUE(hud->isStop);
  EXPECT_FALSE(ctrl->Running);

  frames(40);
  home()->playButton->press();
  EXPECT_TRUE(ctrl->Running);
  EXPECT_TRUE(ctrl->Playing);
  EXPECT_FALSE(hud->isStop);
  EXPECT_FALSE(home()->node()->activeSelf());
  frames(10);

  hud->StopButtonClick();
  ASSERT_TRUE(stop()->node()->activeSelf());
  EXPECT_TRUE(stop()->quitButton->node()->activeSelf());
  EXPECT_FALSE(ctrl->Playing);
  stop()->resumrButton->press();
  CountIn();

  // Losing focus pauses with no way out but resuming, and only once.
  hud->OnApplicationFocus(false);
  ASSERT_TRUE(stop()->node()->activeSelf());
  EXPECT_FALSE(stop()->quitButton->node()->activeSelf());
  hud->OnApplicationFocus(false);
  EXPECT_TRUE(stop()->node()->activeSelf());
  stop()->resumrButton->press();
  CountIn();
}

TEST_F(RealLevelTest, EscapePausesTheRunOnlyWhileTheStopButtonIsThere) {
  LoadSong();
  frames(40);
  home()->playButton->press();
  frames(5);
  InternalUIController* hud = ctrl->internalUI;
  ASSERT_NE(hud->stopButton, nullptr);
  const bool stopShown = hud->stopButton->node()->activeInHierarchy();
  auto escape = [&] {
    Input::key(Key::Escape, true);
    frames(1);
    Input::key(Key::Escape, false);
    frames(1);
  };
  escape();
  EXPECT_EQ(stop()->node()->activeSelf(), stopShown);
  // After the guide song the stop button is always there.
  stop()->Hide();
  profile->SetExternalGuide(4);
  hud->InternalUIStartAnimator();
  ASSERT_TRUE(hud->stopButton->node()->activeInHierarchy());
  escape();
  ASSERT_TRUE(stop()->node()->activeSelf());
  EXPECT_TRUE(stop()->quitButton->node()->activeSelf());
  EXPECT_FALSE(ctrl->Playing);
  escape();  // closes the pause screen again
  EXPECT_FALSE(stop()->node()->activeSelf());
  CountIn();
}

// A house advert over the game takes every key: neither the run's pause key nor the pause
// screen's Escape reaches what lies under it, and both work again once it closes. The keys come
// as SDL events, the way a keyboard's do.
TEST_F(RealLevelTest, NoKeyReachesTheGameUnderAnAdvert) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlInput input;
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  auto escape = [&] {
    for (bool down : {true, false}) {
      ASSERT_TRUE(SdlInput::push(ScriptControl::keyboard(Key::Escape), down));
      input.pump();
      frames(1);
    }
  };
  HouseAdConfig config;
  config.loadLatency = 0;
  HouseAdSdk adverts(config);
  adverts.attach(scene->createNode("HouseAdOverlay"));
  auto advert = [&]() -> HouseAdView* {
    adverts.loadRewarded("unit");
    frames(2);
    adverts.showRewarded("unit", "test");
    frames(2);
    return adverts.currentView();
  };

  LoadSong();
  frames(40);
  home()->playButton->press();
  profile->SetExternalGuide(4);  // past the guide song the stop button is there
  ctrl->internalUI->InternalUIStartAnimator();
  frames(5);
  ASSERT_TRUE(ctrl->internalUI->stopButton->node()->activeInHierarchy());
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "on the pause screen" : "during the run");
    HouseAdView* view = advert();
    ASSERT_NE(view, nullptr);
    escape();
    EXPECT_EQ(stop()->node()->activeSelf(), paused) << "the key reached the game under the advert";
    view->close();
    frames(2);
    ASSERT_EQ(adverts.currentView(), nullptr);
    escape();
    EXPECT_EQ(stop()->node()->activeSelf(), !paused) << "the key works once the advert has gone";
    EXPECT_EQ(ctrl->Playing || ctrl->CountingIn(), paused) << "on, or counting in to go on";
  }
}

TEST_F(RealLevelTest, LeavingFromThePauseResetsTheLevel) {
  LoadSong();
  frames(40);
  home()->playButton->press();
  frames(30);
  ctrl->internalUI->StopButtonClick();
  stop()->QuitButtonCilck();
  stop()->YesButtonCilck();
  frames(2);
  EXPECT_FALSE(stop()->node()->activeSelf());
  EXPECT_FALSE(ctrl->Running);
  EXPECT_EQ(ctrl->currentGameData.Progress, 0.f);
}

}  // namespace
}  // namespace rb::test
