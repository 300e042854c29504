// A level scene built the way the game builds it (session controller, scene parts, UI root and
// HUD) on a live engine with the headless audio device, optionally over the content catalogue
// of the built-in songs. Frames step the engine, then the mixer, like the app's frame loop.
// The level's ports are plugged with recording doubles of the start-up layer and the screens,
// and the analytics front with a context that knows nothing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analytics/AnalyticsPorts.h"
#include "data/DataPorts.h"
#include "data/datatable_level.h"
#include "level/GameControllerForRuntime.h"
#include "level/InternalUIController.h"
#include "level/LevelPorts.h"
#include "platform/assets/BeatTrackPlayer.h"
#include "platform/assets/LocalAssetCatalogue.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemorySettingsStore.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb::test {

class RecordingBoot : public LevelBoot {
 public:
  bool initLoading = false;
  int loginTime = 2;
  bool inAd = false;
  std::vector<std::string> calls;
  bool IsInitLoading() const override { return initLoading; }
  void SetInitLoading(bool on) override { initLoading = on; }
  int LoginTime() const override { return loginTime; }
  bool InAD() const override { return inAd; }
  void GotoLevel() override { calls.push_back("GotoLevel"); }
  void LoadingHide(bool banner) override { calls.push_back(banner ? "Hide+banner" : "Hide"); }
  void LoadingShowFailed(const SongLoadFailure&, std::function<void()>, std::function<void()>) override {
    calls.push_back("Failed");
  }
  void LoadingWaitingStart() override { calls.push_back("WaitStart"); }
  void LoadingWaiting(bool timedOut, float s) override {
    calls.push_back(std::string(timedOut ? "Waited:" : "AdCame:") + std::to_string(int(std::lround(s))));
  }
};

// The screens above the level stand in the panel root as bare panels: the death screen records
// what it is shown; the pause, home and settlement panels are there for the HUD to ask whether
// one is up (the pause screen shows itself when the level opens it, as the real one does), and
// the currency bar because every root makes one.
class StandInDeathScreen : public Behaviour, public DeathUIPanel {
 public:
  std::vector<int> types;
  void Show(const GameData&, int type) override { types.push_back(type); }
};

inline void RegisterStandInScreens() {
  using Root = InternalUIRootUIPanel;
  Root::RegisterPanelTemplate(Root::kDeathUIPanel,
                              {"DeathUIPanel", [](Node& n) { n.addComponent<StandInDeathScreen>(); }});
  Root::RegisterPanelTemplate(Root::kStopUIPanel, {"StopUIPanel", [](Node&) {}});
  Root::RegisterPanelTemplate(Root::kInternalStartUIPanel, {"InternalStartPlayUIPanel", [](Node&) {}});
  Root::RegisterPanelTemplate(Root::kSettlementUIPanel, {"SettlementUIPanel", [](Node&) {}});
  Root::RegisterPanelTemplate(Root::kTokensUIPanel, {"TokensUIPanel", [](Node&) {}});  // made with the root
}

// The screens the level opens, as the level's ports reach them.
struct RecordingScreens {
  std::vector<std::string> calls;
  std::vector<GameData> settled;
  std::vector<PortPlug> plug() {
    std::vector<PortPlug> p;
    p.push_back(LevelPorts::showHome.plug([this](const datatable_level&) { calls.push_back("Home"); }));
    p.push_back(LevelPorts::showSettlement.plug([this](const GameData& d) {
      settled.push_back(d);
      calls.push_back("Settlement");
    }));
    p.push_back(LevelPorts::showPause.plug([this](const GameData&, bool isFocus) {
      calls.push_back(isFocus ? "Pause:focus" : "Pause");
      if (auto* root = InternalUIRootUIPanel::Instance)
        root->GetPanelNode(InternalUIRootUIPanel::kStopUIPanel, InternalUIRootUIPanel::UIPanelType::Normal)
            ->setActive(true);
    }));
    p.push_back(LevelPorts::shutHomeBackground.plug([this] { calls.push_back("ShutHomeBackground"); }));
    return p;
  }
};

inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class SessionFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.f / 60;

  void SetUp() override {
    log::setQuiet(std::getenv("RB_LEVEL_LOG") == nullptr);
    audio = std::make_unique<AudioEngine>();
    plugs = screens.plug();
    plugs.push_back(LevelPorts::boot.plug(boot));
    contextPlug = AnalyticsPorts::context.plug(analytics);
    plugs.push_back(AnalyticsPorts::store.plug(analyticsStore));
    plugs.push_back(DataPorts::resourceUpdate.plug(downloads));
    RegisterStandInScreens();
    engine = std::make_unique<Engine>();
    scene = engine->scenes().loadEntryScene("Level");
    ctrl = GameControllerForRuntime::BuildLevelScene(*scene, Config());
    frames(1);
  }
  void TearDown() override {
    engine.reset();
    catalogue.reset();
    plugs.clear();
    contextPlug.unplug();
    InternalUIRootUIPanel::ClearPanelTemplates();
    audio.reset();
  }
  // The analytics front reads `context` from here on.
  void UseAnalyticsContext(AnalyticsContext& context) {
    contextPlug.unplug();
    contextPlug = AnalyticsPorts::context.plug(context);
  }
  // What the program gives the level; a test may ask for more (a report, an automatic start).
  virtual LevelRunConfig Config() { return LevelRunConfig{.audio = audio.get()}; }
  // Steps the engine; `check` runs between the game logic and the mixer of each frame.
  void frames(int n, const std::function<void()>& check = {}) {
    for (int i = 0; i < n; ++i) {
      engine->runFixed(1, kDt);
      if (check) check();
      audio->update(kDt);
    }
  }
  void UseContent() {
    catalogue = std::make_unique<LocalAssetCatalogue>(
        CatalogueConfig{.contentRoot = RB_LEVEL_CONTENT_DIR, .cacheDir = ::testing::TempDir()});
    catalogue->attachTo(*engine);
    catalogue->initialize();
  }
  std::vector<datatable_level> BuiltInSongs() {
    std::vector<datatable_level> out;
    auto table =
        parseSongTable(ReadText(std::filesystem::path(RB_LEVEL_CONTENT_DIR) / "data" / "datatable_level.json"));
    if (!table.ok()) return out;
    for (const auto& [id, song] : table.value())
      if (std::filesystem::exists(std::filesystem::path(RB_LEVEL_CONTENT_DIR) / "beats" / (song.musicPath + ".json")))
        out.push_back(song);
    return out;
  }
  // Loads `song` through the catalogue and waits for the runner.
  bool LoadThroughCatalogue(const datatable_level& song) {
    ctrl->musicInfo = song;
    ctrl->Initialize();
    for (int i = 0; i < 600 && ctrl->IsLoadingSong; ++i) {
      // The catalogue works on its own thread; the frames only pick up what it finished.
      if (catalogue) catalogue->drain(5);
      frames(1);
    }
    frames(1);
    if (ctrl->IsLoadingSong || !ctrl->mainBall)
      ADD_FAILURE() << "loading " << ctrl->IsLoadingSong << " runner " << (ctrl->mainBall != nullptr) << " track "
                    << ctrl->mplayer->hasTrack();
    return !ctrl->IsLoadingSong && ctrl->mainBall != nullptr;
  }
  // Lays out a made-up track directly ({ms, payload} at 1000 samples a second).
  void LoadTrack(std::vector<BeatEvent> events, float speed = 10, std::vector<float> speedAdd = {0, 0, 0}) {
    auto t = std::make_shared<BeatTrack>();
    t->name = "Made";
    t->sampleRate = 1000;
    t->tracks["Made"] = std::move(events);
    datatable_level song;
    song.id = 1;
    song.musicPath = "Made";
    song.scene = "LevelNeon";
    song.baseSpeed = speed;
    song.speedAdd = std::move(speedAdd);
    ctrl->musicInfo = song;
    // A quiet clip long enough for the track, so the music clock can be read.
    std::vector<float> pcm(size_t(48000 * 2 * 30), 0.f);
    auto clip = AudioClip::fromSamples("Made", pcm.data(), 48000 * 30, 2, 48000);
    ctrl->LoadFinish(t, clip.ok() ? clip.value() : AudioClipPtr{});
    frames(1);
  }
  InternalUIController* Hud() const { return ctrl->internalUI; }

  RecordingBoot boot;
  RecordingScreens screens;
  AnalyticsContext analytics;
  MemorySettingsStore analyticsStore;
  ResourceUpdateReporter downloads;  // the reports go nowhere
  std::vector<PortPlug> plugs;
  PortPlug contextPlug;
  std::unique_ptr<AudioEngine> audio;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<LocalAssetCatalogue> catalogue;
  Scene* scene = nullptr;
  GameControllerForRuntime* ctrl = nullptr;
};

}  // namespace rb::test
