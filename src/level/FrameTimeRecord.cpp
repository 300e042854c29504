#include "level/FrameTimeRecord.h"

#include <algorithm>
#include <cmath>

namespace rb {

std::size_t FrameTimeRecord::binOf(float seconds) {
  if (!(seconds > kLowestSeconds)) return 0;
  const double b = std::floor(std::log(double(seconds) / kLowestSeconds) / std::log(kBinRatio));
  std::size_t bin = std::min(kBins - 1, std::size_t(b));
  // The logarithm may round a time on a bin's edge into the bin below: a bin's top must lie
  // above every time it holds.
  while (bin + 1 < kBins && binTop(bin) <= double(seconds)) ++bin;
  return bin;
}

double FrameTimeRecord::binTop(std::size_t bin) { return kLowestSeconds * std::pow(kBinRatio, double(bin + 1)); }

void FrameTimeRecord::add(float seconds) {
  if (!(seconds >= 0)) return;
  if (count_ == 0) {
    min_ = max_ = seconds;
  } else {
    min_ = std::min(min_, seconds);
    max_ = std::max(max_, seconds);
  }
  ++count_;
  ++bins_[binOf(seconds)];
  if (count_ <= kExactFrames) {
    if (kept_.empty()) kept_.reserve(1024);
    kept_.push_back(seconds);
  } else if (!kept_.empty()) {
    // From here on only the histogram counts: the kept times go for good.
    std::vector<float>().swap(kept_);
    std::vector<float>().swap(sorted_);
  }
  sortedValid_ = false;
}

void FrameTimeRecord::clear() {
  std::vector<float>().swap(kept_);
  std::vector<float>().swap(sorted_);
  sortedValid_ = false;
  bins_.fill(0);
  count_ = 0;
  min_ = max_ = 0;
}

double FrameTimeRecord::percentile(double q) const {
  if (count_ == 0) return 0.0;
  q = std::isnan(q) ? 0.0 : std::clamp(q, 0.0, 1.0);
  // Nearest rank, 1-based.
  const std::size_t rank = std::clamp<std::size_t>(std::size_t(std::ceil(q * double(count_))), 1, count_);
  if (exact()) {
    if (!sortedValid_) {
      sorted_ = kept_;
      std::sort(sorted_.begin(), sorted_.end());
      sortedValid_ = true;
    }
    return double(sorted_[rank - 1]);
  }
  std::size_t seen = 0;
  for (std::size_t b = 0; b < kBins; ++b) {
    seen += bins_[b];
    if (seen >= rank) return b + 1 == kBins ? double(max_) : std::min(binTop(b), double(max_));
  }
  return double(max_);
}

}  // namespace rb
