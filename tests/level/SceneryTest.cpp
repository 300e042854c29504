/*
 * Checks what the scene builders produce: the colours of each song scene, the runner with its
 * shield, partner and colliders, and the world with its themes and recycled scenery. No session
 * controller is present, so the tests do its work themselves: they build the parts under a railway
 * node, start or move that railway by hand and step frames. Contacts and scenery placement are
 * read only after those frames.
 */
#include <gtest/gtest.h>

#include <set>

#include "level/Ball.h"
#include "level/BaseElement.h"
#include "level/LevelLook.h"
#include "level/LevelSceneTuning.h"
#include "level/LevelScenery.h"
#include "level/Railway.h"
#include "level/RunnerTemplate.h"
#include "level/StateAnimator.h"
#include "level/SubBall.h"
#include "level/ThemeController.h"
#include "platform/render/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Physics.h"
#include "platform/scene/SceneFixture.h"

namespace rb::test {
namespace {

class SceneryTest : public SceneFixture {};

TEST_F(SceneryTest, EverySongSceneHasADistinctLookAndUnknownScenesStayStable) {
  // Each colour is packed into one integer, eight bits a channel, so that a set can count the
  // distinct ones; a channel of 0.5 becomes 127. Two scenes with the same packed colour would
  // leave fewer than three entries.
  std::set<uint32_t> skies, edges;
  for (const char* scene : {"LevelSunset", "LevelNeon", "LevelAurora"}) {
    const LevelLook& look = LevelLook::ForScene(scene);
    EXPECT_EQ(look.name, scene);
    skies.insert(static_cast<uint32_t>(look.sky.r * 255) << 16 | static_cast<uint32_t>(look.sky.g * 255) << 8 |
                 static_cast<uint32_t>(look.sky.b * 255));
    edges.insert(static_cast<uint32_t>(look.edge.r * 255) << 16 | static_cast<uint32_t>(look.edge.g * 255) << 8 |
                 static_cast<uint32_t>(look.edge.b * 255));
    EXPECT_LT(look.sky.r + look.sky.g + look.sky.b, 0.5f) << "a dark world";
    EXPECT_GT(std::max({look.edge.r, look.edge.g, look.edge.b}), 0.8f) << "a glowing track";
  }
  EXPECT_EQ(skies.size(), 3u);
  EXPECT_EQ(edges.size(), 3u);
  // Comparing addresses shows that an unknown scene gets the same look object on both calls, not
  // merely an equal one.
  EXPECT_EQ(&LevelLook::ForScene("LevelMoon"), &LevelLook::ForScene("LevelMoon"));
}

// Counts contacts instead of reacting to them, so a doubled contact shows up as 2.
class CountingElement : public BaseElement {
 public:
  void TriggerEnter(BaseBall*) override { ++enters; }
  int enters = 0;
};

TEST_F(SceneryTest, TheBuiltRunnerCarriesTheNodesTheRulesLookFor) {
  LevelSceneTuning tuning;
  Node* railNode = entry->createNode("Railway");
  auto* railway = railNode->addComponent<Railway>();
  Ball* ball = RunnerTemplate::Build(railNode, RunnerLook::All()[0], tuning);
  // The runner starts on the left lane, at -`distanceX`; the element below is placed on the same x
  // so that the two must meet.
  ball->Initialize(railNode, {-tuning.distanceX, 0, 0});
  ASSERT_NE(ball->node()->find(BaseBall::kBallMeshPath), nullptr);
  ASSERT_NE(ball->_roleAnimator, nullptr);
  EXPECT_EQ(ball->_roleAnimator->state, "Idle");
  auto* partner = ball->GetSubBall();
  ASSERT_NE(partner, nullptr);
  EXPECT_FALSE(partner->node()->activeSelf());
  EXPECT_EQ(ball->allTrailing.size(), 2u);

  Node* shield = ball->node()->find(BaseBall::kShieldPath);
  ASSERT_NE(shield, nullptr);
  ball->SetInvincible(true, false);
  EXPECT_EQ(shield->getComponent<Animator>()->currentState(), "Chibang") << "the rules' state reaches the look";

  // One element on the runner's lane: the runner's colliders (own, model, hidden partner)
  // hand it exactly one contact.
  Node* e = entry->createNode("Element");
  e->setPosition({-tuning.distanceX, 0, 3});
  e->addComponent<BoxCollider>(Vec3{0.5f, 0.5f, 0.5f});
  auto* element = e->addComponent<CountingElement>();
  railway->SpeedForward = 12;
  railway->Initialize({});
  ball->StartBall(false);
  railway->StartRailway();
  // The controller's frame loop done by hand: step the engine, then advance the railway and the
  // runner. Forty frames have to carry the runner past z = 3, so that a second collider touching
  // the element would have been counted as well.
  for (int i = 0; i < 40; ++i) {
    frames(1);
    railway->UpdateRailway();
    ball->UpdateRole();
  }
  EXPECT_EQ(element->enters, 1);
}

TEST_F(SceneryTest, TheWorldCarriesThemeSetsAndItsSceneryKeepsUpWithTheRailway) {
  LevelSceneTuning tuning;
  Node* railNode = entry->createNode("Railway");
  railNode->addComponent<Railway>();
  const LevelSceneryParts parts =
      LevelScenery::Build(entry->root(), railNode, LevelLook::ForScene("LevelNeon"), tuning, 2000, nullptr);
  ASSERT_NE(parts.themes, nullptr);
  EXPECT_EQ(parts.themes->allThemes.size(), 3u);
  EXPECT_EQ(parts.themes->allQuad.size(), 3u);
  EXPECT_TRUE(parts.themes->allThemes[0]->activeSelf());
  EXPECT_FALSE(parts.themes->allThemes[1]->activeSelf());
  EXPECT_EQ(parts.themes->allQuad[0]->state, "Normal");
  EXPECT_FALSE(parts.themes->goEndTheme[0]->activeSelf());
  std::vector<MeshRenderer*> meshes;
  parts.world->getComponentsInChildren(meshes);
  EXPECT_GT(meshes.size(), 50u);

  // The length of the whole row of pieces. A piece that falls behind can be moved ahead by this
  // much without leaving a gap.
  const float row = parts.spool->spacing * static_cast<float>(parts.spool->pieces.size());
  // The railway jumps far ahead and then back, and one frame must be enough to bring the pieces
  // along. At z = 500 each piece has to lie between 500 - `behind` and that plus `row`.
  for (float z : {500.f, 1234.5f, 40.f, 0.f}) {
    railNode->setPosition({0, 0, z});
    frames(1);
    for (Node* p : parts.spool->pieces) {
      EXPECT_GE(p->position().z, z - parts.spool->behind - 1e-3f) << z;
      EXPECT_LE(p->position().z, z - parts.spool->behind + row + 1e-3f) << z;
    }
  }
}

}  // namespace
}  // namespace rb::test
