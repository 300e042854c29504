// A live engine with a 1080 × 1920 canvas, a profile over an in-memory store with three
// songs, the panel root with the result screens and the level's own HUD, a level that records
// what the screens ask of it, the advert front (no ad service: a video fails, unless the
// development switch grants it at once) and the game's wiring of the screens over the
// recording analytics SDK. The home screen's revive form, the challenge panel and the sounds
// are recorded; there is no currency bar, so the coin flight lands at once.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdvertisingVideoController.h"
#include "boot/Launch.h"
#include "data/DataCfg.h"
#include "level/BaseGameController.h"
#include "level/InternalUIController.h"
#include "notifications/AndroidNotificationSender.h"
#include "platform/core/Clock.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/store/MemorySettingsStore.h"
#include "profile/GameCacheData.h"
#include "screens/ScreenAnalytics.h"
#include "screens/ScreenWiring.h"
#include "screens/common/ScreenPorts.h"
#include "screens/rewards/DeathScreen.h"
#include "screens/rewards/RewardsPanels.h"
#include "screens/rewards/RewardsPorts.h"
#include "screens/rewards/SettlementUIPanel.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/UiFixture.h"

namespace rb::test {

class RecordingLevel : public BaseGameController {
 public:
  std::vector<std::string> calls;
  void Revive() override { calls.push_back("Revive"); }
  void ResetLevel() override { calls.push_back("ResetLevel"); }
  void GoNextLevel() override { calls.push_back("GoNextLevel"); }
  bool IsShowingPartner() const override { return partner; }
  RunTiming SummariseTiming() const override { return timing; }
  bool partner = false;
  RunTiming timing;  // none judged unless a test says so
};

class RewardsFixture : public UiFixture {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    Clock::install(&clock);
    Random::global().seed(7);
    UiFixture::SetUp();
    for (int id = 1; id <= 3; ++id) {
      datatable_level r;
      r.id = id;
      r.group = 1;
      r.musicPath = "song_" + std::to_string(id);
      r.musicName = "Song " + std::to_string(id);
      r.artName = "Artist " + std::to_string(id);
      DataCfg::datatable_levels[id] = r;
    }
    freshProfile();

    // The services' own store: the profile's is made afresh by some tests.
    wiring = std::make_unique<ScreenWiring>(servicesStore, false);
    wiring->Unplug(RewardsPorts::initDeath);
    wiring->Unplug(ScreenPorts::showChallengeLevel);
    plugs.push_back(
        RewardsPorts::initDeath.plug([this](const datatable_level& row, const GameData& g, bool isResurrection) {
          homeCalls.push_back("InitDeath " + row.musicPath + " score " + std::to_string(g.Score) +
                              (isResurrection ? " revive" : ""));
        }));
    challengeRecorder = ScreenPorts::showChallengeLevel.plug([this](bool isSettle, int star, int x, int maxStar, bool) {
      homeCalls.push_back("Challenge " + std::to_string(isSettle) + " " + std::to_string(star) + " " +
                          std::to_string(x) + " " + std::to_string(maxStar));
    });
    plugs.push_back(RewardsPorts::playSound.plug([this](std::string_view cue, float) { sounds.emplace_back(cue); }));

    RegisterRewardsPanels();
    InternalUIController::RegisterTemplate();
    root = InternalUIRootUIPanel::Create(canvasNode);
    hud = root->GetInternalUIController();
    level = entry->createNode("Level")->addComponent<RecordingLevel>();
    ads = entry->createNode("Ads")->addComponent<AdvertisingVideoController>();
    frames(1);
  }
  // The development switch (Launch.isDebug): rewarded videos grant at once.
  void setDebug(bool on) {
    if (!launch) launch = entry->createNode("Launch")->addComponent<Launch>();
    launch->isDebug = on;
  }
  void TearDown() override {
    UiFixture::TearDown();
    AndroidNotificationSender::Reset();  // a Launch started the reminders
    InternalUIRootUIPanel::ClearPanelTemplates();
    plugs.clear();
    challengeRecorder = {};
    wiring.reset();
    profile.reset();
    store.reset();
    DataCfg::Reset();
    Clock::install(nullptr);
    log::setQuiet(false);
  }

  // One press and release of a key, a frame each.
  void tap(Key k) {
    Input::key(k, true);
    ticks64(1);
    Input::key(k, false);
    ticks64(1);
  }
  // A new player: an empty store and a profile over it, on the second song.
  void freshProfile() {
    profile.reset();
    store = std::make_unique<MemorySettingsStore>();
    profile = std::make_unique<GameCacheData>(*store);
    profile->Awake();
    ProfileTuning t = *profile;
    RoleAssets plain;
    plain.Name = "1";
    plain.Main = "Runner1";
    t.Roles = {plain};
    profile->ApplyTuning(t);
    profile->InitData();
    profile->SetPlayerPlayMusicID("song_2");
  }
  DeathScreen* death() { return root->GetDeathUIPanel<DeathScreen>(); }
  SettlementUIPanel* settlement() { return root->GetSettlementUIPanel<SettlementUIPanel>(); }
  // Frames of exactly 1/64 s, so whole seconds land on whole frames.
  void ticks64(int n) { frames(n, 1.f / 64); }
  void seconds(float s) { frames(static_cast<int>(std::lround(s * 64)), 1.f / 64); }

  // Scores `n` songs (the "songs with a score" count) and marks the guide as run.
  void scoreSongs(int n) {
    for (int i = 1; i <= n; ++i) profile->SetMaxScore("song_" + std::to_string(i), 100 * i);
    profile->SetExternalGuide(4);
  }
  static GameData run(int score, float progress) {
    GameData g;
    g.Score = score;
    g.Progress = progress;
    g.MaxLength = 100;
    return g;
  }
  int countSounds(const std::string& cue) const {
    int n = 0;
    for (const std::string& s : sounds) n += s == cue;
    return n;
  }

  ManualClock clock{LocalDateTime{2026, 3, 5, 12, 0, 0, 0}};
  ScreenAnalytics analytics;
  std::unique_ptr<MemorySettingsStore> store;
  std::unique_ptr<GameCacheData> profile;
  MemorySettingsStore servicesStore;
  std::unique_ptr<ScreenWiring> wiring;
  std::vector<PortPlug> plugs;
  PortPlug challengeRecorder;           // the challenge screen's calls, recorded in place of the screen
  InternalUIController* hud = nullptr;  // the level's own
  Launch* launch = nullptr;
  std::vector<std::string> homeCalls;
  std::vector<std::string> sounds;
  InternalUIRootUIPanel* root = nullptr;
  RecordingLevel* level = nullptr;
  AdvertisingVideoController* ads = nullptr;
};

}  // namespace rb::test
