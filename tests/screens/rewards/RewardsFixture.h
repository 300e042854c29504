// A live engine with a 1080 × 1920 canvas, a profile over an in-memory store with three
// songs, the panel root with the result screens registered, a level that records what the
// screens ask of it, a recording HUD in the hook slots and the advert front (no ad service:
// a video fails, unless AdHooks::isDebug grants it at once), and the game's analytics wiring
// over the recording analytics SDK.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdHooks.h"
#include "ads/AdvertisingVideoController.h"
#include "data/DataCfg.h"
#include "level/BaseGameController.h"
#include "platform/core/Clock.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/store/MemorySettingsStore.h"
#include "profile/GameCacheData.h"
#include "profile/ProfileServices.h"
#include "screens/ScreenAnalytics.h"
#include "screens/rewards/DeathScreen.h"
#include "screens/rewards/RewardsHooks.h"
#include "screens/rewards/RewardsPanels.h"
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
  bool partner = false;
};

struct RecordingHud final : RewardsHud {
  std::vector<std::string> calls;
  void SetIsStay(bool v) override { calls.push_back(v ? "isStay=1" : "isStay=0"); }
  void SetIsStop(bool v) override { calls.push_back(v ? "isStop=1" : "isStop=0"); }
  void Hide() override { calls.push_back("Hide"); }
  void HideProgressScore() override { calls.push_back("HideProgressScore"); }
  void ResetProgressScore() override { calls.push_back("ResetProgressScore"); }
  void HpHide() override { calls.push_back("HpHide"); }
  void ShutBG() override { calls.push_back("ShutBG"); }
  int Energy() const override { return 1; }
  bool IsEnergy() const override { return false; }
  int Duration() const override { return 20; }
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

    RewardsHooks::hud = &hud;
    RewardsHooks::initDeath = [this](const datatable_level& row, const GameData& g, bool isResurrection) {
      homeCalls.push_back("InitDeath " + row.musicPath + " score " + std::to_string(g.Score) +
                          (isResurrection ? " revive" : ""));
    };
    RewardsHooks::showChallengeLevel = [this](bool isSettle, int star, int x, int maxStar, bool) {
      homeCalls.push_back("Challenge " + std::to_string(isSettle) + " " + std::to_string(star) + " " +
                          std::to_string(x) + " " + std::to_string(maxStar));
    };
    RewardsHooks::playSound = [this](std::string_view cue, float) { sounds.emplace_back(cue); };

    RegisterRewardsPanels();
    root = InternalUIRootUIPanel::Create(canvasNode);
    level = entry->createNode("Level")->addComponent<RecordingLevel>();
    ads = entry->createNode("Ads")->addComponent<AdvertisingVideoController>();
    frames(1);
  }
  void TearDown() override {
    UiFixture::TearDown();
    RewardsHooks::Clear();
    AdHooks::Clear();
    InternalUIRootUIPanel::ClearPanelTemplates();
    profile.reset();
    store.reset();
    ProfileServices::reset();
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
  RecordingHud hud;
  std::vector<std::string> homeCalls;
  std::vector<std::string> sounds;
  InternalUIRootUIPanel* root = nullptr;
  RecordingLevel* level = nullptr;
  AdvertisingVideoController* ads = nullptr;
};

}  // namespace rb::test
