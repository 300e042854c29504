/*
 * Tests loading a scene beside the entry scene, unloading it again, and finding nodes by tag.
 * Loads and unloads return an operation that the test polls, stepping frames until it is done. A
 * Recorder placed in the built scene logs when it wakes, starts and is destroyed.
 */
#include "SceneFixture.h"

namespace rb::test {
namespace {

class SceneTest : public SceneFixture {};

TEST_F(SceneTest, AdditiveLoadReportsProgressAndKeepsTheEntryScene) {
  std::vector<std::string>& log = newLog();
  engine->scenes().registerScene("LevelA", 1, [&](Scene& s) {
    s.createNode("Track")->addComponent<Recorder>(&log, "track", false);
    // Behaviours wake only after the whole scene is built.
    EXPECT_TRUE(log.empty());
  });
  engine->scenes().registerScene("LevelB", 2, [&](Scene& s) { s.createNode("Other"); });
  auto op = engine->scenes().loadSceneAdditive("LevelA");
  std::vector<float> progress;
  // Progress is sampled before each frame, so two or more samples mean the load was still pending
  // after its first frame.
  while (!op->isDone) {
    progress.push_back(op->progress);
    frames();
  }
  EXPECT_GE(progress.size(), 2u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // Woken when the build finished, started in the frame the load completed.
  EXPECT_EQ(log, (std::vector<std::string>{"track:awake", "track:enable", "track:start"}));
  Scene* a = engine->scenes().getScene("LevelA");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a->find("Track"), nullptr);

  auto refused = engine->scenes().unloadScene(entry);
  EXPECT_TRUE(refused->failed);
  auto un = engine->scenes().unloadScene(a);
  while (!un->isDone) frames();
  EXPECT_EQ(engine->scenes().getScene("LevelA"), nullptr);
  EXPECT_EQ(log.back(), "track:destroy");
  EXPECT_EQ(engine->scenes().entryScene(), entry);

  // An unregistered name gives an operation that is done as well as failed, so a loop waiting on
  // isDone ends.
  auto missing = engine->scenes().loadSceneAdditive("Nope");
  EXPECT_TRUE(missing->failed);
  EXPECT_TRUE(missing->isDone);
}

TEST_F(SceneTest, TagsFindNodes) {
  Node* ui = entry->createNode("Canvas")->createChild("Root");
  ui->setTag("UIRoot");
  EXPECT_EQ(entry->findWithTag("UIRoot"), ui);
  EXPECT_EQ(entry->findWithTag("Nothing"), nullptr);
}

}  // namespace
}  // namespace rb::test
