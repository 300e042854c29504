// Decoding through libsndfile (files and in-memory images via its virtual I/O) and the one-off
// conversion to 48 kHz stereo through libsamplerate.
#include "platform/audio/AudioClip.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <system_error>
#include <thread>

namespace rb {
namespace {

constexpr int kMinSourceRate = 1000;
constexpr int kMaxSourceRate = 384000;
constexpr sf_count_t kReadChunkFrames = 8192;

bool tooLong(int64_t frames, int rate) { return static_cast<double>(frames) / rate > AudioClip::kMaxSeconds; }

// Any channel layout to interleaved stereo at the same rate.
std::vector<float> toStereo(const float* in, int64_t frames, int channels) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  for (int64_t f = 0; f < frames; ++f) {
    const float* src = in + f * channels;
    out[static_cast<std::size_t>(f * 2)] = src[0];
    out[static_cast<std::size_t>(f * 2 + 1)] = channels > 1 ? src[1] : src[0];
  }
  return out;
}

// libsamplerate's fastest sinc converter: clean to about 80 % of the band, and even so a
// three-minute 44.1 kHz song costs seconds of one core. Long inputs are therefore cut into
// fixed segments converted on several threads. A segment starts and ends on a frame where
// input and output frames coincide exactly (a multiple of the rate ratio's denominator) and is
// fed with a margin of input on both sides, far longer than the filter, that is then thrown
// away; the joins are thus seamless. The segment size does not depend on the thread count,
// so every machine produces the same samples.
constexpr int kConverter = SRC_SINC_FASTEST;
constexpr int64_t kSegmentFrames = 65536;
constexpr int64_t kMarginFrames = 2048;

int64_t roundUpTo(int64_t v, int64_t step) { return (v + step - 1) / step * step; }

// Converts input frames [from, to) into out[outFrom, outTo), reading `margin` extra input
// frames on both sides where they exist.
bool convertSegment(SRC_STATE* state, const std::vector<float>& in, int64_t from, int64_t to, int64_t margin, int64_t p,
                    int64_t q, std::vector<float>& out, int64_t outFrom, int64_t outTo, std::vector<float>& scratch) {
  const int64_t inFrames = static_cast<int64_t>(in.size() / 2);
  const int64_t start = std::max<int64_t>(0, from - margin);
  const int64_t end = std::min(inFrames, to + margin);
  const int64_t skip = outFrom - start * p / q;
  const int64_t want = skip + (outTo - outFrom);
  scratch.assign(static_cast<std::size_t>(want) * 2, 0.f);
  src_reset(state);
  int64_t used = 0, made = 0;
  while (made < want) {
    SRC_DATA d{};
    d.data_in = in.data() + (start + used) * 2;
    d.input_frames = static_cast<long>(end - start - used);
    d.data_out = scratch.data() + made * 2;
    d.output_frames = static_cast<long>(want - made);
    d.end_of_input = 1;
    d.src_ratio = static_cast<double>(p) / static_cast<double>(q);
    if (src_process(state, &d) != 0) return false;
    used += d.input_frames_used;
    made += d.output_frames_gen;
    if (d.output_frames_gen == 0) break;
  }
  std::copy(scratch.begin() + skip * 2, scratch.begin() + want * 2, out.begin() + outFrom * 2);
  return true;
}

Result<std::vector<float>> resampleStereo(std::vector<float> in, int fromRate) {
  if (fromRate == AudioClip::kSampleRate) return in;
  const int64_t inFrames = static_cast<int64_t>(in.size() / 2);
  const int64_t g = std::gcd<int64_t>(fromRate, AudioClip::kSampleRate);
  const int64_t p = AudioClip::kSampleRate / g, q = fromRate / g;  // out / in = p / q
  const int64_t outFrames = std::max<int64_t>(1, std::llround(static_cast<double>(inFrames) * p / q));
  // The converter may stop a few frames short of the exact length: those stay silent, so the
  // clip's length is always the rounded true duration.
  std::vector<float> out(static_cast<std::size_t>(outFrames) * 2, 0.f);

  // Rates with an awkward ratio have no aligned frames close enough together: one segment.
  const int64_t segment = q <= kSegmentFrames / 4 ? roundUpTo(kSegmentFrames, q) : inFrames;
  const int64_t margin = roundUpTo(kMarginFrames, q);
  const int64_t segments = std::max<int64_t>(1, (inFrames + segment - 1) / segment);

  std::atomic<int64_t> next{0};
  std::atomic<int> failure{0};
  auto work = [&] {
    int err = 0;
    SRC_STATE* state = src_new(kConverter, 2, &err);
    if (!state) {
      failure = err ? err : -1;
      return;
    }
    try {
      std::vector<float> scratch;
      for (int64_t n; (n = next++) < segments && failure == 0;) {
        const int64_t from = n * segment, to = std::min(inFrames, from + segment);
        const int64_t outFrom = from * p / q;
        const int64_t outTo = n + 1 == segments ? outFrames : to * p / q;
        if (!convertSegment(state, in, from, to, segments == 1 ? 0 : margin, p, q, out, outFrom, outTo, scratch))
          failure = -2;
      }
    } catch (const std::bad_alloc&) {
      failure = -3;
    }
    src_delete(state);
  };
  const int64_t cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> helpers;
  for (int64_t i = 1; i < std::min<int64_t>({segments, cores, 8}); ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running (and this one) do the rest
    }
  }
  work();
  for (auto& t : helpers) t.join();
  if (failure != 0)
    return Result<std::vector<float>>::failure(std::string("resampling failed: ") + (failure > 0 ? src_strerror(failure)
                                                                                     : failure == -3
                                                                                         ? "out of memory"
                                                                                         : "converter error"));
  return out;
}

