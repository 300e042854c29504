// One frame of the densest built-in song, auto-played to mid-song, drawn at 540 x 960 through
// the OpenGL renderer offscreen: the game logic step, then the draw (and the wait for it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "bench/support/BareLevel.h"
#include "bench/support/DensestSong.h"
#include "level/GameControllerForRuntime.h"
#include "level/InternalUIController.h"
#include "platform/assets/BeatTrackPlayer.h"
#include "platform/assets/LocalAssetCatalogue.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/render/Camera.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace rb {
namespace {

using bench::DensestTrack;

// Opens an offscreen window with fonts and a renderer, then, in an inner scope, builds the level,
// plays it to mid-song untimed and times each step, render and finish together. A run that ends is
// reset and replayed to the same point with the clock paused. Teardown goes from engine to
// renderer, fonts and window, with the shared render settings reset last.
void BM_DrawLevelFrame(benchmark::State& state) {
  // The final 0 keeps a driver already set in the environment; this has to come before the window
  // opens.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  log::setQuiet(true);
  auto w = Window::open({.width = 540, .height = 960, .vsync = false, .hidden = true});
  if (!w) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  std::unique_ptr<Window> window = std::move(*w);
  auto fonts = std::make_unique<FontLibrary>();
  fonts->installMeasurer();
  auto renderer = std::make_unique<GlRenderer>(*window, fonts.get());
  renderer->setPresent(false);
  {
    const std::string root = CatalogueConfig::locateContent(Paths::executableDir());
    auto engine = std::make_unique<Engine>();
    LocalAssetCatalogue cat({.contentRoot = root, .cacheDir = "/tmp"});
    cat.initialize();
    cat.drain(10);
    datatable_level song;
    auto track = DensestTrack(cat, root, song);
    if (!track || !renderer->ok()) {
      // When both checks fail, the missing OpenGL context is the one reported.
      state.SkipWithError(track ? "no OpenGL context" : "no built-in songs (build the content target)");
      return;
    }
    // Declared after the engine, so it would be destroyed first on leaving the scope; the explicit
    // engine.reset() below reverses that.
    bench::BareLevel bare;
    Scene* scene = engine->scenes().loadEntryScene("Level");
    GameControllerForRuntime* ctrl = GameControllerForRuntime::BuildLevelScene(*scene);
    engine->step(1.f / 60);
    ctrl->musicInfo = song;
    ctrl->LoadFinish(track, nullptr);
    engine->step(1.f / 60);
    ctrl->MuteVibration = true;
    ctrl->autoPlay = true;
    if (ctrl->internalUI) {
      ctrl->internalUI->InternalUIStartAnimatorStart();
      ctrl->internalUI->InternalUIStartAnimator();
    }
    ctrl->StartRun();
    // Mid-song: the track ahead is full of dots, lines and scenery.
    const int mid = int(ctrl->mplayer->endSeconds() * 30);
    // Seconds times 30, stepped at 1/60 s, is half the song: a 120 s song takes 3600 steps and
    // stops at 60 s.
    for (int i = 0; i < mid; ++i) engine->step(1.f / 60);
    for (auto _ : state) {
      engine->step(1.f / 60);
      renderer->render(*engine);
      renderer->finish();
      // Checked after the draw, so the frame that ends a run is still timed, but the replay is
      // not.
      if (ctrl->outcome != "running") {
        state.PauseTiming();
        ctrl->ResetLevel();
        engine->step(1.f / 60);
        ctrl->StartRun();
        for (int i = 0; i < mid; ++i) engine->step(1.f / 60);
        state.ResumeTiming();
      }
    }
    // Both counters describe the last frame drawn, not an average over the run.
    state.counters["meshes"] = double(renderer->lastFrame().meshCount());
    state.counters["ui"] = double(renderer->lastFrame().uiCount());
    state.SetLabel(song.musicPath);
    engine.reset();  // the level goes before the ports it calls
  }
  // The renderer was given the window and the font library, so it goes before them.
  renderer.reset();
  fonts.reset();
  window.reset();
  RenderSettings::reset();
}
BENCHMARK(BM_DrawLevelFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rb

BENCHMARK_MAIN();
