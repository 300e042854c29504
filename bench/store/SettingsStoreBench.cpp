// Settings store costs on the SQLite profile: a durable write (the budget is under 50 µs), a
// read from the mirror, and opening a profile of typical size. The profile lives in a fresh
// folder under $RB_BENCH_DIR, or the system temp folder; put it on a real disk, not a RAM disk,
// for figures that mean something.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SqliteSettingsStore.h"

namespace {

namespace fs = std::filesystem;

class BenchFolder {
 public:
  BenchFolder() {
    const char* base = std::getenv("RB_BENCH_DIR");
    std::string pattern = ((base && *base) ? fs::path(base) : fs::temp_directory_path()) / "rb-store-bench-XXXXXX";
    if (char* made = mkdtemp(pattern.data())) path_ = made;
  }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string profile() const { return (path_ / "profile.sqlite3").string(); }

 private:
  fs::path path_;
};

// About the number of keys a long-played profile holds (a dozen per song, a few hundred songs).
constexpr int kProfileKeys = 3000;

std::vector<std::string> songKeys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kProfileKeys; ++i) keys.push_back("MaxScore_song_" + std::to_string(i));
  return keys;
}

std::unique_ptr<rb::SqliteSettingsStore> openFilled(const BenchFolder& folder, const std::vector<std::string>& keys) {
  rb::log::setQuiet(true);
  auto s = rb::SqliteSettingsStore::open(folder.profile(), nullptr);
  if (s)
    for (size_t i = 0; i < keys.size(); ++i) s->setInt(keys[i], static_cast<int>(i));
  return s;
}

void BM_SetIntSameKey(benchmark::State& state) {
  BenchFolder folder;
  auto s = openFilled(folder, songKeys());
  if (!s) return state.SkipWithError("cannot open the profile");
  int v = 0;
  for (auto _ : state) s->setInt("PlayerGold", ++v);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntSameKey);

void BM_SetIntAcrossKeys(benchmark::State& state) {
  BenchFolder folder;
  const auto keys = songKeys();
  auto s = openFilled(folder, keys);
  if (!s) return state.SkipWithError("cannot open the profile");
  size_t i = 0;
  for (auto _ : state) {
    s->setInt(keys[i % keys.size()], static_cast<int>(i));
    i += 7;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntAcrossKeys);

// A date stamp or song id (short), and a long string value.
void BM_SetString(benchmark::State& state) {
  BenchFolder folder;
  auto s = openFilled(folder, songKeys());
  if (!s) return state.SkipWithError("cannot open the profile");
  std::string a(static_cast<size_t>(state.range(0)), 'a'), b(static_cast<size_t>(state.range(0)), 'b');
  bool flip = false;
  for (auto _ : state) {
    s->setString("PlayerPlayMusicID_", flip ? a : b);
    flip = !flip;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetString)->Arg(16)->Arg(1024);

void BM_GetInt(benchmark::State& state) {
  BenchFolder folder;
  const auto keys = songKeys();
  auto s = openFilled(folder, keys);
  if (!s) return state.SkipWithError("cannot open the profile");
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s->getInt(keys[i % keys.size()]));
    i += 7;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetInt);

void BM_GetString(benchmark::State& state) {
  BenchFolder folder;
  auto s = openFilled(folder, songKeys());
  if (!s) return state.SkipWithError("cannot open the profile");
  s->setString("PlayerPlayMusicID_", "song_0042");
  for (auto _ : state) benchmark::DoNotOptimize(s->getString("PlayerPlayMusicID_"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetString);

// Opening runs the integrity check and loads every row into the mirror: part of start-up.
void BM_OpenProfile(benchmark::State& state) {
  BenchFolder folder;
  openFilled(folder, songKeys()).reset();
  for (auto _ : state) {
    auto s = rb::SqliteSettingsStore::open(folder.profile(), nullptr);
    if (!s) return state.SkipWithError("cannot open the profile");
    benchmark::DoNotOptimize(s.get());
  }
}
BENCHMARK(BM_OpenProfile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
