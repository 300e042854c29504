// Numeric helpers for paging: evenly spaced stops and snapping to the nearest one.
#pragma once

#include <vector>

namespace rb {

class XUIUtils {
 public:
  // `count` stops i / (count − 1) from 0 to 1. One stop is {0}; none is empty.
  static std::vector<float> SplitNumToRange(int count);
  // The stop nearest to `num`. Ties go to the first; when no stop is nearer than 1.0 the first
  // stop is returned (0 when there are none).
  static float LimitDistence(float num, const std::vector<float>& points);
};

}  // namespace rb
