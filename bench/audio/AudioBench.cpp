// Audio hot paths: mixing a second of music (at pitch 1 it is a copy; at 1.2, the endless
// mode's last loop, it goes through the converter), the spectrum read-out the song list does
// every frame, what loading a song costs, and what a streamed song costs its decoding thread.
// "x_realtime" is seconds of sound per second of CPU.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/ClipStream.h"
#include "platform/core/Log.h"

namespace rb {
namespace {

// A few partials and some noise, so the converter sees broadband material like a song.
std::vector<float> musicLike(double seconds, int rate) {
  const auto frames = static_cast<int64_t>(seconds * rate);
  std::vector<float> pcm(static_cast<std::size_t>(frames) * 2);
  uint32_t noise = 12345;
  for (int64_t f = 0; f < frames; ++f) {
    const double t = static_cast<double>(f) / rate;
    noise = noise * 1664525u + 1013904223u;
    const float n = (static_cast<float>(noise >> 8) / 16777216.f - 0.5f) * 0.05f;
    const float v =
        static_cast<float>(0.2 * std::sin(2 * 3.14159265 * 110 * t) + 0.1 * std::sin(2 * 3.14159265 * 440 * t) +
                           0.05 * std::sin(2 * 3.14159265 * 3520 * t));
    pcm[static_cast<std::size_t>(f * 2)] = v + n;
    pcm[static_cast<std::size_t>(f * 2 + 1)] = v - n;
  }
  return pcm;
}

AudioClipPtr musicClip() {
  static AudioClipPtr clip = [] {
    auto pcm = musicLike(10, 48000);
    return *AudioClip::fromSamples("music", pcm.data(), static_cast<int64_t>(pcm.size() / 2), 2, 48000);
  }();
  return clip;
}

// Args: pitch × 100, ResampleQuality.
void BM_MixOneSecond(benchmark::State& state) {
  log::setQuiet(true);
  AudioEngine engine;
  AudioSource music = engine.createSource("music", static_cast<ResampleQuality>(state.range(1)));
  music.setClip(musicClip());
  music.setLoop(true);
  music.setPitch(static_cast<float>(state.range(0)) / 100.f);
  music.play();
  for (auto _ : state) engine.update(1.0);
  benchmark::DoNotOptimize(music.time());
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixOneSecond)
    ->ArgNames({"pitch%", "quality"})
    ->Args({100, static_cast<int>(ResampleQuality::SincFastest)})
    ->Args({120, static_cast<int>(ResampleQuality::Linear)})
    ->Args({120, static_cast<int>(ResampleQuality::SincFastest)})
    ->Args({120, static_cast<int>(ResampleQuality::SincMedium)})
    ->Unit(benchmark::kMillisecond);

// The song list's per-frame read-out (the display asks for 64 or 128 bins).
void BM_SpectrumReadout(benchmark::State& state) {
  AudioEngine engine;
  AudioSource preview = engine.createSource("preview");
  preview.setClip(musicClip());
  preview.play();
  engine.update(0.5);
  const int bins = static_cast<int>(state.range(0));
  std::vector<float> out(static_cast<std::size_t>(bins));
  for (auto _ : state) {
    preview.getSpectrumData(out.data(), bins, 1, FftWindow::Rectangular);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_SpectrumReadout)->Arg(64)->Arg(128)->Arg(1024)->Arg(8192);

// Loading ten seconds of 44.1 kHz sound: the conversion to 48 kHz alone, and Ogg decode plus it.
void BM_LoadConvert44k1(benchmark::State& state) {
  const auto pcm = musicLike(10, 44100);
  for (auto _ : state) {
    auto clip = AudioClip::fromSamples("song", pcm.data(), static_cast<int64_t>(pcm.size() / 2), 2, 44100);
    benchmark::DoNotOptimize(clip.ok());
  }
  state.counters["x_realtime"] =
      benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadConvert44k1)->UseRealTime()->Unit(benchmark::kMillisecond);

struct MemoryFile {
  std::vector<unsigned char> bytes;
  sf_count_t pos = 0;
};

std::vector<unsigned char> encodeOgg(const std::vector<float>& pcm, int rate) {
  MemoryFile mem;
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* u) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(u)->bytes.size()); };
  io.seek = [](sf_count_t off, int whence, void* u) {
    auto* m = static_cast<MemoryFile*>(u);
    m->pos = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : static_cast<sf_count_t>(m->bytes.size())) + off;
    return m->pos;
  };
  io.read = [](void* p, sf_count_t n, void* u) {
    auto* m = static_cast<MemoryFile*>(u);
    sf_count_t k = std::max<sf_count_t>(0, std::min<sf_count_t>(n, static_cast<sf_count_t>(m->bytes.size()) - m->pos));
    std::copy_n(m->bytes.begin() + m->pos, k, static_cast<unsigned char*>(p));
    m->pos += k;
    return k;
  };
  io.write = [](const void* p, sf_count_t n, void* u) {
    auto* m = static_cast<MemoryFile*>(u);
    if (m->bytes.size() < static_cast<std::size_t>(m->pos + n)) m->bytes.resize(static_cast<std::size_t>(m->pos + n));
    std::copy_n(static_cast<const unsigned char*>(p), n, m->bytes.begin() + m->pos);
    m->pos += n;
    return n;
  };
  io.tell = [](void* u) { return static_cast<MemoryFile*>(u)->pos; };
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &mem);
  if (!f) return {};
  sf_writef_float(f, pcm.data(), static_cast<sf_count_t>(pcm.size() / 2));
  sf_close(f);
  return mem.bytes;
}

// Args: source rate, ClipStorage (Decoded decodes and converts it all; Streamed only checks
// the headers and the first packets, the source decodes as it plays).
void BM_LoadOgg(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const auto storage = static_cast<ClipStorage>(state.range(1));
  const auto ogg = encodeOgg(musicLike(10, rate), rate);
  if (ogg.empty()) {
    state.SkipWithError("could not encode Ogg Vorbis");
    return;
  }
  for (auto _ : state) {
    auto clip = AudioClip::loadMemory(ogg.data(), ogg.size(), "song", storage);
    benchmark::DoNotOptimize(clip.ok());
  }
  state.counters["x_realtime"] =
      benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadOgg)
    ->ArgNames({"rate", "storage"})
    ->Args({48000, static_cast<int>(ClipStorage::Decoded)})
    ->Args({44100, static_cast<int>(ClipStorage::Decoded)})
    ->Args({48000, static_cast<int>(ClipStorage::Streamed)})
    ->Args({44100, static_cast<int>(ClipStorage::Streamed)})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// What a streamed song costs the decoding thread: ten seconds of it decoded segment by segment,
// as a source playing it asks for them.
void BM_StreamTenSeconds(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const auto ogg = encodeOgg(musicLike(10, rate), rate);
  auto clip = AudioClip::loadMemory(ogg.data(), ogg.size(), "song", ClipStorage::Streamed);
  if (!clip.ok() || !(*clip)->streamed()) {
    state.SkipWithError("could not stream the song");
    return;
  }
  for (auto _ : state) {
    ClipStream stream(*clip);
    for (int64_t at = 0; at < (*clip)->samples(); at += SegmentPlan::kSegmentFrames) stream.decodeAt(at);
  }
  state.counters["x_realtime"] =
      benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StreamTenSeconds)->Arg(48000)->Arg(44100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rb

BENCHMARK_MAIN();
