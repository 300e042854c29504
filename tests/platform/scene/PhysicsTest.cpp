#include "SceneFixture.h"
#include "platform/scene/Physics.h"

namespace rb::test {
namespace {

class Contacts : public Behaviour {
 public:
  void onTriggerEnter(Collider& other) override { enters.push_back(other.node()->name()); }
  void onTriggerExit(Collider& other) override { exits.push_back(other.node()->name()); }
  std::vector<std::string> enters, exits;
};

class PhysicsTest : public SceneFixture {};

TEST_F(PhysicsTest, MovingBodyEntersAndLeavesStaticTriggersAlongTheTrack) {
  Node* rail = entry->createNode("Railway");
  Node* runner = rail->createChild("Ball");
  runner->addComponent<TriggerBody>();
  auto* events = runner->addComponent<Contacts>();
  runner->addComponent<SphereCollider>(0.3f);

  Node* track = entry->createNode("Track");
  std::vector<Contacts*> dotEvents;
  for (int i = 0; i < 1000; ++i) {
    Node* d = track->createChild("dot" + std::to_string(i));
    d->setLocalPosition({0, 0, 5.f + i * 2.f});
    d->addComponent<BoxCollider>(Vec3{1, 1, 0.5f});
    dotEvents.push_back(d->addComponent<Contacts>());
  }
  for (int f = 0; f < 60; ++f) {
    rail->setLocalPosition({0, 0, f * 0.2f});  // up to z = 11.8
    frames();
  }
  EXPECT_EQ(events->enters, (std::vector<std::string>{"dot0", "dot1", "dot2", "dot3"}));
  EXPECT_EQ(events->exits, (std::vector<std::string>{"dot0", "dot1", "dot2", "dot3"}));
  EXPECT_EQ(dotEvents[0]->enters, (std::vector<std::string>{"Ball"}));

  // A dot recycled ahead of the runner is found at its new place.
  track->child(0)->setLocalPosition({0, 0, 14});
  rail->setLocalPosition({0, 0, 14});
  frames();
  EXPECT_EQ(events->enters.back(), "dot0");
}

TEST_F(PhysicsTest, SideLanesMissACentreBoxAndDisabledCollidersEndSilently) {
  Node* runner = entry->createNode("Ball");
  runner->addComponent<TriggerBody>();
  auto* events = runner->addComponent<Contacts>();
  runner->addComponent<SphereCollider>(0.3f);
  runner->setLocalPosition({-1.2f, 0, 0});
  Node* dot = entry->createNode("Dot");
  auto* box = dot->addComponent<BoxCollider>(Vec3{1, 1, 1});
  frames();
  EXPECT_TRUE(events->enters.empty());
  runner->setLocalPosition({0, 0, 0});
  frames();
  EXPECT_EQ(events->enters.size(), 1u);
  box->setEnabled(false);
  frames();
  EXPECT_TRUE(events->exits.empty());
  EXPECT_EQ(engine->physics().contactCount(), 0u);
}

// A layout cleared or thinned out in the frame it was placed: colliders filed but not yet
// sorted, some moved since, leave without a trace and the rest are still found.
TEST_F(PhysicsTest, CollidersRemovedBeforeTheirFirstStepLeaveCleanly) {
  Node* runner = entry->createNode("Ball");
  runner->addComponent<TriggerBody>();
  auto* events = runner->addComponent<Contacts>();
  runner->addComponent<SphereCollider>(0.3f);
  runner->setLocalPosition({0, 0, -50});
  Node* track = entry->createNode("Track");
  std::vector<Node*> dots;
  for (int i = 0; i < 200; ++i) {
    Node* d = track->createChild("dot" + std::to_string(i));
    d->addComponent<BoxCollider>(Vec3{1, 1, 0.5f});
    d->setLocalPosition({0, 0, i * 2.f});  // moved after it was filed
    dots.push_back(d);
  }
  for (int i = 0; i < 200; ++i)
    if (i % 3 != 0) Node::destroyImmediate(dots[i]);
  EXPECT_EQ(engine->physics().colliderCount(), 1u + 67u);
  frames();
  for (int z : {2, 4, 6}) {  // dot1, dot2 are gone, dot3 is there
    runner->setLocalPosition({0, 0, float(z)});
    frames();
  }
  EXPECT_EQ(events->enters, (std::vector<std::string>{"dot3"}));
  // The rest go in one go, again before a step.
  dots[3]->setLocalPosition({0, 0, 100});
  track->destroy();
  frames();
  EXPECT_EQ(engine->physics().colliderCount(), 1u);
  EXPECT_EQ(events->exits, (std::vector<std::string>{}));
  EXPECT_EQ(engine->physics().contactCount(), 0u);
}

}  // namespace
}  // namespace rb::test
