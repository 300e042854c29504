// What importing a player's song costs on one core: a four-minute Ogg Vorbis file (a built-in
// song's audio played over and over) decoded, analysed, charted, measured for loudness, its
// preview and icon made and its entry written. The aim is under 10 s a song; "x_realtime" is
// seconds of music imported per second of CPU.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "library/OggVorbisWriter.h"
#include "library/SongDecoder.h"
#include "library/SongLibrary.h"
#include "platform/core/Log.h"

namespace rb::library {
namespace {

namespace fs = std::filesystem;

constexpr double kSongSeconds = 240;

// The four-minute file, made once.
const fs::path& FourMinuteSong() {
  static const fs::path path = [] {
    const fs::path out = fs::temp_directory_path() / ("rb-bench-four-minutes-" + std::to_string(::getpid()) + ".ogg");
    std::ifstream in(fs::path(RB_CONTENT_DIR) / "songs" / "CopperGroove.ogg", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    auto song = SongDecoder::decode(bytes);
    if (!song) return fs::path();
    const int ch = song->format.channels, rate = song->format.sampleRate;
    const size_t frames = size_t(kSongSeconds * rate);
    std::vector<std::vector<float>> channels(size_t(std::min(ch, 2)), std::vector<float>(frames));
    const size_t have = size_t(song->frames());
    for (size_t i = 0; i < frames; ++i)
      for (size_t c = 0; c < channels.size(); ++c) channels[c][i] = song->interleaved[(i % have) * size_t(ch) + c];
    std::vector<const float*> ptrs;
    for (const auto& c : channels) ptrs.push_back(c.data());
    if (!OggVorbisWriter::write(out.string(), ptrs, frames, rate, 0.4f, 7, {{"TITLE", "Four Minutes"}}))
      return fs::path();
    return out;
  }();
  return path;
}

void BM_ImportFourMinuteSong(benchmark::State& state) {
  log::setQuiet(true);
  const fs::path& song = FourMinuteSong();
  if (song.empty()) {
    state.SkipWithError("cannot make the four-minute song");
    return;
  }
  const fs::path root = fs::temp_directory_path() / ("rb-bench-library-" + std::to_string(::getpid()));
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(root);
    SongLibrary library(root.string());
    state.ResumeTiming();
    const ImportOutcome o = library.importFile(song.string(), kLibraryFirstId);
    if (!o.ok) {
      state.SkipWithError(o.error.c_str());
      break;
    }
    benchmark::DoNotOptimize(o.song.bpm);
  }
  fs::remove_all(root);
  state.counters["x_realtime"] =
      benchmark::Counter(kSongSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportFourMinuteSong)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace rb::library

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code ec;
  std::filesystem::remove(rb::library::FourMinuteSong(), ec);
  return 0;
}
