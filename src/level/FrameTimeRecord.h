// The frame times of a run, for the percentiles of its report, in bounded memory however long
// the run lasts (an endless run can go on for hours).
//
// Up to kExactFrames frames every time is kept and the percentiles are exact (nearest rank).
// Past that the kept times are dropped and the percentiles come from a histogram that counts
// every frame from the first: its bins are kBinRatio wide on a log scale, so a percentile reads
// at most 1 % above the true value (never below it) and never above the true maximum. The
// maximum itself is always exact.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rb {

class FrameTimeRecord {
 public:
  static constexpr std::size_t kExactFrames = std::size_t(1) << 16;  // about 18 minutes at 60 fps
  static constexpr double kBinRatio = 1.01;
  static constexpr double kLowestSeconds = 1e-6;  // shorter frames share the first bin
  static constexpr std::size_t kBins = 1853;      // up to about 100 s; longer ones share the last

  // Seconds one frame took; NaN and negative times are not frames and are left out.
  void add(float seconds);
  void clear();
  std::size_t count() const { return count_; }
  // The q-quantile (0..1) in seconds by nearest rank: the smallest time that at least q of the
  // frames do not exceed (q = 0 gives the shortest, 1 the longest). 0 without frames.
  double percentile(double q) const;
  double max() const { return count_ ? double(max_) : 0.0; }
  // True while every frame is still kept and percentiles are exact.
  bool exact() const { return count_ <= kExactFrames; }
  // Heap memory held beside the fixed histogram (the kept times while exact).
  std::size_t heapBytes() const { return (kept_.capacity() + sorted_.capacity()) * sizeof(float); }

 private:
  static std::size_t binOf(float seconds);
  static double binTop(std::size_t bin);

  std::vector<float> kept_;
  std::array<uint32_t, kBins> bins_{};
  std::size_t count_ = 0;
  float min_ = 0, max_ = 0;
  mutable std::vector<float> sorted_;  // kept_ in order, made on demand
  mutable bool sortedValid_ = false;
};

}  // namespace rb
