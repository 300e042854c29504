#include "level/CountIn.h"

#include <algorithm>
#include <cmath>

namespace rb {

namespace {

// Dots closer than this are one onset (a long press's points, a partner and its coin).
constexpr double kSameOnset = 0.06;
// A gap fits the grid within a fifth of its unit; a beat is clear when most gaps fit.
constexpr double kFitTolerance = 0.2;
constexpr double kClearShare = 0.7;
constexpr size_t kMinGaps = 4;

}  // namespace

SongBeat SongBeat::FromDotTimes(std::vector<double> times) {
  SongBeat b;
  std::sort(times.begin(), times.end());
  for (double t : times)
    if (b.dots_.empty() || t - b.dots_.back() >= kSameOnset) b.dots_.push_back(t);
  if (b.dots_.size() < kMinGaps + 1) return b;

  std::vector<double> gaps;
  for (size_t i = 1; i < b.dots_.size(); ++i) gaps.push_back(b.dots_[i] - b.dots_[i - 1]);
  std::vector<double> sorted = gaps;
  std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
  const double median = sorted[sorted.size() / 2];

  // The grid unit is half the usual gap, so that a chart of beats with eighths between them
  // still fits; the unit is then refined over the gaps that fit it.
  const double unit = median / 2;
  double sum = 0, steps = 0;
  size_t fit = 0;
  for (double g : gaps) {
    const double k = std::round(g / unit);
    if (k < 1 || std::abs(g / unit - k) > kFitTolerance) continue;
    ++fit;
    sum += g;
    steps += k;
  }
  if (double(fit) < kClearShare * double(gaps.size())) return b;
  double period = 2 * sum / steps;
  while (period < kFastest) period *= 2;
  while (period > kSlowest) period /= 2;
  b.period_ = period;
  return b;
}

double SongBeat::NearestBeat(double t) const {
  if (!clear()) return t;
  auto it = std::lower_bound(dots_.begin(), dots_.end(), t);
  double anchor;
  if (it == dots_.end())
    anchor = dots_.back();
  else if (it == dots_.begin())
    anchor = *it;
  else
    anchor = (t - *(it - 1) <= *it - t) ? *(it - 1) : *it;
  return anchor + std::round((t - anchor) / period_) * period_;
}

CountIn CountIn::Before(const SongBeat& beat, double resumeAt) {
  CountIn c;
  c.end = resumeAt;
  if (!beat.clear()) {
    c.start = resumeAt - kNumbers * kFixedBeat;
    return c;
  }
  c.beat = beat.period();
  c.start = beat.NearestBeat(resumeAt) - kNumbers * c.beat;
  return c;
}

int CountIn::NumberAt(double t) const {
  if (t >= end) return 0;
  const double k = std::floor((t - start) / beat);
  return int(std::clamp(double(kNumbers) - k, 1.0, double(kNumbers)));
}

}  // namespace rb
