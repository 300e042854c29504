// Internal to the audio module: playing a streamed clip (see AudioClip.h).
//
// Each source that plays a streamed clip owns a ClipStream: its own Ogg Vorbis decoder over the
// clip's bytes and a window of kSlots decoded segments (the segments of the clip's conversion
// plan, about 1.4 s each). The window holds the segment the source reads, the one after it
// (the first one after the last: a song that ends is often started again) and the target of
// the last seek.
//
// Who does what:
// - The audio thread only reads (read()): it looks the segment up among the slots and copies
//   from it. It never decodes, waits, allocates or frees; a segment that is not there yet plays
//   as silence while the clock runs on (and is counted, and logged on the main thread).
// - The mixer's StreamWorker thread decodes ahead (decodeAhead()).
// - The main thread decodes the target of a seek or a start itself (decodeAt()) before the
//   source moves there, so a seek never meets a missing segment; so does the headless device,
//   which mixes on the main thread and waits for what is missing, so headless runs are exact
//   and deterministic.
// Decoding is serialised by the stream's own lock, which the audio thread never takes. The
// hand-off is lock-free: a slot is published by storing its segment number, and a slot the
// reader may be copying from is never overwritten (the reader announces its segment before
// looking, the decoder retracts a slot before checking that announcement).
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSegments.h"

struct SRC_STATE_tag;

namespace rb {

// Sample-exact random access into an Ogg Vorbis file image through libvorbisfile (whose seeks
// land on the exact frame and decode the very samples a linear decode gives).
class VorbisReader {
 public:
  VorbisReader() = default;
  ~VorbisReader();
  VorbisReader(const VorbisReader&) = delete;
  VorbisReader& operator=(const VorbisReader&) = delete;

  // Opens a file image that must outlive the reader. False with the reason when it is not
  // Ogg Vorbis, or holds more than one stream (their rates could differ).
  bool open(const char* bytes, std::size_t size, std::string& why);
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  int64_t frames() const { return frames_; }
  // Interleaved stereo source frames [from, from + count) into `out`. Frames past the real end
  // or in a damaged stretch are silent; false when the data was damaged.
  bool read(int64_t from, int64_t count, float* out);

 private:
  struct Memory {
    const char* bytes = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
  };
  static std::size_t readCallback(void* ptr, std::size_t size, std::size_t count, void* user);
  static int seekCallback(void* user, int64_t offset, int whence);
  static long tellCallback(void* user);

  Memory memory_;
  void* file_ = nullptr;  // OggVorbis_File, kept out of this header
  int rate_ = 0, channels_ = 0;
  int64_t frames_ = 0;
};

class ClipStream {
 public:
  static constexpr int kSlots = 3;

  // Main thread: opens a decoder over `clip` (a streamed clip) and allocates the window.
  explicit ClipStream(AudioClipPtr clip);
  ~ClipStream();
  ClipStream(const ClipStream&) = delete;
  ClipStream& operator=(const ClipStream&) = delete;

  // False when the decoder could not be opened: the clip then plays as silence.
  bool ok() const { return ok_; }
  const AudioClip& clip() const { return *clip_; }

  // Audio thread (or the main thread with the mixer's lock). Decoded output frames from
  // `frame` on, contiguous up to the end of their segment; `frames` receives how many there
  // are to that end, whether or not they are decoded. nullptr when they are not (yet).
  const float* read(int64_t frame, int64_t& frames);
  // Main thread with the mixer's lock: the reader continues at `frame` (a seek).
  void aim(int64_t frame) { reading_.store(plan_.segmentAt(frame)); }

  // Not on the audio callback. Decodes the segment holding `frame` unless the window has it,
  // on the calling thread, and keeps it until the next call. False if it cannot be decoded.
  bool decodeAt(int64_t frame);
  // The worker: decodes one segment the window lacks; false when none was missing.
  bool decodeAhead();
  // Times the decoder met damaged data since the last call.
  int takeDamage() { return damage_.exchange(0); }
  // Heap memory of the window and the decoder's buffers (the clip's bytes not included).
  std::size_t memoryBytes() const;

 private:
  struct Slot {
    std::atomic<int64_t> segment{-1};
    std::unique_ptr<float[]> pcm;
  };
  bool has(int64_t segment) const;
  // With decodeLock_ held. False when no slot could be freed for it.
  bool fill(int64_t segment, int64_t keepA, int64_t keepB, int64_t keepC);
  bool decodeInto(int64_t segment, float* out);
  int64_t after(int64_t segment) const { return (segment + 1) % plan_.segments; }

  AudioClipPtr clip_;
  SegmentPlan plan_;
  bool ok_ = false;
  std::array<Slot, kSlots> slots_;
  std::size_t slotFrames_ = 0;
  std::atomic<int64_t> reading_{0};
  std::atomic<int64_t> pinned_{-1};
  std::atomic<int> damage_{0};

  std::mutex decodeLock_;  // everything below
  VorbisReader reader_;
  SRC_STATE_tag* converter_ = nullptr;
  std::vector<float> input_, scratch_;
};

// One thread per mixer that keeps every live stream's window filled. Streams register when
// they are made and drop out when they die.
class StreamWorker {
 public:
  StreamWorker();
  ~StreamWorker();
  StreamWorker(const StreamWorker&) = delete;
  StreamWorker& operator=(const StreamWorker&) = delete;

  void add(const std::shared_ptr<ClipStream>& stream);
  // Something moved (a seek, a new clip): look now rather than at the next poll.
  void wake();
  // Without a thread (none could be started) the main thread decodes ahead here, once a frame.
  void pumpIfThreadless();

 private:
  bool work();
  void run();

  std::mutex lock_;
  std::condition_variable wakeUp_;
  bool quit_ = false;
  bool woken_ = false;
  std::vector<std::weak_ptr<ClipStream>> streams_;
  std::thread thread_;
};

}  // namespace rb
