// An 8-bit mask that an image's alpha is multiplied by, stretched over the image's rectangle:
// 255 keeps the image, 0 clears it. It is what a scratch card's cover is rubbed off of.
//
// A soft round brush erases it along segments; every write keeps a running sum of what is
// left, so the erased fraction is exact at any moment without a scan. The fraction is
// weighted by alpha: a texel at half strength counts as half erased, so the figure follows
// what the player sees, soft brush edges included.
//
// Texels whose place lies outside the cover's shape (a rounded corner, a transparent part of
// the cover's picture) are clear from the start and count for nothing, so a card is measured
// on the part of it that can be scratched.
//
// The renderer keeps a copy on the GPU. The mask remembers the rectangle it changed in the
// current frame (Time::frameCount) and the version it had before that frame's first change;
// a renderer whose copy is at least that version uploads only the rectangle, any other
// uploads everything.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Math.h"

namespace rb {

class AlphaMask {
 public:
  // Texels [x0, x1) × [y0, y1).
  struct Region {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int64_t area() const { return empty() ? 0 : static_cast<int64_t>(x1 - x0) * (y1 - y0); }
    bool operator==(const Region&) const = default;
  };

  AlphaMask() = default;
  // A mask wholly covered; sizes below 1 become 1.
  AlphaMask(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  // Rows top first, `width()` texels each.
  const uint8_t* texels() const { return texels_.data(); }
  uint8_t at(int x, int y) const { return texels_[static_cast<size_t>(y) * width_ + x]; }

  // Sets the cover's shape: texels where `inside(x, y)` is false are no part of it. The mask is
  // covered again.
  void setShape(const std::function<bool(int x, int y)>& inside);
  // Covers the whole shape again.
  void cover();
  // Clears every texel.
  void clear();

  // Erases a capsule of `radius` texels around the segment a–b, in texel coordinates (x to
  // the right, y down from the top row; a texel's centre lies at +0.5). Within
  // hardness × radius of the segment the mask goes to 0; from there to the radius the brush
  // fades out smoothly. Erasing never covers: each texel keeps the lower of what it had and
  // what the brush leaves, so going over a place twice costs nothing extra, and the swept
  // band has no gaps however long the segment is. a = b stamps one round dab.
  // `grain` roughens the fade like foil that tears unevenly: each texel's squared distance
  // (over the squared radius) is shifted by up to ± grain, by a fixed amount for each place,
  // so rubbing a place again roughens it no further. Within √(hardness² − grain) × radius the
  // mask still goes to 0.
  void erase(Vec2 a, Vec2 b, float radius, float hardness, float grain = 0);

  // Sum of the shape's texels when covered (255 per texel of the shape), and now.
  uint64_t coveredSum() const { return fullSum_; }
  uint64_t sum() const { return sum_; }
  // 0 when covered, 1 when clear (also for a shape without texels).
  float erasedFraction() const;

  // Counts every change.
  uint64_t version() const { return version_; }
  // The rectangle changed in the current frame, and the version before that frame's first
  // change.
  const Region& dirty() const { return dirty_; }
  uint64_t dirtySince() const { return dirtySince_; }

 private:
  void touch(const Region& r);
  void setAll(const std::vector<uint8_t>* from);

  int width_ = 0, height_ = 0;
  std::vector<uint8_t> texels_;
  std::vector<uint8_t> shape_;  // 255 inside the cover's shape, 0 outside
  uint64_t fullSum_ = 0, sum_ = 0;
  uint64_t version_ = 1;
  Region dirty_;
  uint64_t dirtySince_ = 0;
  int64_t dirtyFrame_ = -1;
  // The brush's profile by squared distance over squared radius, for the last hardness used.
  std::vector<uint8_t> profile_;
  float profileHardness_ = -1;
};

}  // namespace rb
