#include "boot/SwitchSceneUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"

namespace rb {
namespace {

struct SwitchFixture : ::testing::Test {
  Engine engine;
  SwitchSceneUtility* sw = nullptr;
  std::vector<std::string> log;

  void SetUp() override {
    auto& scenes = engine.scenes();
    scenes.registerScene("Entry", 0,
                         [this](Scene& s) { sw = s.createNode("Load")->addComponent<SwitchSceneUtility>(); });
    scenes.registerScene("LevelA", 1, [](Scene& s) { s.createNode("TrackA"); });
    scenes.registerScene("LevelB", 2, [](Scene& s) { s.createNode("TrackB"); });
    scenes.loadEntryScene("Entry");
    engine.step(1.f / 60);
  }
  bool switchTo(const std::string& name) {
    return sw->SwitchTo(
        name, [this](const std::string& n) { log.push_back("start " + n); },
        [this](const std::string& n, float p) { log.push_back("loading " + n + " " + std::to_string(p > 0)); },
        [this](const std::string& n) { log.push_back("finish " + n); });
  }
  void runUntilIdle() {
    for (int i = 0; i < 30 && sw->isLoading(); ++i) engine.step(1.f / 60);
    ASSERT_FALSE(sw->isLoading());
  }
};

TEST_F(SwitchFixture, FromEntryKeepsEntryThenLevelToLevelUnloadsTheFirst) {
  ASSERT_EQ(SwitchSceneUtility::Instance, sw);
  ASSERT_TRUE(switchTo("LevelA"));
  EXPECT_EQ(log.front(), "start LevelA");  // at once, before any frame
  runUntilIdle();
  EXPECT_EQ(log.back(), "finish LevelA");
  EXPECT_GE(std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("loading LevelA", 0) == 0; }), 1);
  auto& scenes = engine.scenes();
  EXPECT_EQ(scenes.activeScene()->name(), "LevelA");
  EXPECT_NE(scenes.getScene("Entry"), nullptr);

  ASSERT_TRUE(switchTo("LevelB"));
  runUntilIdle();
  engine.step(1.f / 60);
  EXPECT_EQ(scenes.activeScene()->name(), "LevelB");
  EXPECT_EQ(scenes.getScene("LevelA"), nullptr);
  EXPECT_NE(scenes.getScene("Entry"), nullptr);
  EXPECT_TRUE(sw->curName().empty());
}

TEST_F(SwitchFixture, SecondRequestWhileLoadingIsDroppedWithItsCallbacks) {
  ASSERT_TRUE(switchTo("LevelA"));
  bool anyCalled = false;
  EXPECT_FALSE(sw->SwitchTo(
      "LevelB", [&](const std::string&) { anyCalled = true; }, [&](const std::string&, float) { anyCalled = true; },
      [&](const std::string&) { anyCalled = true; }));
  runUntilIdle();
  EXPECT_FALSE(anyCalled);
  EXPECT_EQ(engine.scenes().activeScene()->name(), "LevelA");
  EXPECT_EQ(engine.scenes().getScene("LevelB"), nullptr);
}

TEST_F(SwitchFixture, UnknownSceneKeepsTheCurrentOneAndFreesTheSwitcher) {
  ASSERT_TRUE(switchTo("LevelA"));
  runUntilIdle();
  log.clear();
  ASSERT_TRUE(switchTo("Nowhere"));
  runUntilIdle();
  EXPECT_EQ(engine.scenes().activeScene()->name(), "LevelA");
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string("finish Nowhere")), 0);
  EXPECT_TRUE(switchTo("LevelB"));
}

}  // namespace
}  // namespace rb
