/*
 * Decodes Ogg Vorbis clips held in memory into a small window of segments that a reader picks up
 * without taking a lock. VorbisReader pulls source frames through memory callbacks, ClipStream
 * converts them to the clip rate where needed and publishes them slot by slot, and StreamWorker
 * calls decodeAhead() on each live stream until it returns false. Reader and decoder meet at
 * atomics: reading_ tells where playback is, pinned_ where the last decodeAt() went, and a slot's
 * segment number which samples it holds.
 */
#include "platform/audio/ClipStream.h"

#include <samplerate.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/core/Log.h"

namespace rb {

// ---------------------------------------------------------------- VorbisReader

std::size_t VorbisReader::readCallback(void* ptr, std::size_t size, std::size_t count, void* user) {
  auto* m = static_cast<Memory*>(user);
  if (size == 0) return 0;
  // Whole items only, as with fread: with 10 bytes left and size 4, two items are copied and pos
  // moves by 8. At the end of the image this gives 0, which the library takes as end of file.
  const std::size_t items = std::min(count, (m->size - m->pos) / size);
  std::memcpy(ptr, m->bytes + m->pos, items * size);
  m->pos += items * size;
  return items;
}

int VorbisReader::seekCallback(void* user, int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(user);
  const int64_t base = whence == SEEK_CUR ? int64_t(m->pos) : whence == SEEK_END ? int64_t(m->size) : 0;
  const int64_t to = base + offset;
  // Standing exactly at the end is allowed, since the library seeks there to learn the size. A
  // refused seek leaves pos as it was.
  if (to < 0 || to > int64_t(m->size)) return -1;
  m->pos = std::size_t(to);
  return 0;
}

long VorbisReader::tellCallback(void* user) { return long(static_cast<Memory*>(user)->pos); }

VorbisReader::~VorbisReader() {
  if (file_) {
    ov_clear(static_cast<OggVorbis_File*>(file_));
    delete static_cast<OggVorbis_File*>(file_);
  }
}

bool VorbisReader::open(const char* bytes, std::size_t size, std::string& why) {
  // The library keeps a pointer to memory_ for every later callback, so it has to be a member and
  // the reader must not move.
  memory_ = {bytes, size, 0};
  auto* vf = new OggVorbis_File{};
  const ov_callbacks io{readCallback, seekCallback, nullptr, tellCallback};
  if (int err = ov_open_callbacks(&memory_, vf, nullptr, 0, io); err != 0) {
    delete vf;
    why = err == OV_ENOTVORBIS ? "not Ogg Vorbis" : "unreadable Ogg Vorbis headers";
    return false;
  }
  // Owned from here on: the refusals below return without freeing it and leave that to the
  // destructor.
  file_ = vf;
  const vorbis_info* info = ov_info(vf, -1);
  const int64_t total = ov_pcm_total(vf, -1);
  if (ov_streams(vf) != 1) {
    why = "more than one Ogg stream";
    return false;
  }
  if (!info || total < 0) {
    why = "no length in the Ogg stream";
    return false;
  }
  rate_ = int(info->rate);
  channels_ = info->channels;
  frames_ = total;
  return true;
}

bool VorbisReader::read(int64_t from, int64_t count, float* out) {
  auto* vf = static_cast<OggVorbis_File*>(file_);
  bool clean = true;
  int64_t done = 0;
  // Reads that follow on from each other skip the seek and simply go on decoding. When a seek
  // fails, the null pointer skips the loop and the whole range becomes silence.
  if (vf && ov_pcm_tell(vf) != from && ov_pcm_seek(vf, from) != 0) clean = false, vf = nullptr;
  while (vf && done < count) {
    float** pcm = nullptr;
    int link = 0;
    const long got = ov_read_float(vf, &pcm, int(std::min<int64_t>(count - done, 4096)), &link);
    if (got == OV_HOLE) {  // a stretch of the file is lost; decoding goes on after it
      clean = false;
      continue;
    }
    if (got < 0) clean = false;
    if (got <= 0) break;
    const float* l = pcm[0];
    // Mono is doubled into both output channels; beyond two channels, only the first two are used.
    const float* r = channels_ > 1 ? pcm[1] : pcm[0];
    float* o = out + done * 2;
    for (long i = 0; i < got; ++i) {
      o[i * 2] = l[i];
      o[i * 2 + 1] = r[i];
    }
    done += got;
  }
  if (done < count) {
    // Short of the length the stream announced: the file ends early.
    if (from + count <= frames_) clean = false;
    std::fill(out + done * 2, out + count * 2, 0.f);
  }
  return clean;
}

// ---------------------------------------------------------------- ClipStream

ClipStream::ClipStream(AudioClipPtr clip)
    : clip_(std::move(clip)), plan_(clip_->sourceFrames(), clip_->sourceSampleRate(), AudioClip::kSampleRate) {
  // Every slot fits the longest segment, so decoding never has to reallocate a buffer the reader
  // may hold a pointer into.
  slotFrames_ = std::size_t(plan_.largestOutSegment());
  for (Slot& s : slots_) s.pcm = std::make_unique<float[]>(slotFrames_ * 2);
  std::string why;
  if (!reader_.open(clip_->encoded().data(), clip_->encoded().size(), why)) {
    log::error("audio clip '", clip_->name(), "': cannot stream (", why, "); it plays as silence");
    return;
  }
  if (plan_.resampled()) {
    int err = 0;
    converter_ = src_new(loadConverterType(), 2, &err);
    if (!converter_) {
      log::error("audio clip '", clip_->name(), "': no rate converter (", src_strerror(err), "); it plays as silence");
      return;
    }
    // Room for one segment plus the margin of source frames on both sides, times two for
    // interleaved stereo.
    input_.resize(std::size_t(plan_.segment + 2 * plan_.margin) * 2);
  }
  ok_ = true;
}

ClipStream::~ClipStream() {
  if (converter_) src_delete(converter_);
}

std::size_t ClipStream::memoryBytes() const {
  return kSlots * slotFrames_ * 2 * sizeof(float) + (input_.capacity() + scratch_.capacity()) * sizeof(float);
}

const float* ClipStream::read(int64_t frame, int64_t& frames) {
  const int64_t n = plan_.segmentAt(frame);
  // Set even when the segment is missing, so the caller knows how many frames to pass over before
  // the next one.
  frames = std::max<int64_t>(0, plan_.outTo(n) - frame);
  // Announced before looking: a decoder that retracted this segment's slot sees it and backs off.
  reading_.store(n);
  for (Slot& s : slots_)
    if (s.segment.load() == n) return s.pcm.get() + (frame - plan_.outFrom(n)) * 2;
  return nullptr;
}

bool ClipStream::has(int64_t segment) const {
  for (const Slot& s : slots_)
    if (s.segment.load() == segment) return true;
  return false;
}

bool ClipStream::decodeAt(int64_t frame) {
  if (!ok_) return false;
  const int64_t n = plan_.segmentAt(frame);
  std::lock_guard<std::mutex> guard(decodeLock_);
  // Pinned before the lookup, so a segment that is already decoded is also kept from later
  // decodeAhead() calls.
  pinned_.store(n);
  if (has(n)) return true;
  const int64_t r = reading_.load();
  // Segment n is in no slot here, so the kept segments r and after(r) occupy at most two of the
  // three.
  return fill(n, n, r, after(r));
}

bool ClipStream::decodeAhead() {
  if (!ok_) return false;
  std::lock_guard<std::mutex> guard(decodeLock_);
  const int64_t r = reading_.load(), next = after(r), pin = pinned_.load();
  // Most urgent first: what is being read, then what follows, then the last seek target. With
  // slots 4, 5, 9, the reader in 5 and the pin on 9, segment 6 is missing and replaces 4.
  for (int64_t want : {r, next, pin})
    if (want >= 0 && !has(want)) return fill(want, r, next, pin);
  return false;
}

bool ClipStream::fill(int64_t segment, int64_t keepA, int64_t keepB, int64_t keepC) {
  for (Slot& s : slots_) {
    const int64_t held = s.segment.load();
    if (held == keepA || held == keepB || held == keepC) continue;
    // Retract first, then make sure the reader is not on it; the reader announces its segment
    // before it looks (see read()), so one of the two always sees the other.
    s.segment.store(-1);
    if (held >= 0 && held == reading_.load()) {
      // The samples are still untouched at this point, so the old number can simply be put back.
      s.segment.store(held);
      continue;
    }
    // A damaged segment is published all the same: left out, it would count as missing and be
    // decoded again on every pass.
    if (!decodeInto(segment, s.pcm.get())) damage_.fetch_add(1);
    s.segment.store(segment);
    return true;
  }
  return false;
}

bool ClipStream::decodeInto(int64_t n, float* out) {
  // Without a rate change the decoder writes straight into the slot. Otherwise a wider source
  // range goes through input_, which is shared between segments and therefore needs decodeLock_.
  if (!plan_.resampled()) return reader_.read(plan_.outFrom(n), plan_.outTo(n) - plan_.outFrom(n), out);
  const int64_t from = plan_.readFrom(n), to = plan_.readTo(n);
  const bool clean = reader_.read(from, to - from, input_.data());
  if (!convertSegment(converter_, plan_, n, input_.data(), out, scratch_)) {
    std::fill(out, out + (plan_.outTo(n) - plan_.outFrom(n)) * 2, 0.f);
    return false;
  }
  return clean;
}

// ---------------------------------------------------------------- StreamWorker

namespace {
// How often the worker looks without being woken: a reader crossing into its next segment has
// more than a second of decoded sound ahead, and the worker tops the window up within this.
constexpr auto kPoll = std::chrono::milliseconds(20);
}  // namespace

StreamWorker::StreamWorker() {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error& e) {
    log::error("audio: no thread to decode music ahead (", e.what(), "); the game's frames do it");
  }
}