Result<AudioClipPtr> build(std::string name, std::vector<float> interleaved, int64_t frames, int channels, int rate) {
  std::vector<float> stereo = channels == 2 ? std::move(interleaved) : toStereo(interleaved.data(), frames, channels);
  interleaved = {};
  auto converted = resampleStereo(std::move(stereo), rate);
  if (!converted) return Result<AudioClipPtr>::failure("'" + name + "': " + converted.error());
  return AudioClipPtr(
      std::make_shared<const AudioClip>(AudioClip::Built{}, std::move(name), std::move(*converted), rate, channels));
}

struct SndfileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

Result<AudioClipPtr> decode(SndfileHandle file, const SF_INFO& info, std::string name) {
  auto fail = [&](const std::string& why) { return Result<AudioClipPtr>::failure("'" + name + "': " + why); };
  if (info.channels < 1) return fail("no audio channels");
  if (info.samplerate < kMinSourceRate || info.samplerate > kMaxSourceRate)
    return fail("unsupported sample rate " + std::to_string(info.samplerate));
  // `frames` is only a hint (some formats do not know it up front); reading stops at the real end.
  if (info.frames > 0 && tooLong(info.frames, info.samplerate)) return fail("longer than the longest clip allowed");

  const int ch = info.channels;
  std::vector<float> pcm;
  if (info.frames > 0) pcm.reserve(static_cast<std::size_t>(info.frames) * ch);
  std::vector<float> chunk(static_cast<std::size_t>(kReadChunkFrames) * ch);
  int64_t total = 0;
  for (;;) {
    sf_count_t got = sf_readf_float(file.get(), chunk.data(), kReadChunkFrames);
    if (got <= 0) break;
    pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + got * ch);
    total += got;
    if (tooLong(total, info.samplerate)) return fail("longer than the longest clip allowed");
  }
  if (sf_error(file.get()) != SF_ERR_NO_ERROR) return fail(std::string("decoding failed: ") + sf_strerror(file.get()));
  file.reset();
  if (total == 0) return fail("holds no audio");
  return build(std::move(name), std::move(pcm), total, ch, info.samplerate);
}

// libsndfile's virtual I/O over a read-only byte range.
struct MemoryReader {
  const unsigned char* bytes;
  sf_count_t size;
  sf_count_t pos;
};

