// Ogg Vorbis encoding with a stream serial number chosen by the caller. Encoders that pick the
// serial at random make every run's files differ; a fixed serial keeps generated content
// reproducible byte for byte. Used for the built-in songs and previews (tools/songgen) and for
// the previews of imported songs.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Result.h"

namespace rb::library {

class OggVorbisWriter {
 public:
  // `channels` holds one pointer per channel to `frames` samples each (1 or 2 channels).
  // quality: Vorbis VBR quality, -0.1 .. 1.0 (0.4 is about 128 kbit/s for stereo music).
  static Status write(const std::string& path, const std::vector<const float*>& channels, size_t frames, int sampleRate,
                      float quality, int serial, const std::vector<std::pair<std::string, std::string>>& comments);
};

}  // namespace rb::library
