// Loading: Ogg Vorbis that can stream is checked and kept as bytes (ClipStream plays it);
// everything else is decoded through libsndfile (in-memory images via its virtual I/O) and
// converted once to 48 kHz stereo through libsamplerate.
#include "platform/audio/AudioClip.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

#include "platform/audio/AudioSegments.h"
#include "platform/audio/ClipStream.h"

namespace rb {
namespace {

// Both ends are inclusive, so 1000 Hz and 384000 Hz are accepted. Each path that makes a clip
// checks its rate against this range before it calls tooLong() or plans a conversion.
constexpr int kMinSourceRate = 1000;
constexpr int kMaxSourceRate = 384000;
// In frames, not samples. It also bounds how far an input with a wrong length can overrun the
// limit in decode(): the total is checked after each chunk.
constexpr sf_count_t kReadChunkFrames = 8192;

// Divides by `rate`, so callers check the rate first. A clip of exactly the limit passes: at 48000
// Hz, 57,600,000 frames make 1200 s and are accepted, one frame more is refused.
bool tooLong(int64_t frames, int rate) { return static_cast<double>(frames) / rate > AudioClip::kMaxSeconds; }

// Any channel layout to interleaved stereo at the same rate.
std::vector<float> toStereo(const float* in, int64_t frames, int channels) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  for (int64_t f = 0; f < frames; ++f) {
    // With 6 channels, frame 2 starts at sample 12; samples 12 and 13 are kept and 14 to 17
    // skipped.
    const float* src = in + f * channels;
    out[static_cast<std::size_t>(f * 2)] = src[0];
    out[static_cast<std::size_t>(f * 2 + 1)] = channels > 1 ? src[1] : src[0];
  }
  return out;
}

// libsamplerate's fastest sinc converter is clean to about 80 % of the band, and even so a
// three-minute 44.1 kHz song costs seconds of one core: the segments of the plan (see
// AudioSegments.h) are converted on several threads.
Result<std::vector<float>> resampleStereo(std::vector<float> in, int fromRate) {
  if (fromRate == AudioClip::kSampleRate) return in;
  const SegmentPlan plan(static_cast<int64_t>(in.size() / 2), fromRate, AudioClip::kSampleRate);
  // Sized once, before any thread starts: the workers write through pointers into this buffer, so
  // it must not grow while they run.
  std::vector<float> out(static_cast<std::size_t>(plan.outFrames) * 2, 0.f);
  const int64_t segments = plan.segments;

  // Hands out the work: each increment gives one segment number to one thread, so the threads need
  // no lock.
  std::atomic<int64_t> next{0};
  // 0 means no failure, a positive value is a libsamplerate error code, and the negative ones are
  // set below: -1 no converter, -2 a segment failed, -3 out of memory.
  std::atomic<int> failure{0};
  auto work = [&] {
    int err = 0;
    // A converter state carries history from call to call, so each thread makes its own.
    SRC_STATE* state = src_new(loadConverterType(), 2, &err);
    if (!state) {
      failure = err ? err : -1;
      return;
    }
    // An exception that left a helper thread's function would end the program, so it becomes a
    // code here, and src_delete() below still runs.
    try {
      std::vector<float> scratch;
      // Checking `failure` here makes the other threads stop after their current segment once one
      // has failed.
      for (int64_t n; (n = next++) < segments && failure == 0;) {
        if (!convertSegment(state, plan, n, in.data() + plan.readFrom(n) * 2, out.data() + plan.outFrom(n) * 2,
                            scratch))
          failure = -2;
      }
    } catch (const std::bad_alloc&) {
      failure = -3;
    }
    src_delete(state);
  };
  // hardware_concurrency() may return 0 when the count is unknown.
  const int64_t cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> helpers;
  // Starts at 1 because the calling thread works too: 5 segments on 4 cores give 3 helpers plus
  // this thread.
  for (int64_t i = 1; i < std::min<int64_t>({segments, cores, 8}); ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running (and this one) do the rest
    }
  }
  work();
  // The helpers use `in`, `out`, `plan` and the atomics by reference, so they must be finished
  // before `failure` is judged or this function returns.
  for (auto& t : helpers) t.join();
  if (failure != 0)
    return Result<std::vector<float>>::failure(std::string("resampling failed: ") + (failure > 0 ? src_strerror(failure)
                                                                                     : failure == -3
                                                                                         ? "out of memory"
                                                                                         : "converter error"));
  return out;
}

