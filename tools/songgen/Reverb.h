// A stereo room: parallel damped comb filters into series all-passes, the classic arrangement
// for a smooth, dense tail. Mono in, stereo out; the right side uses slightly longer lines so
// the two channels decorrelate.
#pragma once

#include <cstddef>
#include <vector>

#include "Dsp.h"

namespace rb::songgen {

class Reverb {
 public:
  // roomSize 0..1 sets the tail length, damping 0..1 how quickly highs die away.
  Reverb(float roomSize, float damping) {
    const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const int passes[4] = {556, 441, 341, 225};
    const double scale = double(kSampleRate) / 44100.0;
    for (int side = 0; side < 2; ++side) {
      for (int c : combs) comb_[side].push_back(Line(size_t((c + side * 23) * scale)));
      for (int a : passes) pass_[side].push_back(Line(size_t((a + side * 23) * scale)));
    }
    feedback_ = 0.7f + 0.28f * roomSize;
    damp_ = damping * 0.4f;
  }

  // Adds the reverberated `in` (mono) to `out` at level `wet`.
  void process(const std::vector<float>& in, Stereo& out, float wet) {
    const size_t preDelay = size_t(0.018 * kSampleRate);
    for (size_t i = 0; i < out.frames(); ++i) {
      const float x = (i >= preDelay ? in[i - preDelay] : 0.f) * 0.015f;
      for (int side = 0; side < 2; ++side) {
        float acc = 0;
        for (Line& c : comb_[side]) {
          const float y = c.buf[c.pos];
          c.store = y * (1 - damp_) + c.store * damp_;
          c.buf[c.pos] = x + c.store * feedback_;
          if (++c.pos == c.buf.size()) c.pos = 0;
          acc += y;
        }
        for (Line& a : pass_[side]) {
          const float b = a.buf[a.pos];
          a.buf[a.pos] = acc + b * 0.5f;
          if (++a.pos == a.buf.size()) a.pos = 0;
          acc = b - acc;
        }
        (side == 0 ? out.l : out.r)[i] += acc * wet;
      }
    }
  }

 private:
  struct Line {
    explicit Line(size_t n) : buf(n, 0.f) {}
    std::vector<float> buf;
    size_t pos = 0;
    float store = 0;
  };
  std::vector<Line> comb_[2], pass_[2];
  float feedback_, damp_;
};

}  // namespace rb::songgen
