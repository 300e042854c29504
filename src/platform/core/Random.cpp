#include "platform/core/Random.h"

namespace rb {

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(engine_);
}

float Random::range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  // Uniform over the closed interval: draw on 24 bits and scale so both ends can occur.
  uint64_t bits = engine_() >> 40;  // 24 bits
  float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
  return minInclusive + (maxInclusive - minInclusive) * t;
}

Random& Random::global() {
  static Random r{std::random_device{}()};
  return r;
}

}  // namespace rb
