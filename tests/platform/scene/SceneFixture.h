// A live engine with an empty entry scene, stepped at 60 frames per second.
#pragma once

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace rb::test {

class SceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<Engine>();
    entry = engine->scenes().loadEntryScene("Entry");
  }
  void TearDown() override { engine.reset(); }
  void frames(int n = 1, float dt = 1.f / 60) { engine->runFixed(n, dt); }
  // A log that outlives the engine (behaviours still report while it shuts down).
  std::vector<std::string>& newLog() { return logs_.emplace_back(); }

  std::unique_ptr<Engine> engine;
  Scene* entry = nullptr;

 private:
  std::list<std::vector<std::string>> logs_;
};

// Records its life-cycle calls into a shared log.
class Recorder : public Behaviour {
 public:
  Recorder(std::vector<std::string>* log, std::string name, bool updates = true) : log_(log), name_(std::move(name)) {
    wantUpdate(updates);
  }
  void awake() override { rec("awake"); }
  void onEnable() override { rec("enable"); }
  void start() override { rec("start"); }
  void update() override {
    ++updates;
    if (logUpdates) rec("update");
  }
  void onDisable() override { rec("disable"); }
  void onDestroy() override { rec("destroy"); }
  int updates = 0;
  bool logUpdates = false;

 private:
  void rec(const char* what) { log_->push_back(name_ + ":" + what); }
  std::vector<std::string>* log_;
  std::string name_;
};

}  // namespace rb::test
