// Internal to the audio module: how a clip's conversion to 48 kHz is cut into segments. A whole
// decode converts every segment at load (on several threads); a streamed clip converts each
// one when it is needed. Both go through convertSegment() with the same plan, so a streamed
// clip plays exactly the samples the whole decode would hold.
//
// A segment starts and ends on a frame where input and output frames coincide exactly (a
// multiple of the rate ratio's denominator) and is converted from a margin of input on both
// sides, far longer than the filter, that is then thrown away; the joins are thus seamless.
// The segment size depends on nothing but the rates, so every machine makes the same samples.
#pragma once

#include <cstdint>
#include <vector>

struct SRC_STATE_tag;

namespace rb {

struct SegmentPlan {
  static constexpr int64_t kSegmentFrames = 65536;
  static constexpr int64_t kMarginFrames = 2048;

  // The plan for `inFrames` frames at `fromRate`, converted to `toRate`.
  SegmentPlan(int64_t inFrames, int fromRate, int toRate);

  bool resampled() const { return p != q; }
  // Rates with an awkward ratio have no aligned frames close enough together: the whole input
  // is then one segment (and cannot be streamed).
  bool oneSegment() const { return segments == 1 && inFrames > segment; }
  int64_t inFrom(int64_t n) const { return n * segment; }
  int64_t inTo(int64_t n) const { return n + 1 == segments ? inFrames : (n + 1) * segment; }
  int64_t outFrom(int64_t n) const { return inFrom(n) * p / q; }
  int64_t outTo(int64_t n) const { return n + 1 == segments ? outFrames : inTo(n) * p / q; }
  // Input frames a segment is converted from, margins included.
  int64_t readFrom(int64_t n) const;
  int64_t readTo(int64_t n) const;
  // The segment holding output frame `frame` (the last one for frames past the end).
  int64_t segmentAt(int64_t frame) const;
  // The most output frames one segment holds.
  int64_t largestOutSegment() const;

  int64_t inFrames = 0;
  int64_t outFrames = 0;
  int64_t p = 1, q = 1;  // output frames / input frames = p / q
  int64_t segment = kSegmentFrames;
  int64_t margin = 0;
  int64_t segments = 1;
};

// Converts segment `n` of `plan` from interleaved stereo input frames [readFrom(n), readTo(n))
// at `in` into `out` (outTo(n) - outFrom(n) frames). `state` is a stereo converter of the
// whole decode's type; `scratch` grows as needed. False when the converter fails.
bool convertSegment(SRC_STATE_tag* state, const SegmentPlan& plan, int64_t n, const float* in, float* out,
                    std::vector<float>& scratch);

// The converter type of the one-off conversion to 48 kHz (libsamplerate's fastest sinc).
int loadConverterType();

}  // namespace rb
