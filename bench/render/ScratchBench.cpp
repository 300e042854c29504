// A scratch card at 60 frames a second: what one frame of rubbing costs on the CPU (a fast
// drag's segment, the keyboard's sweep), and drawing the card with the mask's changed
// rectangle sent to the GPU against an idle frame and a frame that sends the whole mask.
// The card is the lucky draw's size, 760 × 440 canvas pixels (a 380 × 220 mask); drawing is
// at 540 × 960 through SDL's offscreen driver (Mesa's software rasteriser: CPU figures, say
// how many cores the machine had when quoting them).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/ScratchSurface.h"
#include "platform/scene/Ui.h"

namespace rb {
namespace {

constexpr Vec2 kCard{760, 440};
constexpr int kFramesPerCard = 90;

// A flick across the card and back at about 4000 canvas pixels a second (the screen's width
// in a quarter of a second), wobbling up and down: one frame's stretch of it.
struct Drag {
  float t = 0;
  Vec2 at(float time) const {
    const float x = std::sin(time * 5.3f) * 360.f;
    const float y = std::sin(time * 2.1f) * 190.f;
    return {x, y};
  }
  std::pair<Vec2, Vec2> next() {
    const Vec2 a = at(t);
    t += 1.f / 60;
    return {a, at(t)};
  }
};

struct Card {
  std::unique_ptr<Engine> engine;
  ScratchSurface* surface = nullptr;
  // `scale` shrinks the card as drawn (not its mask), to take the drawing's cost out.
  explicit Card(ScratchSurfaceDesc d = {}, float scale = 1) {
    engine = std::make_unique<Engine>();
    engine->scenes().registerScene("Entry", 0, [this, d, scale](Scene& s) {
      s.createNode("Camera")->addComponent<Camera>()->backgroundColor = Color::hex(0x14112A);
      Node* canvas = s.createNode("Canvas");
      canvas->addComponent<Canvas>();
      Node* prize = canvas->createChild("Prize");
      auto* pr = prize->addComponent<RectTransform>();
      pr->anchoredPosition = {0, 0};
      pr->sizeDelta = kCard;
      prize->addComponent<Image>()->color = Color::hex(0xFFC93C);
      prize->setLocalScale(Vec3{scale, scale, 1});
      Node* cover = canvas->createChild("Cover");
      auto* cr = cover->addComponent<RectTransform>();
      cr->anchoredPosition = {0, 0};
      cr->sizeDelta = kCard;
      cover->addComponent<Image>()->cornerRadius = 28;
      cover->setLocalScale(Vec3{scale, scale, 1});
      surface = cover->addComponent<ScratchSurface>(d);
    });
    engine->scenes().loadEntryScene("Entry");
    engine->step(1.f / 60);
  }
};

// The CPU side of one frame of a fast drag: the segment since the last frame erased and
// counted, the events sent.
void BM_ScratchFastDragFrame(benchmark::State& state) {
  log::setQuiet(true);
  Card card(
      {.maskScale = static_cast<float>(state.range(0)) / 100.f, .brushRadius = static_cast<float>(state.range(1))});
  Drag drag;
  int64_t texels = 0, frame = 0;
  for (auto _ : state) {
    Time::advance(1.f / 60);
    auto [a, b] = drag.next();
    card.surface->scratch(a, b);
    benchmark::DoNotOptimize(card.surface->erasedFraction());
    texels += card.surface->mask().dirty().area();
    // A new card every second and a half, so most frames rub fresh foil.
    if (++frame % kFramesPerCard == 0) card.surface->reset();
  }
  state.counters["mask"] = card.surface->mask().width() * card.surface->mask().height();
  state.counters["changed/frame"] = benchmark::Counter(static_cast<double>(texels), benchmark::Counter::kAvgIterations);
}

// One frame of the keyboard's sweep.
void BM_ScratchSweepFrame(benchmark::State& state) {
  log::setQuiet(true);
  Card card;
  for (auto _ : state) {
    card.surface->sweepStep(1.f / 60);
    if (card.surface->sweepFinished()) card.surface->reset();
  }
}

// A new cover: the mask covered and shaped again, the sweep laid out and timed.
void BM_ScratchReset(benchmark::State& state) {
  log::setQuiet(true);
  Card card;
  for (auto _ : state) card.surface->reset();
}

struct GlRig {
  std::unique_ptr<Window> window;
  std::unique_ptr<GlRenderer> renderer;
  GlRig() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    log::setQuiet(true);
    auto w = Window::open({.width = 540, .height = 960, .vsync = false, .hidden = true});
    if (!w) return;
    window = std::move(*w);
    renderer = std::make_unique<GlRenderer>(*window, nullptr);
    renderer->setPresent(false);
  }
};

enum class Rubbing { None, Drag, WholeMask };

// A whole frame with the card on screen: the engine's step, the rubbing, drawing and waiting
// for the GPU. Idle against a drag gives the cost of a frame's erasing and its upload; the
// whole-mask case is what sending everything each frame would cost. The second argument
// draws the card at a twentieth of its size, so what is left is mostly the upload.
void drawCardFrames(benchmark::State& state, Rubbing rubbing) {
  const float scale = state.range(0) ? 0.05f : 1.f;
  GlRig rig;
  if (!rig.renderer || !rig.renderer->ok()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  {
    Card card({}, scale);
    Drag drag;
    int64_t frame = 0;
    rig.renderer->render(*card.engine);
    rig.renderer->finish();
    const int64_t before = rig.renderer->maskTexelsUploaded();
    for (auto _ : state) {
      card.engine->step(1.f / 60);
      if (rubbing == Rubbing::Drag) {
        auto [a, b] = drag.next();
        card.surface->scratch(a, b);
        if (++frame % kFramesPerCard == 0) card.surface->reset();
      } else if (rubbing == Rubbing::WholeMask) {
        card.surface->clear();  // every texel changed: the whole mask goes
      }
      rig.renderer->render(*card.engine);
      rig.renderer->finish();
    }
    state.counters["uploaded/frame"] = benchmark::Counter(
        static_cast<double>(rig.renderer->maskTexelsUploaded() - before), benchmark::Counter::kAvgIterations);
  }
  RenderSettings::reset();
}

void BM_DrawCardIdle(benchmark::State& state) { drawCardFrames(state, Rubbing::None); }
void BM_DrawCardWhileDragging(benchmark::State& state) { drawCardFrames(state, Rubbing::Drag); }
void BM_DrawCardSendingTheWholeMask(benchmark::State& state) { drawCardFrames(state, Rubbing::WholeMask); }

// Mask texels per canvas pixel (hundredths) and the brush's radius in canvas pixels.
BENCHMARK(BM_ScratchFastDragFrame)->Args({50, 42})->Args({50, 80})->Args({100, 42})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScratchSweepFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScratchReset)->Unit(benchmark::kMicrosecond);
// 0: the card at its size; 1: drawn tiny.
BENCHMARK(BM_DrawCardIdle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawCardWhileDragging)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawCardSendingTheWholeMask)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rb

BENCHMARK_MAIN();
