// Laying a beat track out into the track's objects, at several lengths so the growth shows.
// The event mix follows the built-in songs: mostly taps, some no-cross dots, pickups, long
// presses of three points and an occasional pair section.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "level/BaseDotController.h"
#include "level/TemplateTypeController.h"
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
    if (k == 5 || k == 25) payload = 24;
    else if (k == 10 || k == 30) payload = 8 + (i % 9);
    else if (k >= 15 && k <= 17) payload = 49 + (i / 40) % 16;
    else if (k == 35 && (i / 40) % 5 == 0) payload = 88;
    ev.push_back({sample, payload});
  }
  ev.push_back({sample + 48000, 100});
  return ev;
}

void BM_LayoutBeatTrack(benchmark::State& state) {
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
BENCHMARK(BM_LayoutBeatTrack)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
