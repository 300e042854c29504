// Frame cost of the engine core: a track of 10,000 dots with trigger colliders (a few hundred
// animating a child model) passed by a moving runner, and 10,000 running tweens.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/Physics.h"
#include "platform/tween/Tween.h"

namespace rb {
namespace {

class Spinner : public Behaviour {
 public:
  Spinner() { wantUpdate(); }
  void update() override { node()->setLocalEulerAngles({0, angle += 1.f, 0}); }
  float angle = 0;
};

void BM_FrameOver10kNodes(benchmark::State& state) {
  Engine engine;
  Scene* s = engine.scenes().loadEntryScene("Bench");
  Node* track = s->createNode("Track");
  for (int i = 0; i < 10000; ++i) {
    Node* n = track->createChild("dot");
    n->setLocalPosition({0, 0, i * 2.f});
    n->addComponent<BoxCollider>(Vec3{1, 1, 0.5f});
    // Every fiftieth dot animates its model, as pickups and remnants do.
    if (i % 50 == 0) n->createChild("model")->addComponent<Spinner>();
  }
  Node* rail = s->createNode("Railway");
  Node* ball = rail->createChild("Ball");
  ball->addComponent<TriggerBody>();
  ball->addComponent<SphereCollider>(0.3f);
  float z = 0;
  for (auto _ : state) {
    z += 0.25f;
    rail->setLocalPosition({0, 0, z});
    engine.step(1.f / 60);
  }
  state.counters["nodes"] = 10000;
}
BENCHMARK(BM_FrameOver10kNodes)->Unit(benchmark::kMicrosecond);

void BM_FrameWith10kTweens(benchmark::State& state) {
  Engine engine;
  Scene* s = engine.scenes().loadEntryScene("Bench");
  std::vector<Node*> nodes;
  for (int i = 0; i < 10000; ++i) nodes.push_back(s->createNode("n"));
  for (Node* n : nodes) tween::localMove(n, {1, 2, 3}, {.duration = 1e6f, .ease = Ease::InOutSine});
  for (auto _ : state) engine.step(1.f / 60);
  state.counters["tweens"] = tween::activeCount();
}
BENCHMARK(BM_FrameWith10kTweens)->Unit(benchmark::kMicrosecond);

// Taking 10,000 children off one parent one at a time, the last first or the first first.
void BM_DetachChildrenOneByOne(benchmark::State& state) {
  const bool lastFirst = state.range(0) != 0;
  Engine engine;
  Scene* s = engine.scenes().loadEntryScene("Bench");
  for (auto _ : state) {
    state.PauseTiming();
    Node* parent = s->createNode("Parent");
    std::vector<Node*> kids;
    for (int i = 0; i < 10000; ++i) kids.push_back(parent->createChild("dot"));
    state.ResumeTiming();
    if (lastFirst)
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) benchmark::DoNotOptimize((*it)->detach());
    else
      for (Node* k : kids) benchmark::DoNotOptimize(k->detach());
    state.PauseTiming();
    Node::destroyImmediate(parent);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DetachChildrenOneByOne)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Destroying 10,000 children of one parent one by one, up to the end of the frame that frees
// them.
void BM_DestroyChildrenOneByOne(benchmark::State& state) {
  Engine engine;
  Scene* s = engine.scenes().loadEntryScene("Bench");
  Node* parent = s->createNode("Parent");
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Node*> kids;
    for (int i = 0; i < 10000; ++i) kids.push_back(parent->createChild("dot"));
    state.ResumeTiming();
    for (Node* k : kids) k->destroy();
    engine.step(1.f / 60);
  }
}
BENCHMARK(BM_DestroyChildrenOneByOne)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rb

BENCHMARK_MAIN();
