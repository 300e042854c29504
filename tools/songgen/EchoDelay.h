// A tempo-locked ping-pong echo: repeats alternate left and right and darken as they fade.
#pragma once

#include <cstddef>
#include <vector>

#include "Dsp.h"

namespace rb::songgen {

class EchoDelay {
 public:
  EchoDelay(double delaySeconds, float feedback) : feedback_(feedback) {
    const size_t n = size_t(delaySeconds * kSampleRate);
    left_.assign(n, 0.f);
    right_.assign(n, 0.f);
  }

  // Adds the echoes of `in` (mono) to `out` at level `wet`.
  void process(const std::vector<float>& in, Stereo& out, float wet) {
    if (left_.empty()) return;
    float lpL = 0, lpR = 0;
    for (size_t i = 0; i < out.frames(); ++i) {
      const float dl = left_[pos_], dr = right_[pos_];
      // One-pole low-pass in the loop so each repeat is a little duller.
      lpL += 0.35f * (dl - lpL);
      lpR += 0.35f * (dr - lpR);
      left_[pos_] = in[i] + lpR * feedback_;
      right_[pos_] = lpL * feedback_;
      if (++pos_ == left_.size()) pos_ = 0;
      out.l[i] += dl * wet;
      out.r[i] += dr * wet;
    }
  }

 private:
  std::vector<float> left_, right_;
  size_t pos_ = 0;
  float feedback_;
};

}  // namespace rb::songgen
