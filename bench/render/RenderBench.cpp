// Drawing at 540 × 960 through SDL's offscreen driver (EGL + Mesa's software rasteriser, so the
// figures are CPU figures; say how many cores the machine had when quoting them). The demo
// scene is the program's own; the dense one holds a level-sized track of 4000 lit cubes with
// a few hundred in view. "draw" waits for the GPU (glFinish) so the time is the whole frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/DemoScene.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"

namespace rb {
namespace {

struct Rig {
  std::unique_ptr<Window> window;
  std::unique_ptr<FontLibrary> fonts;
  std::unique_ptr<GlRenderer> renderer;
  std::unique_ptr<Engine> engine;

  explicit Rig(bool dense) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    log::setQuiet(true);
    auto w = Window::open({.width = 540, .height = 960, .vsync = false, .hidden = true});
    if (!w) return;
    window = std::move(*w);
    fonts = std::make_unique<FontLibrary>();
    fonts->installMeasurer();
    renderer = std::make_unique<GlRenderer>(*window, fonts.get());
    renderer->setPresent(false);
    engine = std::make_unique<Engine>();
    engine->scenes().registerScene("Entry", 0, [dense](Scene& s) {
      if (!dense) {
        buildDemoScene(s, nullptr);
        return;
      }
      RenderSettings::current().fog = true;
      Node* cam = s.createNode("Camera");
      cam->setLocalPosition({0, 4, -6});
      cam->setLocalEulerAngles({25, 0, 0});
      cam->addComponent<Camera>()->farClip = 120;
      s.createNode("Sun")->addComponent<Light>();
      auto cube = Mesh::cube();
      auto a = Material::make(Color::hex(0xff4f9a));
      auto b = Material::make(Color::hex(0x3ec5ff));
      for (int i = 0; i < 4000; ++i) {
        Node* n = s.createNode("Dot");
        n->setLocalPosition({(i % 2 ? 1.f : -1.f), 0, static_cast<float>(i) * 0.5f});
        n->setLocalScale({0.8f, 0.2f, 0.4f});
        n->addComponent<MeshRenderer>(cube, i % 3 ? a : b);
      }
    });
    engine->scenes().loadEntryScene("Entry");
    engine->step(1.f / 60);
  }
  ~Rig() {
    engine.reset();
    renderer.reset();
    fonts.reset();
    window.reset();
    RenderSettings::reset();
  }
};

void drawFrames(benchmark::State& state, bool dense) {
  Rig rig(dense);
  if (!rig.renderer || !rig.renderer->ok()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  for (auto _ : state) {
    rig.engine->step(1.f / 60);
    rig.renderer->render(*rig.engine);
    rig.renderer->finish();
  }
  state.counters["meshes"] = static_cast<double>(rig.renderer->lastFrame().meshCount());
  state.counters["ui"] = static_cast<double>(rig.renderer->lastFrame().uiCount());
}

void BM_DrawDemoFrame(benchmark::State& state) { drawFrames(state, false); }
void BM_DrawDenseTrackFrame(benchmark::State& state) { drawFrames(state, true); }

// The CPU side alone: walking the scene into a frame description.
void BM_BuildDenseFrame(benchmark::State& state) {
  Rig rig(true);
  if (!rig.engine) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  FrameData f;
  for (auto _ : state) {
    FrameBuilder::build(*rig.engine, f);
    benchmark::DoNotOptimize(f.cameras.data());
  }
}

BENCHMARK(BM_DrawDemoFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawDenseTrackFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildDenseFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rb

BENCHMARK_MAIN();
