/*
 * Turns the bytes of a song file into float samples by letting libsndfile read them from memory
 * through a set of callbacks. Both entry points wrap the bytes in a MemoryFile and pass it to
 * open, which checks the header and hands back an owning handle; formatOf then translates the
 * header. Probing ends there, while decoding reads chunk after chunk and sorts the outcome into
 * failure, damage or a full song. The caller's bytes are borrowed, so they must stay alive for the
 * whole call.
 */
#include "library/SongDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace rb::library {
namespace {

// Borrows the bytes and owns nothing. The callbacks keep `at` within 0..size, which memRead relies
// on for its pointer arithmetic.
struct MemoryFile {
  const char* data;
  sf_count_t size;
  sf_count_t at = 0;
};

sf_count_t memLength(void* u) { return static_cast<MemoryFile*>(u)->size; }
// Positions outside the bytes are clamped instead of refused: with 100 bytes, offset 20 from
// position 90 lands on 100, and the value returned tells libsndfile where it really is.
sf_count_t memSeek(sf_count_t offset, int whence, void* u) {
  auto* m = static_cast<MemoryFile*>(u);
  sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->at + offset : m->size + offset;
  m->at = std::clamp<sf_count_t>(to, 0, m->size);
  return m->at;
}
// Near the end the count shrinks to what is left: 10 bytes wanted at position 95 of 100 gives 5,
// then 0, which reads as the end of the file.
sf_count_t memRead(void* ptr, sf_count_t count, void* u) {
  auto* m = static_cast<MemoryFile*>(u);
  const sf_count_t n = std::max<sf_count_t>(0, std::min(count, m->size - m->at));
  std::memcpy(ptr, m->data + m->at, size_t(n));
  m->at += n;
  return n;
}
// Fills the write slot of the callback table; the stream is opened with SFM_READ.
sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t memTell(void* u) { return static_cast<MemoryFile*>(u)->at; }

struct Closer {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndFile = std::unique_ptr<SNDFILE, Closer>;

SongFormat formatOf(const SF_INFO& info) {
  SongFormat f;
  f.sampleRate = info.samplerate;
  f.channels = info.channels;
  const int major = info.format & SF_FORMAT_TYPEMASK, sub = info.format & SF_FORMAT_SUBMASK;
  const bool exact = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64 ||
                     major == SF_FORMAT_FLAC || major == SF_FORMAT_AIFF;
  // Estimated or unknown lengths become 0, so callers can take a count above 0 as a figure worth
  // testing against.
  f.frames = exact && info.frames > 0 && info.frames < SF_COUNT_MAX ? info.frames : 0;
  switch (major) {
    case SF_FORMAT_OGG:
      f.extension = sub == SF_FORMAT_OPUS ? ".opus" : ".ogg";
      f.description = sub == SF_FORMAT_OPUS ? "Opus" : "Ogg Vorbis";
      break;
    case SF_FORMAT_FLAC: f.extension = ".flac", f.description = "FLAC"; break;
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64: f.extension = ".wav", f.description = "WAV"; break;
    case SF_FORMAT_MPEG: f.extension = ".mp3", f.description = "MP3"; break;
    case SF_FORMAT_AIFF: f.extension = ".aiff", f.description = "AIFF"; break;
    default: f.extension = ".audio", f.description = "audio"; break;
  }
  return f;
}

// The handle keeps a pointer to `m`, so `m` must neither move nor die before the handle is closed.
Result<SndFile> open(MemoryFile& m, SF_INFO& info) {
  SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
  // libsndfile wants the format field zero when opening for reading, unless the data is raw.
  info = SF_INFO{};
  SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &m);
  if (!f) {
    // A format libsndfile knows whose headers do not hold together is a damaged song file.
    const bool damaged = sf_error(nullptr) == SF_ERR_MALFORMED_FILE;
    return Result<SndFile>::failure(
        std::string(damaged ? "the audio file is damaged (" : "not an audio file this game can read (") +
        sf_strerror(nullptr) + ")");
  }
  // Later code divides by the channel count and sizes buffers from it and the rate, so odd values
  // stop here. The handle has no owner yet and is closed by hand.
  if (info.channels < 1 || info.samplerate < 1000 || info.samplerate > 384000) {
    sf_close(f);
    return Result<SndFile>::failure("not an audio file this game can read (" + std::to_string(info.channels) +
                                    " channels at " + std::to_string(info.samplerate) + " Hz)");
  }
  return SndFile(f);
}

}  // namespace

