// The catalogue's start-up (reading and checking a manifest) and one beat-track load through
// it (read, digest check, parse, validation, delivery in the pump). The content is made here:
// a manifest the size of a catalogue of 100 songs (four assets each) and beat tracks of a
// typical song (about 400 events) and of a very dense one (10,000 events).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/assets/LocalAssetCatalogue.h"
#include "platform/core/Log.h"
#include "platform/core/Sha256.h"

namespace rb {
namespace {

namespace fs = std::filesystem;

std::string trackJson(const std::string& song, int events) {
  BeatTrack t;
  t.name = song;
  t.audioKey = "Assets/_Resources/Level/Music/" + song + ".ogg";
  t.sampleRate = 48000;
  auto& list = t.tracks[song];
  const int payloads[] = {1, 1, 8, 24, 1, 49, 49, 1, 88, 1, 12, 88, 80};
  for (int i = 0; i < events - 1; ++i) list.push_back({i * 12000, payloads[i % 13]});
  list.push_back({events * 12000, 100});
  return t.toJson();
}

struct Content {
  fs::path root;
  Content() {
    log::setMinLevel(log::Level::Error);
    root = fs::temp_directory_path() / ("rb_bench_assets_" + std::to_string(::getpid()));
    fs::remove_all(root);
    CatalogueManifest m;
    auto add = [&](const std::string& key, const std::string& file, const std::string& bytes) {
      fs::create_directories((root / file).parent_path());
      std::ofstream(root / file, std::ios::binary) << bytes;
      m.assets[key] = {file, static_cast<int64_t>(bytes.size()), Sha256::hex(bytes)};
    };
    for (int i = 0; i < 100; ++i) {
      const std::string song = "Song" + std::to_string(i);
      add("Assets/_Resources/Level/Music/" + song + ".asset", "beats/" + song + ".json", trackJson(song, 400));
      add("Assets/_Resources/Level/Music/" + song + ".ogg", "songs/" + song + ".ogg", std::string(64, 'o'));
      add("Assets/_Resources/MusicClip/" + song + ".mp3", "previews/" + song + ".ogg", std::string(64, 'p'));
      add("Assets/_Resources/Icon/icon_" + song + ".png", "icons/icon_" + song + ".png", std::string(64, 'i'));
    }
    add("Assets/_Resources/Level/Music/Dense.asset", "beats/Dense.json", trackJson("Dense", 10000));
    std::ofstream(root / "manifest.json") << m.toJson();
  }
  ~Content() { fs::remove_all(root); }
  CatalogueConfig config() const { return {.contentRoot = root.string(), .cacheDir = (root / "cache").string()}; }
};

Content& content() {
  static Content c;
  return c;
}

void BM_ManifestParse(benchmark::State& state) {
  std::ifstream in(content().root / "manifest.json");
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  for (auto _ : state) {
    auto m = CatalogueManifest::parse(text, "bench");
    benchmark::DoNotOptimize(m);
  }
  state.counters["assets"] = 401;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ManifestParse)->Unit(benchmark::kMicrosecond);

// A fresh catalogue each time: worker start, manifest read and check, completion in the pump.
void BM_CatalogueInitialize(benchmark::State& state) {
  for (auto _ : state) {
    LocalAssetCatalogue c(content().config());
    auto h = c.initialize();
    c.drain(10);
    if (h.status() != AssetStatus::Succeeded) state.SkipWithError("initialise failed");
  }
}
BENCHMARK(BM_CatalogueInitialize)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadBeatTrack(benchmark::State& state, const std::string& key) {
  LocalAssetCatalogue c(content().config());
  c.initialize();
  c.drain(10);
  for (auto _ : state) {
    auto h = c.loadBeatTrack(key);
    c.drain(10);
    if (!h.result()) state.SkipWithError(h.failure().describe().c_str());
    c.release(h);
  }
}
BENCHMARK_CAPTURE(BM_LoadBeatTrack, typical_400_events, std::string("Assets/_Resources/Level/Music/Song7.asset"))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadBeatTrack, dense_10000_events, std::string("Assets/_Resources/Level/Music/Dense.asset"))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
}  // namespace rb

BENCHMARK_MAIN();
