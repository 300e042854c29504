// A small seeded random source for composing and synthesising. Its own arithmetic (not the
// standard distributions, whose output may differ between library versions) keeps a seed's
// output identical everywhere, which the byte-for-byte determinism of the content relies on.
#pragma once

#include <cstdint>

namespace rb::songgen {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // [0, 1).
  double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
  // [-1, 1).
  float bipolar() { return float(uniform() * 2.0 - 1.0); }
  // [lo, hi); lo when the range is empty.
  int range(int lo, int hi) { return hi <= lo ? lo : lo + int(next() % uint64_t(hi - lo)); }
  bool chance(double p) { return uniform() < p; }

 private:
  uint64_t state_;
};

// Mixes values into a seed, so every note and every song gets its own stream.
inline uint64_t mixSeed(uint64_t a, uint64_t b) {
  Rng r(a ^ (b * 0xd1b54a32d192ed03ull));
  return r.next();
}

inline uint64_t hashName(const char* s) {
  uint64_t h = 1469598103934665603ull;
  for (; *s; ++s) h = (h ^ uint8_t(*s)) * 1099511628211ull;
  return h;
}

}  // namespace rb::songgen
