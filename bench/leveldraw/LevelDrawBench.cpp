// One frame of the densest built-in song, auto-played to mid-song, drawn at 540 x 960 through
// the OpenGL renderer offscreen: the game logic step, then the draw (and the wait for it).
// Mesa's software rasteriser does the drawing on the CPU, on as many threads as the process
// may use: pin the run (taskset) to compare machines or builds.
//
// Counters: meshes and UI elements in the frame, the renderer's draw calls, and the shader
// variants it built (3D and UI).
//
// Instructions, a figure that holds still on a loaded machine: run under callgrind with the
// rasteriser on the calling thread and a fixed number of frames; only the timed frames are
// counted, so Ir / frames is the cost of one frame, the driver's work included:
//   LP_NUM_THREADS=0 RB_LEVEL_DRAW_FRAMES=20 valgrind --tool=callgrind --instr-atstart=no
//     bench_level_draw --benchmark_filter=Draw
//
// RB_LEVEL_DRAW_SHOT=<prefix> writes <prefix>-a.png and <prefix>-b.png, two consecutive frames
// drawn a fixed number of steps into the song (after three warm-up frames), before timing
// starts: pictures to compare between builds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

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
#include "platform/render/FrameBuilder.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define RB_COUNT_INSTRUCTIONS(on)      \
  do {                                 \
    if (on)                            \
      CALLGRIND_START_INSTRUMENTATION; \
    else                               \
      CALLGRIND_STOP_INSTRUMENTATION;  \
  } while (0)
#else
#define RB_COUNT_INSTRUCTIONS(on) (void)(on)
#endif

namespace rb {
namespace {

using bench::DensestTrack;

// The level at mid-song with its renderer; `error` says why it could not be set up.
struct LevelRig {
  bench::BareLevel bare;  // outlives the level, which calls its ports to the end
  std::unique_ptr<Window> window;
  std::unique_ptr<FontLibrary> fonts;
  std::unique_ptr<GlRenderer> renderer;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<LocalAssetCatalogue> catalogue;
  GameControllerForRuntime* ctrl = nullptr;
  datatable_level song;
  int midSteps = 0;
  std::string error;

  LevelRig() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    log::setQuiet(true);
    auto w = Window::open({.width = 540, .height = 960, .vsync = false, .hidden = true});
    if (!w) {
      error = "no OpenGL context";
      return;
    }
    window = std::move(*w);
    fonts = std::make_unique<FontLibrary>();
    fonts->installMeasurer();
    renderer = std::make_unique<GlRenderer>(*window, fonts.get());
    renderer->setPresent(false);
    if (!renderer->ok()) {
      error = "no OpenGL context";
      return;
    }
    const std::string root = CatalogueConfig::locateContent(Paths::executableDir());
    engine = std::make_unique<Engine>();
    catalogue = std::make_unique<LocalAssetCatalogue>(CatalogueConfig{.contentRoot = root, .cacheDir = "/tmp"});
    catalogue->initialize();
    catalogue->drain(10);
    auto track = DensestTrack(*catalogue, root, song);
    if (!track) {
      error = "no built-in songs (build the content target)";
      return;
    }
    Scene* scene = engine->scenes().loadEntryScene("Level");
    ctrl = GameControllerForRuntime::BuildLevelScene(*scene);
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
    // Mid-song: the track ahead is full of dots, lines and scenery.
    midSteps = int(ctrl->mplayer->endSeconds() * 30);
    StartAtMidSong();
  }
  ~LevelRig() {
    catalogue.reset();
    engine.reset();
    renderer.reset();
    fonts.reset();
    window.reset();
    RenderSettings::reset();
  }
  void StartAtMidSong() {
    ctrl->StartRun();
    for (int i = 0; i < midSteps; ++i) engine->step(1.f / 60);
  }
  // A song that ended starts again from the top.
  void KeepRunning() {
    if (ctrl->outcome == "running") return;
    ctrl->ResetLevel();
    engine->step(1.f / 60);
    StartAtMidSong();
  }
  void Frame() {
    engine->step(1.f / 60);
    renderer->render(*engine);
    renderer->finish();
  }
};

void BM_DrawLevelFrame(benchmark::State& state) {
  LevelRig rig;
  if (!rig.error.empty()) {
    state.SkipWithError(rig.error.c_str());
    return;
  }
  // The first frames build the driver's shader variants.
  for (int i = 0; i < 3; ++i) rig.Frame();
  if (const char* shot = std::getenv("RB_LEVEL_DRAW_SHOT")) {
    for (const char* part : {"-a.png", "-b.png"}) {
      rig.Frame();
      if (Status s = rig.renderer->saveScreenshot(std::string(shot) + part); !s) state.SkipWithError(s.error().c_str());
    }
  }
  RB_COUNT_INSTRUCTIONS(true);
  for (auto _ : state) {
    rig.Frame();
    if (rig.ctrl->outcome != "running") {
      state.PauseTiming();
      RB_COUNT_INSTRUCTIONS(false);
      rig.KeepRunning();
      RB_COUNT_INSTRUCTIONS(true);
      state.ResumeTiming();
    }
  }
  RB_COUNT_INSTRUCTIONS(false);
  const auto& frame = rig.renderer->lastFrame();
  state.counters["meshes"] = double(frame.meshCount());
  state.counters["ui"] = double(frame.uiCount());
  state.counters["draws"] = double(rig.renderer->drawStats().drawCalls);
  state.counters["variants"] = double(rig.renderer->drawStats().shaderVariants);
  state.SetLabel(rig.song.musicPath);
}

// The CPU side alone: walking the level's scene into a frame description.
void BM_BuildLevelFrame(benchmark::State& state) {
  LevelRig rig;
  if (!rig.error.empty()) {
    state.SkipWithError(rig.error.c_str());
    return;
  }
  rig.Frame();
  FrameData f;
  for (auto _ : state) {
    FrameBuilder::build(*rig.engine, f);
    benchmark::DoNotOptimize(f.cameras.data());
  }
  state.counters["meshes"] = double(f.meshCount());
}

}  // namespace
}  // namespace rb

int main(int argc, char** argv) {
  // A fixed number of frames (RB_LEVEL_DRAW_FRAMES) for counting instructions; else as long
  // as the figures take to settle.
  auto* draw = benchmark::RegisterBenchmark("BM_DrawLevelFrame", rb::BM_DrawLevelFrame)->Unit(benchmark::kMillisecond);
  if (const char* n = std::getenv("RB_LEVEL_DRAW_FRAMES")) draw->Iterations(std::max(1, std::atoi(n)));
  benchmark::RegisterBenchmark("BM_BuildLevelFrame", rb::BM_BuildLevelFrame)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
