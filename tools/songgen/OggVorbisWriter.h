// Ogg Vorbis encoding with a stream serial number chosen by the caller. Encoders that pick the
// serial at random make every build's files differ; a fixed serial keeps the content
// reproducible byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Dsp.h"
#include "platform/core/Result.h"

namespace rb::songgen {

class OggVorbisWriter {
 public:
  // quality: Vorbis VBR quality, -0.1 .. 1.0 (0.4 is about 128 kbit/s for stereo music).
  static Status write(const std::string& path, const Stereo& audio, float quality, int serial,
                      const std::vector<std::pair<std::string, std::string>>& comments);
};

}  // namespace rb::songgen
