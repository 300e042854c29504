// Laying a beat track out into the track's objects, at several lengths so the growth shows.
// The event mix follows the built-in songs: mostly taps, some no-cross dots, pickups, long
// presses of three points and an occasional pair section.
#include <benchmark/benchmark.h>

#include <memory>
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

// Rules only (bare templates), or with the track look's meshes on every object.
void Layout(benchmark::State& state, bool dressed) {
  rb::log::setQuiet(true);
  rb::Engine engine;
  rb::Scene* entry = engine.scenes().loadEntryScene("Entry");
  rb::Node* level = entry->createNode("Level");
  auto* templates = level->addComponent<rb::TemplateTypeController>();
  templates->UseBuiltIn();
  if (dressed) rb::TrackLook::Apply(*templates, rb::LevelLook::ForScene("LevelNeon"), entry->root());
  auto* ctrl = level->addComponent<rb::BaseDotController>();
  ctrl->templateType = templates;
  ctrl->goAllDotParent = entry->createNode("Dots");
  ctrl->SampleRate = 48000;
  ctrl->Speed = 15;
  engine.step(1.f / 60);
  const auto events = MakeTrack(int(state.range(0)));
  double objects = 0;
  for (auto _ : state) {
    ctrl->InitEventItem(events, -1.f);
    benchmark::DoNotOptimize(ctrl->allTile.data());
    state.PauseTiming();
    objects = double(ctrl->allPlaced.size());
    ctrl->InitData();
    engine.step(1.f / 60);  // the old layout is freed at the end of the frame
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  state.counters["objects"] = objects;
}
// Clearing a laid-out song away (the next song's layout starts with it), up to the end of the
// frame that frees the objects.
void BM_ClearLayout(benchmark::State& state) {
  rb::log::setQuiet(true);
  rb::Engine engine;
  rb::Scene* entry = engine.scenes().loadEntryScene("Entry");
  rb::Node* level = entry->createNode("Level");
  auto* templates = level->addComponent<rb::TemplateTypeController>();
  templates->UseBuiltIn();
  auto* ctrl = level->addComponent<rb::BaseDotController>();
  ctrl->templateType = templates;
  ctrl->goAllDotParent = entry->createNode("Dots");
  ctrl->SampleRate = 48000;
  ctrl->Speed = 15;
  engine.step(1.f / 60);
  const auto events = MakeTrack(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    ctrl->InitEventItem(events, -1.f);
    engine.step(1.f / 60);
    state.ResumeTiming();
    ctrl->InitData();
    engine.step(1.f / 60);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ClearLayout)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LayoutBeatTrack(benchmark::State& state) { Layout(state, false); }
void BM_LayoutDressedTrack(benchmark::State& state) { Layout(state, true); }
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