// The last step shared by decode() and fromSamplesUnguarded(). Expects `interleaved` to hold
// frames * channels samples and the rate to have been checked.
Result<AudioClipPtr> build(std::string name, std::vector<float> interleaved, int64_t frames, int channels, int rate) {
  std::vector<float> stereo = channels == 2 ? std::move(interleaved) : toStereo(interleaved.data(), frames, channels);
  // Frees the source samples before the resampler allocates its output, which keeps the peak
  // memory down.
  interleaved = {};
  auto converted = resampleStereo(std::move(stereo), rate);
  if (!converted) return Result<AudioClipPtr>::failure("'" + name + "': " + converted.error());
  // `name` is moved only here, since the failure message above still needs it.
  return AudioClipPtr(
      std::make_shared<const AudioClip>(AudioClip::Built{}, std::move(name), std::move(*converted), rate, channels));
}

struct SndfileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// `label` names the input in messages (the path of a file).
Result<AudioClipPtr> decode(SndfileHandle file, const SF_INFO& info, std::string name, const std::string& label) {
  auto fail = [&](const std::string& why) { return Result<AudioClipPtr>::failure("'" + label + "': " + why); };
  if (info.channels < 1) return fail("no audio channels");
  if (info.samplerate < kMinSourceRate || info.samplerate > kMaxSourceRate)
    return fail("unsupported sample rate " + std::to_string(info.samplerate));
  // `frames` is only a hint (some formats do not know it up front); reading stops at the real end.
  if (info.frames > 0 && tooLong(info.frames, info.samplerate)) return fail("longer than the longest clip allowed");

  const int ch = info.channels;
  std::vector<float> pcm;
  // The length check above bounds this reservation. With no length given, the vector grows as
  // chunks arrive.
  if (info.frames > 0) pcm.reserve(static_cast<std::size_t>(info.frames) * ch);
  std::vector<float> chunk(static_cast<std::size_t>(kReadChunkFrames) * ch);
  int64_t total = 0;
  for (;;) {
    sf_count_t got = sf_readf_float(file.get(), chunk.data(), kReadChunkFrames);
    if (got <= 0) break;
    // The last chunk is usually short, so only what was read is copied: 10000 stereo frames arrive
    // as 8192, then 1808 (3616 floats), then 0.
    pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + got * ch);
    total += got;
    // Checked again on the real count, because the header may give no length or too small a one.
    if (tooLong(total, info.samplerate)) return fail("longer than the longest clip allowed");
  }
  // The loop ends the same way at the end of the data and on an error; only this query tells them
  // apart, and it needs the file still open.
  if (sf_error(file.get()) != SF_ERR_NO_ERROR) return fail(std::string("decoding failed: ") + sf_strerror(file.get()));
  file.reset();
  if (total == 0) return fail("holds no audio");
  return build(std::move(name), std::move(pcm), total, ch, info.samplerate);
}

