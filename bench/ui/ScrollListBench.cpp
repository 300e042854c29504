// Cost of the recycling scroll list over 1000 song-like rows (a card with a number, a title, an
// artist, three stars and a play button): building the list and its first frame, and one
// frame of scrolling it: coasting after a fling (a row or two changes a frame), gliding so
// fast that every row changes every frame, and the wheel. Each scrolling case also counts the
// heap allocations its frames make (a counting operator new for the whole program), which
// must stay at 0 once the row pools have filled.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/core/Input.h"
#include "platform/scene/Engine.h"
#include "ui/ScrollList.h"
#include "ui/kit/Kit.h"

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

namespace rb {
namespace {

using namespace kit;

class SongRows : public ScrollListDelegate {
 public:
  int kind = -1;
  int GetNumberOfCells(ScrollList&) override { return 1000; }
  float GetCellViewSize(ScrollList&, int index) override { return index % 7 == 0 ? 260.f : 230.f; }
  Node* GetCellView(ScrollList& list, int index) override {
    Node* row = list.TakeCell(kind);
    // Short texts, as a row's number and a song name the size of the built-in ones.
    row->find("Card/Number")->getComponent<Text>()->text = std::to_string(index);
    row->find("Card/Title")->getComponent<Text>()->text = index % 2 ? "Paper Satellites" : "Night Line";
    row->find("Card/Artist")->getComponent<Text>()->text = index % 3 ? "Railbeat" : "The Sleepers";
    setStars(row->find("Card/Stars"), index % 4);
    return row;
  }
  static Node* Build(Node& parent) {
    Node* n = box(&parent, "[Row] ");
    Node* card = panel(n, {.name = "Card",
                           .size = {-16, -16},
                           .color = Palette::surfaceRaised,
                           .radius = radius::Medium,
                           .outline = Palette::outline,
                           .outlineWidth = 2,
                           .blocksClicks = false});
    label(card, {.name = "Number", .text = "", .anchor = Anchor::Left, .pos = {24, 0}, .size = {100, 60}});
    label(card, {.name = "Title", .text = "", .anchor = Anchor::Left, .pos = {130, 24}, .size = {440, 60}});
    label(card, {.name = "Artist", .text = "", .anchor = Anchor::Left, .pos = {130, -30}, .size = {440, 44}});
    stars(card, {.name = "Stars", .count = 3, .lit = 0, .size = 40, .anchor = Anchor::Left, .pos = {560, 0}});
    // Room for the longest texts a row shows, so binding a recycled row never grows them.
    for (const char* t : {"Card/Number", "Card/Title", "Card/Artist"})
      n->find(t)->getComponent<Text>()->text.reserve(32);
    kit::button(card, {.name = "PlayButton",
                       .icon = Icon::Play,
                       .style = ButtonStyle::Round,
                       .anchor = Anchor::Right,
                       .pos = {-24, 0},
                       .size = {100, 100}});
    return n;
  }
};

struct Bench {
  Engine engine;
  Scene* scene = nullptr;
  Node* canvas = nullptr;
  SongRows rows;
  ScrollList* list = nullptr;
  Bench() {
    Screen::set(1080, 1920);
    scene = engine.scenes().loadEntryScene("Bench");
    canvas = kit::canvas(*scene, "Canvas")->node();
  }
  void makeList() {
    list = ScrollList::Create(canvas, {.name = "Songs", .anchor = Anchor::Center, .size = {1000, 1600}});
    rows.kind = list->RegisterCellKind("Row", &SongRows::Build);
    list->SetDelegate(&rows);
    list->ReloadData(ScrollList::Reload::ToTop);
  }
};

void BM_ScrollListBuild1000(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.makeList();
    b.engine.step(1.f / 60);
    benchmark::DoNotOptimize(b.list->liveCells().size());
    state.PauseTiming();
    Node::destroyImmediate(b.list->node());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ScrollListBuild1000)->Unit(benchmark::kMillisecond);

// One frame of scrolling, `move` keeping the list going; reports the allocations per frame
// and the rows bound per frame after a warm-up that fills the pools.
template <typename Move>
void scrollFrames(benchmark::State& state, Move move) {
  Bench b;
  b.makeList();
  for (int i = 0; i < 600; ++i) {
    move(*b.list);
    b.engine.step(1.f / 60);
  }
  const long long allocs = g_allocations.load();
  long long frames = 0;
  for (auto _ : state) {
    move(*b.list);
    b.engine.step(1.f / 60);
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(g_allocations.load() - allocs) / static_cast<double>(frames);
  state.counters["live_rows"] = static_cast<double>(b.list->liveCells().size());
  state.counters["row_nodes"] = static_cast<double>(b.list->liveCells().size() + b.list->pooledCount());
}

void BM_ScrollListCoastFrame(benchmark::State& state) {
  // Flung again whenever it slows, down and up the list by turns.
  float direction = 1;
  scrollFrames(state, [&direction](ScrollList& l) {
    if (std::abs(l.velocity().y) > 300) return;
    if (l.offset().y >= l.maxOffset().y - 1) direction = -1;
    if (l.offset().y <= 1) direction = 1;
    l.Fling({0, 6000 * direction});
  });
}
BENCHMARK(BM_ScrollListCoastFrame)->Unit(benchmark::kMicrosecond);

void BM_ScrollListGlideEveryRowFrame(benchmark::State& state) {
  // From end to end in a second: over 3000 px a frame, every row new each frame.
  int target = 999;
  scrollFrames(state, [&target](ScrollList& l) {
    if (l.isGliding()) return;
    target = target == 999 ? 0 : 999;
    l.ScrollToCell(target, 1.f, ScrollList::Align::Top, Ease::Linear);
  });
}
BENCHMARK(BM_ScrollListGlideEveryRowFrame)->Unit(benchmark::kMicrosecond);

void BM_ScrollListWheelFrame(benchmark::State& state) {
  // A notch every frame over the list, turning back at the ends.
  float turn = -1;
  Input::setPointer({540, 960});
  scrollFrames(state, [&turn](ScrollList& l) {
    if (l.offset().y >= l.maxOffset().y - 1) turn = 1;
    if (l.offset().y <= 1) turn = -1;
    Input::setPointer({540, 960});
    Input::wheel({0, turn});
  });
}
BENCHMARK(BM_ScrollListWheelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rb
