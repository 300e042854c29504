// One frame of game logic of the whole level scene on the densest built-in song, auto-played:
// the session's frame order, the track, the runner, the camera rig, the scenery, the HUD and
// the trigger sweep. The run starts over whenever it finishes.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "bench/support/BareLevel.h"
#include "bench/support/DensestSong.h"
#include "level/GameControllerForRuntime.h"
#include "platform/assets/BeatTrackPlayer.h"
#include "platform/assets/LocalAssetCatalogue.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace rb {
namespace {

using bench::DensestTrack;

void BM_SessionFrame(benchmark::State& state) {
  log::setQuiet(true);
  const std::string root = CatalogueConfig::locateContent(Paths::executableDir());
  auto engine = std::make_unique<Engine>();
  LocalAssetCatalogue cat({.contentRoot = root, .cacheDir = "/tmp"});
  cat.initialize();
  cat.drain(10);
  datatable_level song;
  auto track = DensestTrack(cat, root, song);
  if (!track) {
    state.SkipWithError("no built-in songs (build the content target)");
    return;
  }
  bench::BareLevel bare;
  Scene* scene = engine->scenes().loadEntryScene("Level");
  GameControllerForRuntime* ctrl = GameControllerForRuntime::BuildLevelScene(*scene);
  engine->step(1.f / 60);
  ctrl->musicInfo = song;
  ctrl->LoadFinish(track, nullptr);
  engine->step(1.f / 60);
  ctrl->MuteVibration = true;
  ctrl->autoPlay = true;
  ctrl->StartRun();
  for (auto _ : state) {
    engine->step(1.f / 60);
    if (ctrl->outcome != "running") {
      state.PauseTiming();
      ctrl->ResetLevel();
      engine->step(1.f / 60);
      ctrl->StartRun();
      state.ResumeTiming();
    }
  }
  state.SetLabel(song.musicPath);
  engine.reset();
}
BENCHMARK(BM_SessionFrame);

}  // namespace
}  // namespace rb
