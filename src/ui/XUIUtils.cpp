#include "ui/XUIUtils.h"

#include <cmath>

namespace rb {

std::vector<float> XUIUtils::SplitNumToRange(int count) {
  std::vector<float> out;
  if (count <= 0) return out;
  // A single page would divide by zero; its only stop is the start.
  if (count == 1) return {0.f};
  out.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back(static_cast<float>(i) / static_cast<float>(count - 1));
  return out;
}

float XUIUtils::LimitDistence(float num, const std::vector<float>& points) {
  if (points.empty()) return 0.f;
  float best = points.front();
  float bestDistance = 1.0f;
  for (float p : points) {
    float d = std::fabs(num - p);
    if (d < bestDistance) {
      bestDistance = d;
      best = p;
    }
  }
  return best;
}

}  // namespace rb
