// Profile costs over the SQLite store: cached and uncached record reads, a currency update and a
// new best score (each a durable write; the budget of a settings write is under 50 µs), and the
// catalogue walks that count completed songs. The profile lives in a fresh folder under
// $RB_BENCH_DIR, or the system temp folder; use a real disk for figures that mean something.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "data/DataCfg.h"
#include "platform/core/Log.h"
#include "platform/store/SqliteSettingsStore.h"
#include "profile/GameCacheData.h"

namespace {

namespace fs = std::filesystem;

// Times profile operations on a real SQLite file. Each benchmark builds its own Bench, which opens
// a store in a fresh temporary folder, fills the global song table, initialises the profile and
// gives some songs a score. A null profile means the store did not open, so it is checked before
// the timed loop. The song table is shared by the whole process, which is why Bench clears it
// before filling and resets it at the end.
class BenchFolder {
 public:
  BenchFolder() {
    const char* base = std::getenv("RB_BENCH_DIR");
    // An empty RB_BENCH_DIR counts as unset. mkdtemp overwrites the trailing XXXXXX in place, so
    // the pattern must be a writable string.
    std::string pattern = ((base && *base) ? fs::path(base) : fs::temp_directory_path()) / "rb-profile-bench-XXXXXX";
    if (char* made = mkdtemp(pattern.data())) path_ = made;
  }
  ~BenchFolder() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing out of the destructor.
    fs::remove_all(path_, ec);
  }
  std::string profile() const { return (path_ / "profile.sqlite3").string(); }

 private:
  fs::path path_;
};

constexpr int kSongs = 300;

// Member order matters: destruction runs backwards, so the profile goes before the store it refers
// to, and the store before its folder is deleted.
struct Bench {
  BenchFolder folder;
  std::unique_ptr<rb::SqliteSettingsStore> store;
  std::unique_ptr<rb::GameCacheData> profile;

  Bench() {
    rb::log::setQuiet(true);
    store = rb::SqliteSettingsStore::open(folder.profile(), nullptr);
    if (!store) return;
    rb::DataCfg::datatable_levels.clear();
    for (int i = 1; i <= kSongs; ++i) {
      rb::datatable_level r;
      r.id = i;
      // Integer division puts ids 1 to 19 in group 1, 20 to 39 in group 2, and id 300 alone in
      // group 16.
      r.group = 1 + i / 20;
      r.musicPath = "Song" + std::to_string(i);
      rb::DataCfg::datatable_levels[i] = r;
    }
    profile = std::make_unique<rb::GameCacheData>(*store);
    profile->GuideMusicName = "Song1";
    profile->InitData();
    // Scores songs 1, 4, 7 and so on to 298, 100 in all, each with its id as the score; Song2 and
    // Song150 get none here.
    for (int i = 1; i <= kSongs; i += 3) profile->SetMaxScore("Song" + std::to_string(i), i);
  }
  ~Bench() { rb::DataCfg::Reset(); }
};

void BM_CachedRecordRead(benchmark::State& state) {
  Bench b;
  if (!b.profile) return state.SkipWithError("cannot open the profile");
  for (auto _ : state) benchmark::DoNotOptimize(b.profile->GetMaxScore("Song150"));
}
BENCHMARK(BM_CachedRecordRead);

void BM_UncachedRecordRead(benchmark::State& state) {
  Bench b;
  if (!b.profile) return state.SkipWithError("cannot open the profile");
  for (auto _ : state) benchmark::DoNotOptimize(b.profile->GetRoleProgress("12"));
}
BENCHMARK(BM_UncachedRecordRead);

void BM_GoldUpdate(benchmark::State& state) {
  Bench b;
  if (!b.profile) return state.SkipWithError("cannot open the profile");
  for (auto _ : state) benchmark::DoNotOptimize(b.profile->PlayerGoldUpdate(rb::IncreaseOrDecrease::Increase, 1));
}
BENCHMARK(BM_GoldUpdate)->Unit(benchmark::kMicrosecond);

void BM_NewBestScore(benchmark::State& state) {
  Bench b;
  if (!b.profile) return state.SkipWithError("cannot open the profile");
  // Incremented before each call, so the scores run 1001, 1002 and upwards and none repeats or
  // falls below the last.
  int score = 1000;
  for (auto _ : state) benchmark::DoNotOptimize(b.profile->SetMaxScore("Song2", ++score));
}
BENCHMARK(BM_NewBestScore)->Unit(benchmark::kMicrosecond);

void BM_DailyResetCheck(benchmark::State& state) {
  Bench b;
  if (!b.profile) return state.SkipWithError("cannot open the profile");
  // One untimed call first keeps any first-call work out of the loop.
  b.profile->GetPushNumberTime();
  for (auto _ : state) b.profile->GetPushNumberTime();
}
BENCHMARK(BM_DailyResetCheck);

void BM_CompleteLevelNumber(benchmark::State& state) {
  Bench b;
  if (!b.profile) return state.SkipWithError("cannot open the profile");
  for (auto _ : state) benchmark::DoNotOptimize(b.profile->CompleteLevelNumber());
}
BENCHMARK(BM_CompleteLevelNumber)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