StreamWorker::~StreamWorker() {
  {
    // Set under the lock so that the worker cannot check quit_, miss the change and then sleep
    // through the notification.
    std::lock_guard<std::mutex> guard(lock_);
    quit_ = true;
  }
  wakeUp_.notify_all();
  // The worker looks at quit_ only between passes, so this waits for a running decode pass to end.
  if (thread_.joinable()) thread_.join();
}

void StreamWorker::add(const std::shared_ptr<ClipStream>& stream) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    std::erase_if(streams_, [](const auto& w) { return w.expired(); });
    streams_.push_back(stream);
  }
  // Called after the block has released lock_, because wake() takes the same non-recursive mutex.
  wake();
}

void StreamWorker::wake() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    woken_ = true;
  }
  wakeUp_.notify_one();
}

void StreamWorker::pumpIfThreadless() {
  if (!thread_.joinable()) work();
}

bool StreamWorker::work() {
  std::vector<std::shared_ptr<ClipStream>> live;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Streams are copied out so that decoding runs without lock_ and add() or wake() never wait
    // for it. The shared pointers keep each stream alive meanwhile, so its last reference may be
    // dropped on this thread.
    for (const auto& w : streams_)
      if (auto s = w.lock()) live.push_back(std::move(s));
  }
  bool did = false;
  for (auto& s : live)
    while (s->decodeAhead()) did = true;
  return did;
}

void StreamWorker::run() {
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(lock_);
      // A timeout falls through to work() just as a wake does.
      wakeUp_.wait_for(guard, kPoll, [this] { return quit_ || woken_; });
      if (quit_) return;
      // Cleared before work(), so a wake arriving during the pass is kept and starts another one
      // at once.
      woken_ = false;
    }
    work();
  }
}

}  // namespace rb
