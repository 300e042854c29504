// Cost of the song list over a catalogue of 1000 songs: opening the screen (the six tab lists
// built from the profile's song index, the rows on screen bound, the first frame), and one
// frame of scrolling it, coasting after a fling (a row or two rebound a frame) and gliding so
// fast that every row is rebound every frame. The scrolling cases count the heap allocations
// their frames make (a counting operator new for the whole program), which must stay at 0
// once the row pools have filled. No content catalogue is attached: icon loads are
// asynchronous work of the catalogue's, not of the frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "data/DataCfg.h"
#include "platform/core/Log.h"
#include "platform/core/Port.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemorySettingsStore.h"
#include "profile/GameCacheData.h"
#include "profile/ProfilePorts.h"
#include "screens/collection/SongListPorts.h"
#include "screens/collection/SongListTemplates.h"
#include "screens/collection/SongListUIPanel.h"
#include "ui/Focus.h"
#include "ui/InternalUIRootUIPanel.h"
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

// 1000 songs of every kind the tabs sort by: labels, piano and pop, gold prices and videos,
// special songs (some owned) and activity songs.
void FillCatalogue(GameCacheData& profile) {
  DataCfg::datatable_levels.clear();
  for (int i = 0; i < 1000; ++i) {
    datatable_level r;
    r.id = i < 900 ? i + 1 : i < 960 ? 900 + i : 10000 + i;
    r.group = 1 + i / 50;
    r.musicPath = "Song" + std::to_string(i);
    r.musicName = "Song number " + std::to_string(i);
    r.artName = i % 3 ? "Railbeat band" : "The Night Line";
    r.headSprite = "icon_" + std::to_string(i);
    r.labelType = i % 3;
    r.musicType = i % 2;
    r.newSortId = (i * 37) % 1000;
    r.musicUnlockType = i % 4 == 0 ? 0 : i % 4 == 1 ? 2 : 3;
    r.gold = r.musicUnlockType == 3 ? 100 + i : 0;
    r.ad = r.musicUnlockType == 0 ? 0 : 1;
    DataCfg::datatable_levels[r.id] = r;
  }
  profile.InitData();
  for (int i = 900; i < 960; i += 2) profile.SetMusicUnlock("Song" + std::to_string(i), 1);
}

struct Bench {
  MemorySettingsStore store;
  GameCacheData profile{store};
  Engine engine;
  Scene* scene = nullptr;
  InternalUIRootUIPanel* root = nullptr;
  std::vector<PortPlug> plugs;
  ProfileBanner banner;

  Bench() {
    log::setQuiet(true);
    Screen::set(1080, 1920);
    profile.Awake();
    FillCatalogue(profile);
    plugs.push_back(SongListPorts::createAudioSource.plug([](const std::string&) { return AudioSource{}; }));
    plugs.push_back(SongListPorts::hideHomeRedPoint.plug([] {}));
    plugs.push_back(SongListPorts::reportUnlockOffer.plug([] {}));
    plugs.push_back(ProfilePorts::banner.plug(banner));
    InternalUIRootUIPanel::ClearPanelTemplates();
    RegisterSongListTemplates();
    scene = engine.scenes().loadEntryScene("Bench");
    Node* canvas = kit::canvas(*scene, "Canvas")->node();
    root = InternalUIRootUIPanel::Create(canvas);
    engine.step(1.f / 60);
  }
  ~Bench() {
    engine.scenes().clear();
    InternalUIRootUIPanel::ClearPanelTemplates();
    DataCfg::Reset();
  }
  NewMusicListUIPanel* list() { return root->GetNewMusicListUIPanel(); }
  ScrollList& scroller() { return *list()->multipleCellTypes->scroller; }
};

void BM_SongListOpen1000(benchmark::State& state) {
  Bench b;
  b.list()->Show();  // the panel and its row pool made once, as the game keeps them
  b.engine.step(1.f / 60);
  for (auto _ : state) {
    state.PauseTiming();
    b.list()->HideButtonClick(true);
    state.ResumeTiming();
    b.list()->Show();
    b.engine.step(1.f / 60);
    benchmark::DoNotOptimize(b.scroller().liveCells().size());
  }
  state.counters["rows_on_tab_0"] = static_cast<double>(b.scroller().NumberOfCells());
}
BENCHMARK(BM_SongListOpen1000)->Unit(benchmark::kMillisecond);

void BM_SongListFirstOpen1000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<Bench>();
    state.ResumeTiming();
    b->list()->Show();
    b->engine.step(1.f / 60);
    benchmark::DoNotOptimize(b->scroller().liveCells().size());
    state.PauseTiming();
    b.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SongListFirstOpen1000)->Unit(benchmark::kMillisecond);

// `withFocus` false takes the screen's keyboard focus scope away, to tell the list's own
// allocations from those of the focus's per-frame search for the top screen.
template <typename Move>
void scrollFrames(benchmark::State& state, Move move, bool withFocus = true) {
  Bench b;
  b.list()->Show();
  if (!withFocus) b.list()->node()->getComponent<FocusScope>()->setEnabled(false);
  for (int i = 0; i < 900; ++i) {
    move(b.scroller());
    b.engine.step(1.f / 60);
  }
  const long long allocs = g_allocations.load();
  long long frames = 0;
  for (auto _ : state) {
    move(b.scroller());
    b.engine.step(1.f / 60);
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(g_allocations.load() - allocs) / static_cast<double>(frames);
  state.counters["live_rows"] = static_cast<double>(b.scroller().liveCells().size());
  state.counters["row_nodes"] = static_cast<double>(b.scroller().liveCells().size() + b.scroller().pooledCount());
}

void BM_SongListCoastFrame1000(benchmark::State& state) {
  float direction = 1;
  scrollFrames(state, [&direction](ScrollList& l) {
    if (std::abs(l.velocity().y) > 300) return;
    if (l.offset().y >= l.maxOffset().y - 1) direction = -1;
    if (l.offset().y <= 1) direction = 1;
    l.Fling({0, 6000 * direction});
  });
}
BENCHMARK(BM_SongListCoastFrame1000)->Unit(benchmark::kMicrosecond);

void BM_SongListCoastFrame1000_ListOnly(benchmark::State& state) {
  float direction = 1;
  scrollFrames(
      state,
      [&direction](ScrollList& l) {
        if (std::abs(l.velocity().y) > 300) return;
        if (l.offset().y >= l.maxOffset().y - 1) direction = -1;
        if (l.offset().y <= 1) direction = 1;
        l.Fling({0, 6000 * direction});
      },
      false);
}
BENCHMARK(BM_SongListCoastFrame1000_ListOnly)->Unit(benchmark::kMicrosecond);

void BM_SongListGlideEveryRowFrame1000(benchmark::State& state) {
  bool down = true;
  scrollFrames(state, [&down](ScrollList& l) {
    if (l.isGliding()) return;
    l.ScrollToCell(down ? l.NumberOfCells() - 1 : 0, 1.f, ScrollList::Align::Top, Ease::Linear);
    down = !down;
  });
}
BENCHMARK(BM_SongListGlideEveryRowFrame1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rb

BENCHMARK_MAIN();
