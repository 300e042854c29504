// Easing functions and keyframed curves: both map a progress t in [0, 1] to a factor
// (usually 0 at t = 0 and 1 at t = 1; back and elastic ease overshoot on purpose).
#pragma once

#include <vector>

namespace rb {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

float evaluateEase(Ease e, float t);

// A curve through keyframes with tangents (cubic Hermite between keys), clamped outside.
class AnimationCurve {
 public:
  struct Key {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
  };
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Key> keys);
  float evaluate(float t) const;
  const std::vector<Key>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }

  // Straight from (t0, v0) to (t1, v1).
  static AnimationCurve linear(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);
  // Smooth start and stop (flat tangents at both ends).
  static AnimationCurve easeInOut(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);

 private:
  std::vector<Key> keys_;
};

}  // namespace rb
