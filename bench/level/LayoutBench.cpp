// Laying a beat track out into the track's objects, and clearing it away again, at several
// lengths so the growth shows. The event mix follows the built-in songs: mostly taps, some
// no-cross dots, pickups, long presses of three points and an occasional pair section. Each
// case also counts the heap allocations per event (a counting operator new for the whole
// program).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "level/BaseDotController.h"
#include "level/LevelLook.h"
#include "level/TemplateTypeController.h"
#include "level/TrackLook.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

// The replacements pair malloc with free throughout; GCC cannot see that through the
// replaced operators and warns at every inlined new and delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::vector<rb::BeatEvent> MakeTrack(int n) {
  std::vector<rb::BeatEvent> ev;
  ev.reserve(size_t(n) + 1);
  int sample = 0;
  for (int i = 0; i < n; ++i) {
    sample += 12000;  // 0.25 s at 48 kHz
    const int k = i % 40;
    int payload = 1;
    if (k == 5 || k == 25)
      payload = 24;
    else if (k == 10 || k == 30)
      payload = 8 + (i % 9);
    else if (k >= 15 && k <= 17)
      payload = 49 + (i / 40) % 16;
    else if (k == 35 && (i / 40) % 5 == 0)
      payload = 88;
    ev.push_back({sample, payload});
  }
  ev.push_back({sample + 48000, 100});
  return ev;
}

// A level's layout controller on an engine, with bare templates (rules only) or with the track
// look's meshes on every object.
struct Level {
  rb::Engine engine;
  rb::BaseDotController* ctrl = nullptr;
  explicit Level(bool dressed) {
    rb::log::setQuiet(true);
    rb::Scene* entry = engine.scenes().loadEntryScene("Entry");
    rb::Node* level = entry->createNode("Level");
    auto* templates = level->addComponent<rb::TemplateTypeController>();
    templates->UseBuiltIn();
    if (dressed) rb::TrackLook::Apply(*templates, rb::LevelLook::ForScene("LevelNeon"), entry->root());
    ctrl = level->addComponent<rb::BaseDotController>();
    ctrl->templateType = templates;
    ctrl->goAllDotParent = entry->createNode("Dots");
    ctrl->SampleRate = 48000;
    ctrl->Speed = 15;
    engine.step(1.f / 60);
  }
};

void Layout(benchmark::State& state, bool dressed) {
  Level l(dressed);
  const auto events = MakeTrack(int(state.range(0)));
  double objects = 0;
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = g_allocations.load();
    l.ctrl->InitEventItem(events, -1.f);
    allocations += g_allocations.load() - before;
    benchmark::DoNotOptimize(l.ctrl->allTile.data());
    state.PauseTiming();
    objects = double(l.ctrl->allPlaced.size());
    l.ctrl->InitData();
    l.engine.step(1.f / 60);  // the old layout is freed at the end of the frame
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  state.counters["objects"] = objects;
  state.counters["allocs_per_event"] = double(allocations) / double(state.iterations()) / double(events.size());
}

// Clearing a laid-out song away (the next song's layout starts with it), up to the end of the
// frame that frees the objects.
void Clear(benchmark::State& state, bool dressed) {
  Level l(dressed);
  const auto events = MakeTrack(int(state.range(0)));
  long long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    l.ctrl->InitEventItem(events, -1.f);
    l.engine.step(1.f / 60);
    state.ResumeTiming();
    const long long before = g_allocations.load();
    l.ctrl->InitData();
    l.engine.step(1.f / 60);
    allocations += g_allocations.load() - before;
  }
  state.SetComplexityN(state.range(0));
  state.counters["allocs_per_event"] = double(allocations) / double(state.iterations()) / double(events.size());
}

void BM_ClearLayout(benchmark::State& state) { Clear(state, false); }
void BM_ClearDressedLayout(benchmark::State& state) { Clear(state, true); }
void BM_LayoutBeatTrack(benchmark::State& state) { Layout(state, false); }
void BM_LayoutDressedTrack(benchmark::State& state) { Layout(state, true); }
BENCHMARK(BM_ClearLayout)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ClearDressedLayout)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_LayoutDressedTrack)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_LayoutBeatTrack)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
