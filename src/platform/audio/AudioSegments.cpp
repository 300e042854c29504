/*
 * Turns a clip length and two rates into a grid of segments, then converts one of them at a time.
 * The constructor fixes the grid; readFrom() and readTo() tell a caller which input to hand to
 * convertSegment(), which drops the margin's output again. Only the converter state and scratch
 * passed in outlive a call, and both are reset first, so segments can be converted in any order.
 */
#include "platform/audio/AudioSegments.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace rb {
namespace {
int64_t roundUpTo(int64_t v, int64_t step) { return (v + step - 1) / step * step; }
}  // namespace

int loadConverterType() { return SRC_SINC_FASTEST; }

SegmentPlan::SegmentPlan(int64_t frames, int fromRate, int toRate) : inFrames(frames), outFrames(frames) {
  const int64_t g = std::gcd<int64_t>(fromRate, toRate);
  p = toRate / g;
  q = fromRate / g;
  if (!resampled()) {
    segments = std::max<int64_t>(1, (inFrames + segment - 1) / segment);
    return;
  }
  // The converter may stop a few frames short of the exact length: those stay silent, so the
  // clip's length is always the rounded true duration.
  outFrames = std::max<int64_t>(
      1, std::llround(static_cast<double>(inFrames) * static_cast<double>(p) / static_cast<double>(q)));
  // 44100 to 48000 gives p = 160 and q = 147, so a segment is 446 × 147 = 65562 input frames and
  // exactly 71360 output frames.
  segment = q <= kSegmentFrames / 4 ? roundUpTo(kSegmentFrames, q) : std::max<int64_t>(1, inFrames);
  segments = std::max<int64_t>(1, (inFrames + segment - 1) / segment);
  margin = segments == 1 ? 0 : roundUpTo(kMarginFrames, q);
}

int64_t SegmentPlan::readFrom(int64_t n) const { return std::max<int64_t>(0, inFrom(n) - margin); }
int64_t SegmentPlan::readTo(int64_t n) const { return std::min(inFrames, inTo(n) + margin); }

int64_t SegmentPlan::segmentAt(int64_t frame) const {
  const int64_t outSegment = segment * p / q;
  if (frame <= 0 || outSegment <= 0) return 0;
  return std::min(segments - 1, frame / outSegment);
}

int64_t SegmentPlan::largestOutSegment() const {
  // Only the last segment can differ in length, so comparing it with the first is enough.
  int64_t most = outTo(segments - 1) - outFrom(segments - 1);
  if (segments > 1) most = std::max(most, outTo(0) - outFrom(0));
  return most;
}

bool convertSegment(SRC_STATE_tag* state, const SegmentPlan& plan, int64_t n, const float* in, float* out,
                    std::vector<float>& scratch) {
  const int64_t start = plan.readFrom(n);
  const int64_t inFrames = plan.readTo(n) - start;
  const int64_t outFrom = plan.outFrom(n);
  // Output made from the leading margin. At 44100 Hz segment 1 reads from 65562 - 2058 = 63504, so
  // 71360 - 69120 = 2240 frames are skipped.
  const int64_t skip = outFrom - start * plan.p / plan.q;
  const int64_t want = skip + (plan.outTo(n) - outFrom);
  scratch.assign(static_cast<std::size_t>(want) * 2, 0.f);
  src_reset(state);
  int64_t used = 0, made = 0;
  while (made < want) {
    SRC_DATA d{};
    d.data_in = in + used * 2;
    d.input_frames = static_cast<long>(inFrames - used);
    d.data_out = scratch.data() + made * 2;
    d.output_frames = static_cast<long>(want - made);
    d.end_of_input = 1;
    d.src_ratio = static_cast<double>(plan.p) / static_cast<double>(plan.q);
    if (src_process(state, &d) != 0) return false;
    used += d.input_frames_used;
    made += d.output_frames_gen;
    // No more output will come; the rest of scratch stays zero.
    if (d.output_frames_gen == 0) break;
  }
  std::copy(scratch.begin() + skip * 2, scratch.begin() + want * 2, out);
  return true;
}

}  // namespace rb