// A streamed clip when the bytes are Ogg Vorbis that can stream (and long enough for `storage`),
// else nullptr with no error: the bytes are then decoded whole.
Result<AudioClipPtr> loadStreamed(const void* bytes, std::size_t size, std::string* owned, std::string name,
                                  const std::string& label, ClipStorage storage) {
  auto fail = [&](const std::string& why) { return Result<AudioClipPtr>::failure("'" + label + "': " + why); };
  // An empty pointer in a successful result tells the caller to decode the bytes instead.
  if (storage == ClipStorage::Decoded) return AudioClipPtr{};
  VorbisReader probe;
  std::string why;
  // `why` is dropped: bytes that cannot stream may still be a format libsndfile reads, and
  // decode() reports its own errors.
  if (!probe.open(static_cast<const char*>(bytes), size, why)) return AudioClipPtr{};
  const int rate = probe.rate();
  if (probe.channels() < 1) return fail("no audio channels");
  if (rate < kMinSourceRate || rate > kMaxSourceRate) return fail("unsupported sample rate " + std::to_string(rate));
  if (tooLong(probe.frames(), rate)) return fail("longer than the longest clip allowed");
  const SegmentPlan plan(probe.frames(), rate, AudioClip::kSampleRate);
  const bool longEnough = static_cast<double>(probe.frames()) / rate > AudioClip::kStreamFromSeconds;
  // Under Auto the length must exceed the threshold: at 48000 Hz, 480000 frames are exactly 10 s
  // and are decoded, 480001 can stream. Streamed skips that test, but a clip that needs resampling
  // and has only one segment is decoded in either mode.
  if (probe.frames() <= 0 || (storage == ClipStorage::Auto && !longEnough) || (plan.resampled() && plan.segments == 1))
    return AudioClipPtr{};
  // The first packets must decode, or nothing would play: such a file is decoded whole, which
  // says what is wrong with it.
  std::vector<float> first(4096 * 2);
  if (!probe.read(0, std::min<int64_t>(4096, probe.frames()), first.data())) return AudioClipPtr{};
  // `bytes` may point into `*owned`, so nothing may read it after this move. The earlier returns
  // leave `*owned` intact for the full decode.
  std::string encoded = owned ? std::move(*owned) : std::string(static_cast<const char*>(bytes), size);
  return AudioClipPtr(std::make_shared<const AudioClip>(AudioClip::Built{}, std::move(name), std::move(encoded),
                                                        probe.frames(), plan.outFrames, rate, probe.channels()));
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
  // Seeks outside the data stop at its edge: with 100 bytes, SEEK_END with -10 gives 90 and with
  // +10 gives 100.
  r->pos = std::clamp<sf_count_t>(base + offset, 0, r->size);
  return r->pos;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  // Near the end the read is short: at position 90 of 100, a request for 64 bytes returns 10, and
  // the next one returns 0.
  sf_count_t n = std::clamp<sf_count_t>(r->size - r->pos, 0, count);
  if (n > 0) std::memcpy(ptr, r->bytes + r->pos, static_cast<std::size_t>(n));
  r->pos += n;
  return n;
}

// Fills the write slot of the callback table; the file is opened for reading only.
sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memTell(void* user) { return static_cast<MemoryReader*>(user)->pos; }

}  // namespace

// `frames_` is computed from the member `pcm_`, as the parameter has been moved from by then. This
// relies on `pcm_` being declared before `frames_` in the class.
AudioClip::AudioClip(Built, std::string name, std::vector<float> pcm, int sourceRate, int sourceChannels)
    : name_(std::move(name)),
      pcm_(std::move(pcm)),
      frames_(static_cast<int64_t>(pcm_.size() / 2)),
      sourceRate_(sourceRate),
      sourceChannels_(sourceChannels) {}

// `sourceFrames` counts at the source rate, `frames` at 48 kHz. Non-empty `encoded` is what makes
// streamed() true.
AudioClip::AudioClip(Built, std::string name, std::string encoded, int64_t sourceFrames, int64_t frames, int sourceRate,
                     int sourceChannels)
    : name_(std::move(name)),
      encoded_(std::move(encoded)),
      sourceFrames_(sourceFrames),
      frames_(frames),
      sourceRate_(sourceRate),
      sourceChannels_(sourceChannels) {}

// Counts capacity rather than size, so room reserved but not filled is included.
std::size_t AudioClip::memoryBytes() const { return pcm_.capacity() * sizeof(float) + encoded_.capacity(); }

