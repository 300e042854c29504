// The master stage: bring a mix to the catalogue's loudness (integrated, EBU R128) and keep
// every sample under a ceiling with a look-ahead limiter, so songs sound equally loud one after
// another and none of them clips once encoded.
#pragma once

#include "Dsp.h"
#include "platform/core/Result.h"

namespace rb::songgen {

struct LoudnessFigures {
  double lufs = 0;  // integrated loudness
  double peak = 0;  // largest absolute sample, linear
};

class Mastering {
 public:
  static constexpr double kTargetLufs = -14.0;

  // Measures integrated loudness and sample peak.
  static Result<LoudnessFigures> measure(const Stereo& audio);
  // Gain, limit, re-measure, repeat until within 0.1 LU of the target. `ceilingDb` in dBFS.
  static Result<LoudnessFigures> master(Stereo& audio, double ceilingDb);
  // Look-ahead limiter: no output sample exceeds `ceiling` (linear); gain changes are smoothed
  // ahead of each peak and released over about 80 ms.
  static void limit(Stereo& audio, float ceiling);
};

}  // namespace rb::songgen
