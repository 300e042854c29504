// Decodes a song file the player brings, whatever libsndfile reads (Ogg Vorbis, Opus, FLAC, WAV,
// MP3, AIFF ...), at its own sample rate and channel count. The importer reads the file once into
// memory and hands the bytes here, so the hash, the decoded samples and the copy in the library
// all come from the same bytes even if the file changes meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace rb::library {

struct SongFormat {
  int sampleRate = 0;
  int channels = 0;
  // From the headers, exact for WAV, FLAC and AIFF only (Ogg and MP3 estimate it, and a damaged
  // stream may give anything): 0 when unknown. The decoded count is what counts.
  int64_t frames = 0;
  std::string extension;    // ".ogg", ".opus", ".flac", ".wav", ".mp3", ".aiff" or ".audio"
  std::string description;  // "Ogg Vorbis", "MP3" ... for messages
  double seconds() const { return sampleRate > 0 ? double(frames) / sampleRate : 0.0; }
};

struct DecodedSong {
  SongFormat format;
  std::vector<float> interleaved;  // frames × channels
  // Why decoding stopped before the end of the stream (the file is damaged there); empty when
  // it read to the end. What came before is kept.
  std::string damage;
  // Decoding stopped at the most the caller asked for: the song is longer than that.
  bool overLength = false;
  int64_t frames() const { return format.channels > 0 ? int64_t(interleaved.size()) / format.channels : 0; }
  double seconds() const { return format.sampleRate > 0 ? double(frames()) / format.sampleRate : 0.0; }
  // The channels averaged, at the song's rate.
  std::vector<float> mono() const;
};

class SongDecoder {
 public:
  // Reads only the headers. Fails with "not an audio file ..." when libsndfile knows no format in
  // the bytes.
  static Result<SongFormat> probe(std::string_view bytes);
  // Decodes every frame; `progress` gets 0..1 now and then and may return false to stop (the
  // result is then a failure).
  // Stops after `maxSeconds` (when above 0), with overLength set: a long stream in a small file
  // (low bit rates) would otherwise fill the memory.
  static Result<DecodedSong> decode(std::string_view bytes, const std::function<bool(float)>& progress = {},
                                    double maxSeconds = 0);
};

}  // namespace rb::library
