// A live engine with a level controller whose scene answers are plain values the test sets
// (railway and runner positions, lane), and which records what the rules asked of the scene,
// the HUD and the death screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/BaseDotController.h"
#include "level/LevelHud.h"
#include "level/TemplateTypeController.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace rb::test {

// Getters return plain fields and setters write them, so a test places the railway by assignment
// and then reads back what the rules did. Requests that only need to be noticed go into one list
// of strings, which keeps their order across different kinds of call.
class TestController : public BaseDotController {
 public:
  Vec3 railwayPos{};
  // Sideways offset from the railway, not a world position. The default of -1 equals the -kLane
  // that Layout passes to InitEventItem.
  float runnerX = -1;
  bool curveLeft = true;
  bool showingPartner = false;
  bool guideTapShow = false;
  bool guideSongUnfinished = false;
  int threeStars = 0;
  std::vector<std::string> calls;
  std::vector<Tile*> curveTiles;
  std::vector<float> musicFrom;
  Vec3 placedRunner{};

  Vec3 GetRailwayPosition() const override { return railwayPos; }
  void SetRailwayPosition(Vec3 p) override { railwayPos = p; }
  // Derived from the railway, so setting railwayPos.z alone carries the runner and both miss
  // positions along the track.
  Vec3 GetRunnerPosition() const override { return railwayPos + Vec3{runnerX, 0, 0}; }
  Vec3 GetMissPos(bool right) const override { return railwayPos + Vec3{right ? 2.f : -2.f, 0, 0}; }
  bool IsCurveLeft() const override { return curveLeft; }
  void CurveSetTile(Tile* t) override { curveTiles.push_back(t); }
  void CurveLongPressUp() override { calls.push_back("CurveLongPressUp"); }
  void PartnerChange(BaseBall*, bool isPartaking) override {
    calls.push_back(isPartaking ? "PartnerJoin" : "PartnerSwap");
  }
  bool IsShowingPartner() const override { return showingPartner; }
  void ShowRunnerTrail(bool s) override { calls.push_back(s ? "TrailOn" : "TrailOff"); }
  void PauseMusic() override { calls.push_back("PauseMusic"); }
  void PlayMusicFrom(float s) override { musicFrom.push_back(s); }
  void ResetLevel() override { calls.push_back("ResetLevel"); }
  // The death type is read while the call is being recorded, so the entry keeps the value of that
  // moment even if it changes later.
  void Level_Fail() override { calls.push_back("Level_Fail:" + std::to_string(FailDeathType())); }
  void PlaceRunnerForRevive(Vec3 local) override { placedRunner = local; }
  void WinFinish() override { calls.push_back("WinFinish"); }
  void OnPick(BaseBall*, bool) override { currentGameData.Coin += 1; }
  int GetThreeStarNumber() const override { return threeStars; }
  bool IsGuideTapShow() const override { return guideTapShow; }
  bool IsGuideSongUnfinished() const override { return guideSongUnfinished; }
};

class RecordingHud : public LevelHud {
 public:
  std::vector<int> scores;
  std::vector<std::vector<int>> hpCalls;
  int skillFlights = 0;
  void SetScoresUI(int score, bool) override { scores.push_back(score); }
  void SetPlayerHPUI(int number, int hp, int type) override { hpCalls.push_back({number, hp, type}); }
  void StopButtonHide(bool) override {}
  void SetCoinsNumber(int) override {}
  void CreateSkillEffect(Vec3) override { ++skillFlights; }
  void ShowInvincibleTime(float) override {}
};

// Keeps a copy of the data from the latest Show and the type of every Show, so a second, unwanted
// panel is visible as a second entry in types.
class RecordingDeathPanel : public DeathUIPanel {
 public:
  std::vector<int> types;
  GameData last;
  void Show(const GameData& d, int type) override {
    last = d;
    types.push_back(type);
  }
};

class TrackFixture : public ::testing::Test {
 protected:
  static constexpr int kRate = 1000;  // one sample per millisecond keeps positions readable
  // With these values an event at 500 ms lies at z = 10 * (2 * 1000 + 500) / 1000 = 25, and each
  // further second adds 10.
  static constexpr float kSpeed = 10;
  static constexpr float kDelay = 2;
  static constexpr float kLane = 1;

  void SetUp() override {
    log::setQuiet(true);
    engine = std::make_unique<Engine>();
    entry = engine->scenes().loadEntryScene("Entry");
    Node* level = entry->createNode("Level");
    templates = level->addComponent<TemplateTypeController>();
    templates->UseBuiltIn();
    ctrl = level->addComponent<TestController>();
    // The controller's references and tuning are filled in before the first frame is run below, so
    // no frame sees it half set up.
    ctrl->templateType = templates;
    ctrl->goAllDotParent = entry->createNode("Dots");
    ctrl->SampleRate = kRate;
    ctrl->Speed = kSpeed;
    ctrl->tuning.delayTime = kDelay;
    ctrl->hud = &hud;
    ctrl->deathUIPanel = &deathPanel;
    ctrl->MuteVibration = true;
    frames();
  }
  // The controller holds raw pointers to hud and deathPanel, which are declared after engine and
  // would therefore be destroyed before it. Resetting the engine here ends the scene while both
  // still exist.
  void TearDown() override { engine.reset(); }
  void frames(int n = 1, float dt = 1.f / 60) { engine->runFixed(n, dt); }

  // z of an event `ms` milliseconds into the song.
  static float Z(int ms) { return kSpeed * (kDelay * kRate + ms) / kRate; }
  // Lays out events given as {ms, payload}; an end event follows the last one by a second.
  void Layout(std::vector<BeatEvent> events, bool addEnd = true) {
    // At kRate, 1000 samples are one second: a last event at 500 puts the end event (payload 100)
    // at 1500, and an empty list gets a lone end event at 1000. The last entry counts as the
    // latest, so events must be given in time order.
    if (addEnd) events.push_back({events.empty() ? 1000 : events.back().startSample + 1000, 100});
    ctrl->InitEventItem(events, -kLane);
  }
  template <typename T>
  std::vector<T*> TilesOf() const {
    std::vector<T*> out;
    // Keeps the order of allTile, and the cast also accepts classes derived from T.
    for (auto* t : ctrl->allTile)
      if (auto* k = dynamic_cast<T*>(t)) out.push_back(k);
    return out;
  }

  std::unique_ptr<Engine> engine;
  // These raw pointers lead into the engine's scene and are dead once TearDown has reset it.
  Scene* entry = nullptr;
  TemplateTypeController* templates = nullptr;
  TestController* ctrl = nullptr;
  RecordingHud hud;
  RecordingDeathPanel deathPanel;
};

}  // namespace rb::test
