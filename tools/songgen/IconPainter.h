// Paints a song's 256 x 256 icon from its recipe: a gradient in the song's colours and a motif
// that hints at its style (a striped sunrise, a neon grid, piano keys, a record, an equaliser,
// a night moon, orbits, waves, a prism, pixels, an aurora, kites, a candle, gears, a skyline,
// hearts, leaves, sun rays, a bolt, stripes, a cassette, crystals, fireworks, rolling hills).
// Smooth edges come from supersampling; placements come from the song's seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SongRecipe.h"
#include "platform/core/Result.h"

namespace rb::songgen {

class IconPainter {
 public:
  static constexpr int kSize = 256;
  // RGBA, row by row from the top.
  static std::vector<uint8_t> paint(const SongRecipe& recipe);
  static Status writePng(const std::string& path, const SongRecipe& recipe);
};

}  // namespace rb::songgen
