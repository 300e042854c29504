// A live engine with a 1080 × 1920 canvas, a UI root built from the screens' templates with the
// level's own HUD in it, a profile over an in-memory store with a fixed local clock and a small
// song table, a level session that records what the screens ask of it, the scripted advert SDK
// behind the real ad service and placement front, and the game's wiring of the screens over the
// recording analytics SDK.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/ADUtility.h"
#include "ads/AdvertisingVideoController.h"
#include "ads/InterstitialPacing.h"
#include "data/DataCfg.h"
#include "level/BaseGameController.h"
#include "level/InternalUIController.h"
#include "platform/core/Clock.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Ui.h"
#include "platform/sdk/AdScriptedSdk.h"
#include "platform/store/MemorySettingsStore.h"
#include "profile/GameCacheData.h"
#include "screens/ScreenAnalytics.h"
#include "screens/ScreenWiring.h"
#include "screens/collection/RoleTemplates.h"
#include "screens/collection/SongListTemplates.h"
#include "screens/common/GoldUIPanel.h"
#include "screens/common/TokensUIPanel.h"
#include "screens/menus/InternalStartPlayUIPanel.h"
#include "screens/menus/MenuPorts.h"
#include "screens/menus/MenuTemplates.h"
#include "screens/menus/SetUIPanel.h"
#include "screens/menus/StopUIPanel.h"
#include "screens/rewards/RewardsPanels.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb::test {

// The level session as the screens see it: every call recorded as one word.
class RecordingSession : public BaseGameController {
 public:
  std::vector<std::string> calls;
  int hp = 1;
  void StartRun() override { calls.push_back("StartRun"); }
  void ReviveStart() override { calls.push_back("ReviveStart"); }
  void Pause(bool p) override { calls.push_back(p ? "Pause" : "Unpause"); }
  void ResetLevel() override { calls.push_back("ResetLevel"); }
  void GoNextLevel() override { calls.push_back("GoNextLevel"); }
  void SetIfiniteMode(bool on) override { calls.push_back(on ? "Endless" : "Normal"); }
  int GetHp() const override { return hp; }
  void SetHp(int v) override { hp = v; }
  int count(const std::string& c) const { return static_cast<int>(std::count(calls.begin(), calls.end(), c)); }
};

inline datatable_level songRow(int id, std::string path, int difficulty = 0) {
  datatable_level r;
  r.id = id;
  r.group = 1;
  r.musicPath = std::move(path);
  r.musicName = "Song " + std::to_string(id);
  r.artName = "Artist " + std::to_string(id);
  r.difficultyType = difficulty;
  return r;
}

class MenusFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    Time::reset();
    Input::reset();
    Screen::set(1080, 1920);
    Clock::install(&clock);
    InterstitialPacing::Reset();

    profile = std::make_unique<GameCacheData>(store);
    profile->Awake();
    DataCfg::datatable_levels.clear();
    for (const auto& r : {songRow(1, "song_a"), songRow(2, "song_b", 1), songRow(3, "song_c", 2), songRow(4, "song_d")})
      DataCfg::datatable_levels[r.id] = r;
    profile->InitData();
    profile->SetPlayerPlayMusicID("song_a");
    profile->SetGuideInternalStart(1);  // the first-run guide is done unless a test says otherwise
    profile->SetNewRoleOnTrialData(2);  // and the role trial was had: its offer stays away
    // Today's login reward is collected: the home screen opens nothing by itself that day.
    profile->SetLoginReward(profile->TodayStamp());
    wiring = std::make_unique<ScreenWiring>(store);

    engine = std::make_unique<Engine>();
    entry = engine->scenes().loadEntryScene("Entry");
    Node* canvasNode = entry->createNode("Canvas");
    canvasNode->addComponent<Canvas>();
    Node* level = entry->createNode("Level");
    session = level->addComponent<RecordingSession>();

    InternalUIRootUIPanel::ClearPanelTemplates();
    registerTemplates();
    root = InternalUIRootUIPanel::Create(canvasNode);
    root->Init(nullptr);
    hud = root->GetInternalUIController();
    frames(1);
  }
  void TearDown() override {
    engine.reset();
    InternalUIRootUIPanel::ClearPanelTemplates();
    InterstitialPacing::Reset();
    wiring.reset();
    profile.reset();
    DataCfg::Reset();
    Clock::install(nullptr);
    Input::reset();
    Time::reset();
    log::setQuiet(false);
  }

  // The game's screens and the level's HUD, as a level scene has them.
  virtual void registerTemplates() {
    RegisterMenuTemplates();
    RegisterSongListTemplates();
    RegisterRewardsPanels();
    RegisterRoleTemplates();
    InternalUIController::RegisterTemplate();
  }
  void frames(int n = 1, float dt = 1.f / 60) { engine->runFixed(n, dt); }
  void seconds(float s, float dt = 1.f / 60) { frames(static_cast<int>(s / dt + 0.5f), dt); }
  // A key pressed for one frame, the way the window feeds it.
  void pressKey(Key k) {
    Input::key(k, true);
    frames(1);
    Input::key(k, false);
    frames(1);
  }

  // The real ad service and placement front over the scripted SDK.
  void startAds() {
    Node* n = entry->createNode("Ads");
    AdSettings s;
    s.sdkKey = "k";
    s.rewardedUnitId = "rv";
    s.interstitialUnitId = "inter";
    s.bannerUnitId = "banner";
    s.AD_UNIT_ID = "open";
    s.productName = "Railbeat";
    adService = n->addComponent<ADUtility>(&adSdk, s, [] { return 1.7e9; });
    wiring->UseAdService(*adService);
    adFront = n->addComponent<AdvertisingVideoController>();
    adService->InitAD();
  }

  // Gives `n` songs a best score (and with it a completed count of n).
  void scoreSongs(int n) {
    const char* ids[] = {"song_a", "song_b", "song_c", "song_d"};
    for (int i = 0; i < n; ++i) profile->SetMaxScore(ids[i], 100 + i);
  }

  InternalStartPlayUIPanel* home() { return root->GetInternalStartUIPanel(); }
  StopUIPanel* stop() { return root->GetStopUIPanel(); }
  SetUIPanel* settings() { return root->GetSetUIPanel(); }
  TokensUIPanel* tokens() { return root->GetTokensUIPanel(); }
  GoldUIPanel* gold() { return root->GetGoldUIPanel(); }
  const datatable_level& songA() const { return DataCfg::datatable_levels.at(1); }

  ManualClock clock{LocalDateTime{2026, 3, 5, 12, 0, 0, 0}};
  ScreenAnalytics analytics;
  MemorySettingsStore store;
  std::unique_ptr<GameCacheData> profile;
  std::unique_ptr<Engine> engine;
  Scene* entry = nullptr;
  std::unique_ptr<ScreenWiring> wiring;
  RecordingSession* session = nullptr;
  InternalUIController* hud = nullptr;  // the level's own
  InternalUIRootUIPanel* root = nullptr;
  AdScriptedSdk adSdk;
  ADUtility* adService = nullptr;
  AdvertisingVideoController* adFront = nullptr;
};

}  // namespace rb::test
