// Loudness through libebur128; the limiter is ours.
#include "Mastering.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <deque>

namespace rb::songgen {

// Copies the separate channels into interleaved blocks of up to 16384 frames, the layout
// libebur128 takes. Silence is a failure rather than a figure: its gated loudness is minus
// infinity, which would turn the gain computed in master into infinity.
Result<LoudnessFigures> Mastering::measure(const Stereo& audio) {
  ebur128_state* st = ebur128_init(2, kSampleRate, EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK);
  if (!st) return Result<LoudnessFigures>::failure("cannot start a loudness meter");
  std::vector<float> chunk;
  const size_t block = 1 << 14;
  for (size_t i = 0; i < audio.frames(); i += block) {
    const size_t n = std::min(block, audio.frames() - i);
    chunk.resize(n * 2);
    for (size_t j = 0; j < n; ++j) {
      chunk[2 * j] = audio.l[i + j];
      chunk[2 * j + 1] = audio.r[i + j];
    }
    ebur128_add_frames_float(st, chunk.data(), n);
  }
  LoudnessFigures f;
  double p0 = 0, p1 = 0;
  const bool ok = ebur128_loudness_global(st, &f.lufs) == EBUR128_SUCCESS &&
                  ebur128_sample_peak(st, 0, &p0) == EBUR128_SUCCESS &&
                  ebur128_sample_peak(st, 1, &p1) == EBUR128_SUCCESS;
  ebur128_destroy(&st);
  if (!ok || !std::isfinite(f.lufs))
    return Result<LoudnessFigures>::failure("loudness could not be measured (silence?)");
  f.peak = std::max(p0, p1);
  return f;
}

// Works out the gain each sample needs, spreads each dip back over a 3 ms look-ahead, smooths the
// gain curve in both directions and applies one gain to both channels, so the stereo balance
// holds. With a ceiling of 0.8, a peak of 1.6 needs gain 0.5.
void Mastering::limit(Stereo& audio, float ceiling) {
  const size_t n = audio.frames();
  const size_t look = size_t(0.003 * kSampleRate);
  std::vector<float> need(n);
  for (size_t i = 0; i < n; ++i) {
    const float p = std::max(std::fabs(audio.l[i]), std::fabs(audio.r[i]));
    need[i] = p > ceiling ? ceiling / p : 1.f;
  }
  // Minimum over the look-ahead window (monotonic queue).
  std::vector<float> target(n);
  std::deque<size_t> q;
  // Walking backwards, the queue holds indices whose needs rise from front to back, so the front
  // is the lowest need in i to i + look.
  for (size_t i = n; i-- > 0;) {
    while (!q.empty() && need[q.back()] >= need[i]) q.pop_back();
    q.push_back(i);
    while (q.front() > i + look) q.pop_front();
    target[i] = need[q.front()];
  }
  // Forward: recover slowly. Backward: start each dip smoothly before it is needed. Each pass
  // only lowers the gain, so it never rises above what a sample needs.
  const float release = float(1.0 - std::exp(-1.0 / (0.08 * kSampleRate)));
  const float attack = float(std::exp(-1.0 / (look / 3.0)));
  std::vector<float> g(n);
  float cur = 1.f;
  for (size_t i = 0; i < n; ++i) {
    cur = std::min(target[i], cur + (1.f - cur) * release);
    g[i] = cur;
  }
  float back = 1.f;
  for (size_t i = n; i-- > 0;) {
    back = std::min(g[i], back * attack + g[i] * (1.f - attack));
    g[i] = back;
  }
  for (size_t i = 0; i < n; ++i) {
    // The gain already brings the sample to the ceiling or below; the clamp catches float
    // rounding.
    audio.l[i] = std::clamp(audio.l[i] * g[i], -ceiling, ceiling);
    audio.r[i] = std::clamp(audio.r[i] * g[i], -ceiling, ceiling);
  }
}

// Each pass starts again from the raw copy, so limiting never stacks up. A mix at -20 LUFS first
// gets +6 dB; if limiting leaves it at -14.5, the next pass uses +6.5 dB. After six passes the
// last result stands, even outside the tolerance.
Result<LoudnessFigures> Mastering::master(Stereo& audio, double ceilingDb) {
  const Stereo raw = audio;
  auto first = measure(raw);
  if (!first) return first;
  double gainDb = kTargetLufs - first->lufs;
  const float ceiling = float(std::pow(10.0, ceilingDb / 20.0));
  Result<LoudnessFigures> result = first;
  for (int pass = 0; pass < 6; ++pass) {
    const float g = float(std::pow(10.0, gainDb / 20.0));
    for (size_t i = 0; i < audio.frames(); ++i) {
      audio.l[i] = raw.l[i] * g;
      audio.r[i] = raw.r[i] * g;
    }
    limit(audio, ceiling);
    result = measure(audio);
    if (!result) return result;
    const double error = kTargetLufs - result->lufs;
    if (std::fabs(error) < 0.1) break;
    gainDb += error;
  }
  return result;
}

}  // namespace rb::songgen
