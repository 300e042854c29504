/*
 * Drives a live scene through its frames and checks how nodes and their components behave:
 * callback order, hierarchy edits, transforms, component lookup and deferred destruction. Most
 * tests attach behaviours that append to a log, change the tree, run frames and compare the whole
 * log, so a missing, doubled or misplaced callback shows up. Several change the tree from inside a
 * callback, while the scene is still walking it. Wherever start, update or the freeing of
 * destroyed nodes matters, a call to frames() has to come first.
 */
#include "SceneFixture.h"

#include <functional>

#include "platform/scene/Physics.h"
#include "platform/scene/RectTransform.h"

namespace rb::test {
namespace {

using Log = std::vector<std::string>;

class NodeTest : public SceneFixture {};

TEST_F(NodeTest, LifecycleRunsInItsDocumentedOrder) {
  Log& log = newLog();
  Node* n = entry->createNode("A");
  auto* r = n->addComponent<Recorder>(&log, "a");
  // On an active node in the scene, awake and enable run inside addComponent itself; start waits
  // for a frame.
  EXPECT_EQ(log, (Log{"a:awake", "a:enable"}));
  frames(2);
  EXPECT_EQ(log, (Log{"a:awake", "a:enable", "a:start"}));
  EXPECT_EQ(r->updates, 2);
  n->setActive(false);
  frames();
  EXPECT_EQ(r->updates, 2);
  n->setActive(true);
  n->destroy();
  // Reactivating gives a second enable but no second awake or start, and destroy() sends disable
  // and destroy at once, before any frame runs.
  EXPECT_EQ(log, (Log{"a:awake", "a:enable", "a:start", "a:disable", "a:enable", "a:disable", "a:destroy"}));
  Ref<Node> ref(n);
  EXPECT_TRUE(ref.get());  // memory lives until the end of the frame
  frames();
  EXPECT_FALSE(ref.get());
}

TEST_F(NodeTest, TemplatesBuiltDetachedWakeWhenAttachedAndInactiveOnesWait) {
  // A node built outside any scene is active in itself but stays silent, which is why the log is
  // still empty before addChild.
  Log& log = newLog();
  auto tmpl = std::make_unique<Node>("Panel");
  tmpl->addComponent<Recorder>(&log, "panel");
  Node* child = tmpl->createChild("Hidden");
  child->setActive(false);
  child->addComponent<Recorder>(&log, "hidden");
  EXPECT_TRUE(log.empty());
  // Ownership moves into the tree, yet the node objects stay the same ones, so the earlier child
  // pointer remains valid.
  Node* panel = entry->root()->addChild(std::move(tmpl));
  EXPECT_EQ(log, (Log{"panel:awake", "panel:enable"}));
  EXPECT_EQ(panel->find("Hidden"), child);
  child->setActive(true);
  EXPECT_EQ(log.back(), "hidden:enable");
  // Destroying an inactive subtree never woken sends nothing to the unwoken.
  Log& log2 = newLog();
  Node* sleeper = entry->createNode("Sleeper");
  sleeper->setActive(false);
  sleeper->addComponent<Recorder>(&log2, "s");
  sleeper->destroy();
  frames();
  EXPECT_TRUE(log2.empty());
}

TEST_F(NodeTest, DestroyingItselfDuringUpdateIsSafe) {
  struct SelfDestruct : Behaviour {
    SelfDestruct() { wantUpdate(); }
    void update() override { node()->destroy(); }
  };
  Node* parent = entry->createNode("P");
  // Five siblings ask for their own removal while updates are being handed out, so the update pass
  // must cope with nodes dying under it.
  for (int i = 0; i < 5; ++i) parent->createChild("c")->addComponent<SelfDestruct>();
  frames(2);
  EXPECT_EQ(parent->childCount(), 0u);
}

TEST_F(NodeTest, PathsSiblingsAndReparenting) {
  Node* model = entry->createNode("Model");
  Node* ball = model->createChild("Node")->createChild("Ball01")->createChild("Ball");
  // Paths are relative to the node searched from and leave out the root's own name, as path() does
  // too.
  EXPECT_EQ(entry->root()->find("Model/Node/Ball01/Ball"), ball);
  EXPECT_EQ(model->find("Node/Missing"), nullptr);
  EXPECT_EQ(ball->path(), "Model/Node/Ball01/Ball");
  EXPECT_EQ(model->findDeep("Ball01")->name(), "Ball01");

  Node* a = entry->createNode("a");
  Node* b = entry->createNode("b");
  Node* c = entry->createNode("c");
  // The root's children were Model, a, b, c; moving a to the end gives Model, b, c, a, hence
  // indices 3 and 1 below.
  a->setAsLastSibling();
  EXPECT_EQ(a->siblingIndex(), 3);
  EXPECT_EQ(b->siblingIndex(), 1);
  c->setSiblingIndex(0);
  EXPECT_EQ(entry->root()->child(0), c);

  a->setLocalPosition({1, 0, 0});
  b->setLocalPosition({0, 0, 10});
  b->setLocalScale(2);
  // Keeping the world position means undoing b's transform: z becomes (0 - 10) / 2 = -5 in b's
  // space.
  a->setParent(b, /*worldPositionStays=*/true);
  EXPECT_NEAR((a->position() - Vec3{1, 0, 0}).length(), 0, 1e-5);
  EXPECT_NEAR(a->localPosition().z, -5, 1e-5);
  // The call is refused and b stays where it was, under the root.
  b->setParent(a);  // would make a cycle
  EXPECT_EQ(b->parent(), entry->root());
}

TEST_F(NodeTest, WorldTransformFollowsParentsAndVersionBumps) {
  Node* rail = entry->createNode("Railway");
  Node* ball = rail->createChild("Ball");
  ball->setLocalPosition({-1, 0, 0});
  // Taken before the parent moves: the child's own local values never change, so only the parent's
  // move can alter this number.
  uint64_t v = ball->worldVersion();
  rail->setLocalPosition({0, 0, 5});
  EXPECT_NE(ball->worldVersion(), v);
  EXPECT_EQ(ball->position(), (Vec3{-1, 0, 5}));
  // A quarter turn about y carries the child's (-1, 0, 0) to (0, 0, 1); adding the parent's z of 5
  // gives (0, 0, 6).
  rail->setLocalEulerAngles({0, 90, 0});
  EXPECT_NEAR((ball->position() - Vec3{0, 0, 6}).length(), 0, 1e-5);
  // Sets a world position under a parent that is both moved and turned, so the local value has to
  // be worked out through the inverse of both.
  ball->setPosition({3, 0, 5});
  EXPECT_NEAR((ball->position() - Vec3{3, 0, 5}).length(), 0, 1e-5);
}

TEST_F(NodeTest, AwakeOnceEvenWhenToggledAndDisabledBehaviourGetsNoEnable) {
  Log& log = newLog();
  Node* n = entry->createNode("N");
  n->setActive(false);
  auto* r = n->addComponent<Recorder>(&log, "r");
  // Switched off before it was ever woken: activating the node then wakes it but sends no enable.
  r->setEnabled(false);
  n->setActive(true);
  EXPECT_EQ(log, (Log{"r:awake"}));
  r->setEnabled(true);
  n->setActive(false);
  n->setActive(true);
  EXPECT_EQ(log, (Log{"r:awake", "r:enable", "r:disable", "r:enable"}));
}

TEST_F(NodeTest, ComponentLookupFindsTheFirstOfAKindInOrder) {
  struct Base : Behaviour {};
  struct Sub : Base {};
  struct Other : Component {};
  Node* n = entry->createNode("N");
  auto* other = n->addComponent<Other>();
  auto* box = n->addComponent<BoxCollider>();
  auto* sub = n->addComponent<Sub>();
  auto* base = n->addComponent<Base>();
  EXPECT_EQ(n->getComponent<Base>(), sub);  // a subclass earlier in the list wins
  EXPECT_EQ(n->getComponent<Sub>(), sub);
  // Other comes first but is a plain Component, so the search passes over it to the collider,
  // which is a Behaviour as well.
  EXPECT_EQ(n->getComponent<Behaviour>(), box);
  EXPECT_EQ(n->getComponent<Collider>(), box);
  EXPECT_EQ(n->getComponent<BoxCollider>(), box);
  EXPECT_EQ(n->getComponent<SphereCollider>(), nullptr);
  EXPECT_EQ(n->getComponent<TriggerBody>(), nullptr);
  EXPECT_EQ(n->getComponent<RectTransform>(), nullptr);
  EXPECT_EQ(n->getComponent<Component>(), other);
  EXPECT_EQ(n->getComponent<Other>(), other);
  std::vector<Base*> bases;
  n->createChild("c")->addComponent<Base>();
  // The node's own matches come first, then the child's: sub, base and the one under "c" make
  // three.
  n->getComponentsInChildren(bases);
  ASSERT_EQ(bases.size(), 3u);
  EXPECT_EQ(bases[0], sub);
  EXPECT_EQ(bases[1], base);

  // The bookkeeping kinds follow adds and removals.
  Node* ui = entry->createNode("Ui");
  auto* rt = ui->addComponent<RectTransform>();
  EXPECT_EQ(ui->rectTransform(), rt);
  EXPECT_EQ(ui->getComponent<RectTransform>(), rt);
  // The node's quick rectTransform() answer must be cleared with the removal, or it would point at
  // a freed component.
  ui->removeComponent(rt);
  EXPECT_EQ(ui->rectTransform(), nullptr);
  Node* rail = entry->createNode("Rail");
  rail->addComponent<TriggerBody>();
  auto* ball = rail->createChild("Ball")->addComponent<SphereCollider>();
  // A collider counts as moving when a TriggerBody sits on a node above it, and bodyNode() names
  // that node; box has none.
  EXPECT_TRUE(ball->isMoving());
  EXPECT_EQ(ball->bodyNode(), rail);
  EXPECT_FALSE(box->isMoving());
}

// Activation walks survive callbacks that free or add what the walk is about to visit.
TEST_F(NodeTest, ActivationCallbacksMayFreeAndAddNodesAndComponents) {
  struct Hook : Behaviour {
    std::function<void()> onOff, onOn;
    void onEnable() override {
      if (onOn) onOn();
    }
    void onDisable() override {
      if (onOff) onOff();
    }
  };
  Log& log = newLog();
  Node* p = entry->createNode("P");
  auto* hook = p->createChild("first")->addComponent<Hook>();
  Node* doomed = p->createChild("doomed");
  doomed->addComponent<Recorder>(&log, "doomed");
  Node* moved = p->createChild("moved");
  moved->addComponent<Recorder>(&log, "moved");
  Node* elsewhere = entry->createNode("Elsewhere");
  Node* fresh = nullptr;
  hook->onOff = [&] {
    Node::destroyImmediate(doomed);   // later in the walk's snapshot: freed before its turn
    moved->setParent(elsewhere);      // moved out: not the walk's business any more
    fresh = p->createChild("fresh");  // maybe at the freed address; a new node all the same
    fresh->addComponent<Recorder>(&log, "fresh");
  };
  // Drops the awake and enable entries from the setup, leaving only what the walk causes.
  log.clear();
  p->setActive(false);
  // The disable here comes from destroyImmediate, once only. Nothing from "moved", which stays
  // active under its new parent, nor from "fresh", which was added under a parent already
  // inactive.
  EXPECT_EQ(log, (Log{"doomed:disable", "doomed:destroy"}));
  EXPECT_TRUE(moved->activeInHierarchy());
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->activeInHierarchy());
  // Left in place, the next disable would run the lambda again with doomed already freed.
  hook->onOff = nullptr;
  hook->onOn = [&] { hook->node()->addComponent<Recorder>(&log, "late"); };
  p->setActive(true);
  // The component added during onEnable is woken and enabled exactly once, though the walk is
  // still on its node. "fresh" wakes only now, when its parent first becomes active.
  EXPECT_EQ(log, (Log{"doomed:disable", "doomed:destroy", "late:awake", "late:enable", "fresh:awake", "fresh:enable"}));