namespace {
// A song's PCM is large: running out of memory is a load failure like any other, not a throw.
template <typename F>
Result<AudioClipPtr> guarded(const std::string& name, F&& load) {
  // `name` is read after `load` has unwound, so the callers' lambdas pass copies of it and never
  // move from it.
  try {
    return load();
  } catch (const std::bad_alloc&) {
    return Result<AudioClipPtr>::failure("'" + name + "': out of memory");
  }
}
}  // namespace

Result<AudioClipPtr> AudioClip::loadFile(const std::string& path, ClipStorage storage) {
  return guarded(path, [&] {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A failed open sets the fail bit without end-of-file. An empty file gets past this and is
    // refused later as "no data".
    if (!in && !in.eof()) return Result<AudioClipPtr>::failure("cannot open '" + path + "': " + std::strerror(errno));
    std::string name = std::filesystem::path(path).stem().string();
    // Passing `&bytes` lets a streamed clip take over the buffer instead of copying it.
    return loadMemoryUnguarded(bytes.data(), bytes.size(), &bytes, std::move(name), path, storage);
  });
}

Result<AudioClipPtr> AudioClip::loadMemory(const void* bytes, std::size_t size, std::string name, ClipStorage storage) {
  return guarded(name, [&] { return loadMemoryUnguarded(bytes, size, nullptr, name, name, storage); });
}

Result<AudioClipPtr> AudioClip::loadMemory(std::string bytes, std::string name, ClipStorage storage) {
  return guarded(name, [&] { return loadMemoryUnguarded(bytes.data(), bytes.size(), &bytes, name, name, storage); });
}

Result<AudioClipPtr> AudioClip::fromSamples(std::string name, const float* interleaved, int64_t frames, int channels,
                                            int sampleRate) {
  return guarded(name, [&] { return fromSamplesUnguarded(name, interleaved, frames, channels, sampleRate); });
}

Result<AudioClipPtr> AudioClip::loadMemoryUnguarded(const void* bytes, std::size_t size, std::string* owned,
                                                    std::string name, const std::string& label, ClipStorage storage) {
  if (!bytes || size == 0) return Result<AudioClipPtr>::failure("'" + label + "': no data");
  auto stream = loadStreamed(bytes, size, owned, name, label, storage);
  // Returns on an error or a finished streamed clip; a success holding null goes on to the full
  // decode.
  if (!stream || *stream) return stream;
  // `reader` lives on this stack frame. decode() owns the handle and closes it before it returns,
  // so no callback sees a dead reader.
  MemoryReader reader{static_cast<const unsigned char*>(bytes), static_cast<sf_count_t>(size), 0};
  SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
  // libsndfile expects the format field to be zero when opening for reading.
  SF_INFO info{};
  SndfileHandle file(sf_open_virtual(&io, SFM_READ, &info, &reader));
  // With no handle to ask, a null argument fetches the error of the failed open.
  if (!file) return Result<AudioClipPtr>::failure("cannot decode '" + label + "': " + sf_strerror(nullptr));
  return decode(std::move(file), info, std::move(name), label);
}

Result<AudioClipPtr> AudioClip::fromSamplesUnguarded(std::string name, const float* interleaved, int64_t frames,
                                                     int channels, int sampleRate) {
  if (!interleaved || frames <= 0) return Result<AudioClipPtr>::failure("'" + name + "': holds no audio");
  if (channels < 1) return Result<AudioClipPtr>::failure("'" + name + "': no audio channels");
  if (sampleRate < kMinSourceRate || sampleRate > kMaxSourceRate)
    return Result<AudioClipPtr>::failure("'" + name + "': unsupported sample rate " + std::to_string(sampleRate));
  if (tooLong(frames, sampleRate))
    return Result<AudioClipPtr>::failure("'" + name + "': longer than the longest clip allowed");
  // Copies the samples, so the caller's buffer need only last for the call. The checks above come
  // first because they bound the size of this copy.
  std::vector<float> pcm(interleaved, interleaved + frames * channels);
  return build(std::move(name), std::move(pcm), frames, channels, sampleRate);
}

}  // namespace rb