// Averaging instead of summing keeps the level in the range of the channels: 0.8 and 0.2 give 0.5.
std::vector<float> DecodedSong::mono() const {
  const int ch = format.channels;
  const int64_t n = frames();
  std::vector<float> out(size_t(std::max<int64_t>(n, 0)));
  for (int64_t i = 0; i < n; ++i) {
    float s = 0;
    for (int c = 0; c < ch; ++c) s += interleaved[size_t(i * ch + c)];
    out[size_t(i)] = s / float(ch);
  }
  return out;
}

Result<SongFormat> SongDecoder::probe(std::string_view bytes) {
  MemoryFile m{bytes.data(), sf_count_t(bytes.size())};
  SF_INFO info;
  auto f = open(m, info);
  if (!f) return Result<SongFormat>::failure(f.error());
  return formatOf(info);
}

Result<DecodedSong> SongDecoder::decode(std::string_view bytes, const std::function<bool(float)>& progress,
                                        double maxSeconds) {
  using R = Result<DecodedSong>;
  // Declared before the handle so that it is destroyed after it; closing may still use the
  // callbacks.
  MemoryFile m{bytes.data(), sf_count_t(bytes.size())};
  SF_INFO info;
  auto f = open(m, info);
  if (!f) return R::failure(f.error());
  DecodedSong song;
  song.format = formatOf(info);
  const int ch = info.channels;
  // The header's count is a hint (some formats only estimate it); reading goes on to the end.
  const int64_t maxFrames = maxSeconds > 0 ? int64_t(maxSeconds * info.samplerate) + 1 : INT64_MAX;
  // The limit also caps the reservation, so a header claiming a huge length does not claim the
  // memory for it. Ten seconds at 44100 Hz allows 441001 frames.
  if (song.format.frames > 0) song.interleaved.reserve(size_t(std::min(song.format.frames, maxFrames) * ch));
  constexpr sf_count_t kChunk = 16384;
  std::vector<float> chunk(size_t(kChunk * ch));
  sf_count_t got = 0;
  int64_t total = 0;
  int calls = 0;
  // libsndfile counts frames here, not samples, hence the factor `ch` when copying.
  while ((got = sf_readf_float(f->get(), chunk.data(), kChunk)) > 0) {
    song.interleaved.insert(song.interleaved.end(), chunk.begin(), chunk.begin() + got * ch);
    total += got;
    // Checked after the chunk is added, so an over-long result can hold up to one chunk more than
    // the limit.
    if (total > maxFrames) {
      song.overLength = true;
      break;
    }
    // Reports every 16 chunks, that is 262144 frames or about 6 s of sound at 44100 Hz. Without a
    // header length there is no fraction to give, so `progress` is not called and cannot stop the
    // decode.
    if (progress && ++calls % 16 == 0 && info.frames > 0) {
      if (!progress(float(std::min(1.0, double(total) / double(info.frames))))) return R::failure("stopped");
    }
  }
  // An error after some sound keeps that sound and records why it ended; an error before any sound
  // is a failure.
  if (sf_error(f->get()) != SF_ERR_NO_ERROR) {
    if (total == 0) return R::failure(std::string("the audio file is damaged (") + sf_strerror(f->get()) + ")");
    song.damage = sf_strerror(f->get());
  } else if (total == 0) {
    return R::failure("the audio file is damaged (no sound can be decoded from it)");
  } else if (!song.overLength && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG && info.frames > 0 &&
             info.frames < SF_COUNT_MAX && double(total) < 0.95 * double(info.frames)) {
    // The Ogg decoders meeting garbage in the middle of a stream simply end it early; an Ogg
    // stream's length is its last page's position, exact. (An MP3's is only estimated, from the
    // bit rate, so a shorter decode proves nothing there.)
    song.damage = "the sound breaks off at " + std::to_string(total * 100 / info.frames) + " % of its length";
  }
  // From here on the count is what was decoded, replacing the header's figure used for the
  // reservation above.
  song.format.frames = total;
  return song;
}

}  // namespace rb::library
