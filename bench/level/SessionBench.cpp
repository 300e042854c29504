// One frame of game logic of the whole level scene on the densest built-in song, auto-played:
// the session's frame order, the track, the runner, the camera rig, the scenery, the HUD and
// the trigger sweep. The run starts over whenever it finishes.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "level/GameControllerForRuntime.h"
#include "platform/assets/BeatTrackPlayer.h"
#include "platform/assets/LocalAssetCatalogue.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace rb {
namespace {

// The song with the most events per second of music.
std::shared_ptr<const BeatTrack> DensestTrack(LocalAssetCatalogue& cat, const std::string& root, datatable_level& song) {
  std::ifstream in(root + "/data/datatable_level.json");
  std::stringstream text;
  text << in.rdbuf();
  auto table = parseSongTable(text.str());
  if (!table.ok()) return nullptr;
  std::shared_ptr<const BeatTrack> best;
  double bestDensity = -1;
  for (const auto& [id, s] : table.value()) {
    auto h = cat.loadBeatTrack("Assets/_Resources/Level/Music/" + s.musicPath + ".asset");
    cat.drain(10);
    if (const auto* t = h.result(); t && *t && (*t)->endSample() > 0) {
      const double density = double((*t)->events().size()) / (*t)->secondsAt((*t)->endSample());
      if (density > bestDensity) {
        bestDensity = density;
        best = *t;
        song = s;
      }
    }
    cat.release(h);
  }
  return best;
}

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