sf_count_t memLength(void* user) { return static_cast<MemoryReader*>(user)->size; }

sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  sf_count_t base = whence == SEEK_CUR ? r->pos : whence == SEEK_END ? r->size : 0;
  r->pos = std::clamp<sf_count_t>(base + offset, 0, r->size);
  return r->pos;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  sf_count_t n = std::clamp<sf_count_t>(r->size - r->pos, 0, count);
  if (n > 0) std::memcpy(ptr, r->bytes + r->pos, static_cast<std::size_t>(n));
  r->pos += n;
  return n;
}

sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memTell(void* user) { return static_cast<MemoryReader*>(user)->pos; }

}  // namespace

AudioClip::AudioClip(Built, std::string name, std::vector<float> pcm, int sourceRate, int sourceChannels)
    : name_(std::move(name)),
      pcm_(std::move(pcm)),
      frames_(static_cast<int64_t>(pcm_.size() / 2)),
      sourceRate_(sourceRate),
      sourceChannels_(sourceChannels) {}

namespace {
// A song's PCM is large: running out of memory is a load failure like any other, not a throw.
template <typename F>
Result<AudioClipPtr> guarded(const std::string& name, F&& load) {
  try {
    return load();
  } catch (const std::bad_alloc&) {
    return Result<AudioClipPtr>::failure("'" + name + "': out of memory");
  }
}
}  // namespace

Result<AudioClipPtr> AudioClip::loadFile(const std::string& path) {
  return guarded(path, [&] { return loadFileUnguarded(path); });
}

Result<AudioClipPtr> AudioClip::loadMemory(const void* bytes, std::size_t size, std::string name) {
  return guarded(name, [&] { return loadMemoryUnguarded(bytes, size, name); });
}

Result<AudioClipPtr> AudioClip::fromSamples(std::string name, const float* interleaved, int64_t frames, int channels,
                                            int sampleRate) {
  return guarded(name, [&] { return fromSamplesUnguarded(name, interleaved, frames, channels, sampleRate); });
}

Result<AudioClipPtr> AudioClip::loadFileUnguarded(const std::string& path) {
  std::string name = std::filesystem::path(path).stem().string();
  SF_INFO info{};
  SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) return Result<AudioClipPtr>::failure("cannot open '" + path + "': " + sf_strerror(nullptr));
  return decode(std::move(file), info, std::move(name));
}

Result<AudioClipPtr> AudioClip::loadMemoryUnguarded(const void* bytes, std::size_t size, std::string name) {
  if (!bytes || size == 0) return Result<AudioClipPtr>::failure("'" + name + "': no data");
  MemoryReader reader{static_cast<const unsigned char*>(bytes), static_cast<sf_count_t>(size), 0};
  SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
  SF_INFO info{};
  SndfileHandle file(sf_open_virtual(&io, SFM_READ, &info, &reader));
  if (!file) return Result<AudioClipPtr>::failure("cannot decode '" + name + "': " + sf_strerror(nullptr));
  return decode(std::move(file), info, std::move(name));
}

Result<AudioClipPtr> AudioClip::fromSamplesUnguarded(std::string name, const float* interleaved, int64_t frames,
                                                     int channels, int sampleRate) {
  if (!interleaved || frames <= 0) return Result<AudioClipPtr>::failure("'" + name + "': holds no audio");
  if (channels < 1) return Result<AudioClipPtr>::failure("'" + name + "': no audio channels");
  if (sampleRate < kMinSourceRate || sampleRate > kMaxSourceRate)
    return Result<AudioClipPtr>::failure("'" + name + "': unsupported sample rate " + std::to_string(sampleRate));
  if (tooLong(frames, sampleRate))
    return Result<AudioClipPtr>::failure("'" + name + "': longer than the longest clip allowed");
  std::vector<float> pcm(interleaved, interleaved + frames * channels);
  return build(std::move(name), std::move(pcm), frames, channels, sampleRate);
}

}  // namespace rb