  // A behaviour removed by an earlier one's onDisable hears only its own removal.
  Log& log2 = newLog();
  Node* q = entry->createNode("Q");
  auto* first = q->addComponent<Hook>();
  auto* second = q->addComponent<Recorder>(&log2, "second");
  // Removes a component that the same disable walk has yet to reach; it must not hear disable
  // twice.
  first->onOff = [&] { q->removeComponent(second); };
  log2.clear();
  q->setActive(false);
  EXPECT_EQ(log2, (Log{"second:disable", "second:destroy"}));
  EXPECT_EQ(q->components().size(), 1u);
}

// Behaviours waiting for start(): one freed by an earlier one's start never starts, one
// disabled before its first frame starts once it is enabled, one woken during the pass waits
// for the next pass.
TEST_F(NodeTest, StartQueueSurvivesBehavioursDyingOrWaitingBeforeTheirTurn) {
  // Calls onStart without checking it, so the function has to be set before the first frame.
  struct Killer : Behaviour {
    std::function<void()> onStart;
    void start() override { onStart(); }
  };
  Log& log = newLog();
  Node* a = entry->createNode("a");
  auto* killer = a->addComponent<Killer>();
  Node* victim = entry->createNode("victim");
  victim->addComponent<Recorder>(&log, "victim");
  Node* late = entry->createNode("late");
  auto* lateRec = late->addComponent<Recorder>(&log, "late");
  lateRec->setEnabled(false);
  Node* spawned = nullptr;
  // killer was added first, so its start runs before the victim's turn comes.
  killer->onStart = [&] {
    Node::destroyImmediate(victim);
    spawned = entry->createNode("spawned");
    spawned->addComponent<Recorder>(&log, "spawned");
  };
  log.clear();
  frames();
  // No "victim:start", since it was freed while waiting, and no "late:start", since it is still
  // disabled.
  EXPECT_EQ(log, (Log{"victim:disable", "victim:destroy", "spawned:awake", "spawned:enable", "spawned:start"}));
  lateRec->setEnabled(true);
  frames();
  EXPECT_EQ(log.back(), "late:start");
}

// However children leave (the last first, the first first, every other one, moved away),
// the rest keep their order and know their place.
TEST_F(NodeTest, SiblingsKeepTheirOrderAsOthersLeave) {
  enum class Way { LastFirst, FirstFirst, EveryOther, Reparent };
  for (Way way : {Way::LastFirst, Way::FirstFirst, Way::EveryOther, Way::Reparent}) {
    SCOPED_TRACE(int(way));
    Node* p = entry->createNode("P");
    Node* other = entry->createNode("Other");
    std::vector<Node*> kids;
    for (int i = 0; i < 8; ++i) kids.push_back(p->createChild(std::to_string(i)));
    kids[5]->setSiblingIndex(1);  // 0 5 1 2 3 4 6 7
    std::vector<Node*> order{kids[0], kids[5], kids[1], kids[2], kids[3], kids[4], kids[6], kids[7]};
    // Removes one child from the tree and from the expected order together, so the two can be
    // compared afterwards.
    auto leave = [&](size_t at) {
      Node* n = order[at];
      if (way == Way::Reparent) {
        n->setParent(other);
      } else {
        // The returned pointer owns the node and is dropped here, so the child is freed straight
        // away.
        EXPECT_EQ(n->detach().get(), n);
      }
      order.erase(order.begin() + long(at));
    };
    // Taking five from either end leaves three. The last loop serves both EveryOther and Reparent:
    // each erase shifts the rest down, so stepping i skips one, removing the original positions 1,
    // 3, 5 and 7 and leaving four.
    if (way == Way::LastFirst)
      for (int i = 0; i < 5; ++i) leave(order.size() - 1);
    else if (way == Way::FirstFirst)
      for (int i = 0; i < 5; ++i) leave(0);
    else
      for (size_t i = 1; i < order.size(); ++i) leave(i);
    ASSERT_EQ(p->childCount(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
      EXPECT_EQ(p->child(i), order[i]);
      EXPECT_EQ(order[i]->siblingIndex(), int(i));
    }
    // Moving the last child to the front pushes the former first one to index 1.
    order.back()->setAsFirstSibling();
    EXPECT_EQ(p->child(0), order.back());
    EXPECT_EQ(order.front()->siblingIndex(), 1);
    if (way == Way::Reparent) {
      EXPECT_EQ(other->child(0)->siblingIndex(), 0);
    }
  }
}

// A run of siblings destroyed in one frame goes at its end, in the order they were destroyed,
// and the siblings that stay keep their order.
TEST_F(NodeTest, ManySiblingsDestroyedInOneFrameGoInOrder) {
  // Logs from its destructor, so the list shows when memory is really freed, not when destroy()
  // was called.
  struct Noisy : Behaviour {
    Noisy(std::vector<std::string>* log, std::string n) : log(log), name(std::move(n)) {}
    ~Noisy() override { log->push_back(name); }
    std::vector<std::string>* log;
    std::string name;
  };
  Log& freed = newLog();
  Node* p = entry->createNode("P");
  std::vector<Node*> kids;
  for (int i = 0; i < 30; ++i) {
    kids.push_back(p->createChild(std::to_string(i)));
    kids.back()->addComponent<Noisy>(&freed, std::to_string(i));
  }
  Log expected;
  std::vector<Node*> kept;
  // Runs backwards so that the order of destruction (29, 28, 26, 25, ...) differs from sibling
  // order and the two cannot be confused. Multiples of 3 stay, ten in all.
  for (int i = 29; i >= 0; --i)
    if (i % 3 != 0) {
      kids[size_t(i)]->destroy();
      expected.push_back(std::to_string(i));
    }
  for (int i = 0; i < 30; i += 3) kept.push_back(kids[size_t(i)]);
  Ref<Node> gone(kids[1]);
  // Destroyed children still count until the frame ends.
  EXPECT_EQ(p->childCount(), 30u);
  frames();
  EXPECT_FALSE(gone.get());
  EXPECT_EQ(freed, expected);
  ASSERT_EQ(p->childCount(), kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(p->child(i), kept[i]);
    EXPECT_EQ(kept[i]->siblingIndex(), int(i));
  }
}

}  // namespace
}  // namespace rb::test
