// Seedable random source. Integer ranges exclude their upper bound, float ranges include it,
// which is what the game's random picks expect. Game code uses Random::global(); tests reseed it.
#pragma once

#include <cstdint>
#include <random>

namespace rb {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed) : engine_(seed) {}
  void seed(uint64_t s) { engine_.seed(s); }
  // [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive);
  // [minInclusive, maxInclusive].
  float range(float minInclusive, float maxInclusive);
  // [0, 1].
  float value() { return range(0.f, 1.f); }

  static Random& global();

 private:
  std::mt19937_64 engine_;
};

}  // namespace rb
