// The row icon of an imported song, 256 x 256 RGBA like the built-in icons: the file's own
// cover art, cropped to a square and scaled, or else a picture drawn from the song's spectrum
// (its average spectrum as bars around a disc, in colours taken from its tempo and brightness).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/SongAnalysis.h"
#include "platform/core/Result.h"

namespace rb::library {

class SongIcon {
 public:
  static constexpr int kSize = 256;
  // RGBA rows from the top; fails when the picture cannot be decoded or is absurdly large.
  static Result<std::vector<uint8_t>> fromCover(std::string_view encoded);
  static std::vector<uint8_t> fromSpectrum(const std::vector<float>& mono, int sampleRate,
                                           const SongAnalysis& analysis);
  // PNG file bytes of a kSize x kSize RGBA picture.
  static std::string png(const std::vector<uint8_t>& rgba);
};

}  // namespace rb::library
