// Cost of a large canvas: building the whole widget gallery, one frame of a canvas with many
// running panel animations and count-ups, hit testing a list of a thousand buttons, and the
// widget dump of such a canvas.
#include <benchmark/benchmark.h>

#include "platform/core/Input.h"
#include "platform/core/Json.h"
#include "platform/scene/Engine.h"
#include "platform/scene/EventSystem.h"
#include "ui/UIAnimation.h"
#include "ui/UiDump.h"
#include "ui/UiGallery.h"
#include "ui/kit/Kit.h"

namespace rb {
namespace {

void BM_BuildGallery(benchmark::State& state) {
  Engine engine;
  Scene* s = engine.scenes().loadEntryScene("Bench");
  for (auto _ : state) {
    Canvas* c = BuildUiGallery(*s);
    benchmark::DoNotOptimize(c);
    Node::destroyImmediate(c->node());
  }
}
BENCHMARK(BM_BuildGallery)->Unit(benchmark::kMicrosecond);

// A long list of rows, each a card with a button, a count-up number and an animated badge.
Node* buildRows(Scene& s, int rows) {
  Canvas* c = kit::canvas(s, "Big");
  Node* list = kit::box(c->node(), "List");
  for (int i = 0; i < rows; ++i) {
    Node* row = kit::card(list, {.name = "Row" + std::to_string(i),
                                 .anchor = kit::Anchor::TopLeft,
                                 .pos = {20, -20.f - 150.f * static_cast<float>(i % 12)},
                                 .size = {1040, 140}});
    kit::button(row, {.name = "PlayButton",
                      .text = "Play",
                      .icon = kit::Icon::Play,
                      .anchor = kit::Anchor::Right,
                      .pos = {-20, 0},
                      .size = {260, 100},
                      .onClick = [] {}});
    kit::countUp(row, {.value = i, .anchor = kit::Anchor::Left, .pos = {40, 0}})->CountTo(100000, 1000.f);
    Node* dot = kit::redDot(row, {});
    auto* a = dot->addComponent<UIAnimation>();
    a->animationMode = UIAnimation::AnimatonModeEnum::Move;
    a->playMode = UIAnimation::PlayMode::PingPong;
    a->targetRect = dot->rectTransform();
    a->finalPos = {6, 6};
    a->originPos = {6, -30};
    a->time = 1000.f;
    a->Play({}, 0);
  }
  return c->node();
}

void BM_FrameOfAnimatedRows(benchmark::State& state) {
  Engine engine;
  Scene* s = engine.scenes().loadEntryScene("Bench");
  buildRows(*s, static_cast<int>(state.range(0)));
  for (auto _ : state) engine.step(1.f / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOfAnimatedRows)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_HitTestRows(benchmark::State& state) {
  Engine engine;
  Screen::set(540, 960);
  Scene* s = engine.scenes().loadEntryScene("Bench");
  buildRows(*s, static_cast<int>(state.range(0)));
  engine.step(1.f / 60);
  for (auto _ : state) benchmark::DoNotOptimize(engine.events().raycast({400, 700}));
}
BENCHMARK(BM_HitTestRows)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_DumpRows(benchmark::State& state) {
  Engine engine;
  Scene* s = engine.scenes().loadEntryScene("Bench");
  buildRows(*s, static_cast<int>(state.range(0)));
  engine.step(1.f / 60);
  for (auto _ : state) benchmark::DoNotOptimize(DumpUiJson(*s));
}
BENCHMARK(BM_DumpRows)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rb

BENCHMARK_MAIN();
