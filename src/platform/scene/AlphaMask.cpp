/*
 * Keeps a grid of alpha texels together with their running sum, and lowers them under a brush
 * swept along a segment. Whole-mask changes go through setAll() and brush strokes through erase();
 * both adjust texels_ and sum_ together and then call touch(), which widens the frame's dirty
 * rectangle and raises the version. The brush's falloff is a table that erase() rebuilds only when
 * the hardness changes.
 */
#include "platform/scene/AlphaMask.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"

namespace rb {
namespace {

// Entries of the brush's profile; by squared distance, so the loop needs no square root.
constexpr int kProfileSize = 1024;

// A fixed value 0..255 for each texel: the grain's pattern.
uint8_t grainOf(int x, int y) {
  // Unsigned arithmetic wraps by definition, so these products may exceed 32 bits, and the result
  // depends on nothing but x and y.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<uint8_t>((h ^ (h >> 16)) & 0xffu);
}

}  // namespace

AlphaMask::AlphaMask(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {
  const size_t n = static_cast<size_t>(width_) * height_;
  shape_.assign(n, 255);
  // Must be set before setAll(), which copies it into sum_.
  fullSum_ = 255ull * n;
  setAll(&shape_);
}

void AlphaMask::setShape(const std::function<bool(int x, int y)>& inside) {
  fullSum_ = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const bool in = inside(x, y);
      shape_[static_cast<size_t>(y) * width_ + x] = in ? 255 : 0;
      fullSum_ += in ? 255 : 0;
    }
  setAll(&shape_);
}

void AlphaMask::cover() { setAll(&shape_); }

void AlphaMask::clear() { setAll(nullptr); }

void AlphaMask::setAll(const std::vector<uint8_t>* from) {
  if (from) {
    texels_ = *from;
    sum_ = fullSum_;
  } else {
    texels_.assign(static_cast<size_t>(width_) * height_, 0);
    sum_ = 0;
  }
  touch({0, 0, width_, height_});
}

float AlphaMask::erasedFraction() const {
  if (fullSum_ == 0) return 1.f;
  // Divided as doubles, since the sums can pass 2^24, where a float stops holding every whole
  // number.
  return static_cast<float>(1.0 - static_cast<double>(sum_) / static_cast<double>(fullSum_));
}

void AlphaMask::touch(const Region& r) {
  const int64_t frame = Time::frameCount();
  if (frame != dirtyFrame_) {
    // Taken before the increment below: two strokes in a frame that began at version 7 leave
    // dirtySince_ 7 and version_ 9, with dirty_ spanning both.
    dirtySince_ = version_;
    dirtyFrame_ = frame;
    dirty_ = {};
  }
  dirty_ = dirty_.empty() ? r
                          : Region{std::min(dirty_.x0, r.x0), std::min(dirty_.y0, r.y0), std::max(dirty_.x1, r.x1),
                                   std::max(dirty_.y1, r.y1)};
  ++version_;
}

void AlphaMask::erase(Vec2 a, Vec2 b, float radius, float hardness, float grain) {
  // Written as a negation so that a NaN radius is turned away too.
  if (!(radius > 0) || texels_.empty()) return;
  hardness = clamp01(hardness);
  if (hardness != profileHardness_) {
    profile_.resize(kProfileSize);
    for (int i = 0; i < kProfileSize; ++i) {
      const float d = std::sqrt((static_cast<float>(i) + 0.5f) / kProfileSize);
      float s = 0;
      if (d > hardness) {
        // No division by zero at hardness 1, because d stays below 1 and this branch is not
        // entered. At hardness 0.5 and d 0.75, t is 0.5 and about half the alpha is left.
        const float t = (d - hardness) / (1.f - hardness);
        s = t * t * (3.f - 2.f * t);
      }
      profile_[static_cast<size_t>(i)] = static_cast<uint8_t>(std::lround(255.f * s));
    }
    profileHardness_ = hardness;
  }

  const float r = radius, r2 = r * r, toIndex = kProfileSize / r2;
  // The grain in profile entries per unit of a texel's hash (0..255).
  const int grainSpan = static_cast<int>(std::lround(clamp01(grain) * kProfileSize));
  const float abx = b.x - a.x, aby = b.y - a.y;
  const float len2 = abx * abx + aby * aby;
  // Zero for a segment without length, which pins t to 0 below and makes the capsule a circle
  // around a.
  const float invLen2 = len2 > 0 ? 1.f / len2 : 0.f;
  const int yFirst = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - r)));
  const int yLast = std::min(height_ - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + r)));
  Region changed{width_, height_, 0, 0};
  uint64_t removed = 0;
  for (int y = yFirst; y <= yLast; ++y) {
    const float cy = static_cast<float>(y) + 0.5f;
    // The part of the segment within the radius of this row, widened by the radius: every
    // texel of the row the capsule reaches lies in that span.
    float t0 = 0, t1 = 1;
    if (std::abs(aby) < 1e-6f) {
      if (std::abs(a.y - cy) >= r) continue;
    } else {
      // With a.y 10, b.y 30 and r 5, the row centred at 12.5 gives −0.125 to 0.375, cut to 0 to
      // 0.375.
      t0 = (cy - r - a.y) / aby;
      t1 = (cy + r - a.y) / aby;
      if (t0 > t1) std::swap(t0, t1);
      t0 = std::max(t0, 0.f);
      t1 = std::min(t1, 1.f);
      if (t0 > t1) continue;
    }
    const float xa = a.x + abx * t0, xb = a.x + abx * t1;
    const int xFirst = std::max(0, static_cast<int>(std::floor(std::min(xa, xb) - r)));
    const int xLast = std::min(width_ - 1, static_cast<int>(std::ceil(std::max(xa, xb) + r)));
    uint8_t* row = texels_.data() + static_cast<size_t>(y) * width_;
    const float py = cy - a.y;
    for (int x = xFirst; x <= xLast; ++x) {
      const float px = static_cast<float>(x) + 0.5f - a.x;
      const float t = std::clamp((px * abx + py * aby) * invLen2, 0.f, 1.f);
      const float dx = px - abx * t, dy = py - aby * t;
      const float d2 = dx * dx + dy * dy;
      if (d2 >= r2) continue;
      int index = static_cast<int>(d2 * toIndex);
      // The shift can push the index past either end of the table, so the lookup clamps it.
      if (grainSpan > 0) index += (static_cast<int>(grainOf(x, y)) - 128) * grainSpan / 128;
      const uint8_t left = profile_[std::clamp(index, 0, kProfileSize - 1)];
      const uint8_t had = row[x];
      // Texels only ever go down, so the unsigned subtraction cannot wrap. Those outside the shape
      // are already 0 and stop here, which keeps them out of the sum.
      if (left >= had) continue;
      row[x] = left;
      removed += static_cast<uint64_t>(had - left);
      changed.x0 = std::min(changed.x0, x);
      changed.x1 = std::max(changed.x1, x + 1);
      changed.y0 = std::min(changed.y0, y);
      changed.y1 = std::max(changed.y1, y + 1);
    }
  }
  // A stroke over bare texels leaves the version alone, so it causes no new upload.
  if (removed == 0) return;
  sum_ -= removed;
  touch(changed);
}

}  // namespace rb
