// Analysis runs on a copy of the song brought down to 20-30 kHz by averaging neighbouring
// samples: onsets and beats need no more, and aubio then does half the work or less.
#include "library/SongAnalysis.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <numeric>

namespace rb::library {
namespace {

constexpr uint_t kWindow = 1024;
constexpr uint_t kOnsetHop = 128;
constexpr uint_t kTempoHop = 256;
constexpr double kEnvelopeStep = 0.01;  // seconds a frame of the level envelope

struct Fvec {
  explicit Fvec(uint_t n) : v(new_fvec(n)) {}
  ~Fvec() { del_fvec(v); }
  Fvec(const Fvec&) = delete;
  Fvec& operator=(const Fvec&) = delete;
  fvec_t* v;
};

double toDb(double amplitude) { return 20.0 * std::log10(std::max(amplitude, 1e-9)); }

// RMS of each kEnvelopeStep frame. Frame k starts at the sample nearest k × kEnvelopeStep, so
// that envAt() finds the same moment at any rate (a whole number of samples a frame would drift:
// 221 at 22.05 kHz is 10.02 ms, 46 ms late after 20 s).
std::vector<float> envelopeOf(const std::vector<float>& x, double rate) {
  const double perFrame = rate * kEnvelopeStep;
  std::vector<float> env(size_t(double(x.size()) / perFrame));
  for (size_t k = 0; k < env.size(); ++k) {
    const size_t from = size_t(std::llround(double(k) * perFrame));
    const size_t to = std::min(x.size(), std::max(from + 1, size_t(std::llround(double(k + 1) * perFrame))));
    double s = 0;
    for (size_t i = from; i < to; ++i) s += double(x[i]) * x[i];
    env[k] = float(std::sqrt(s / double(to - from)));
  }
  return env;
}

float envAt(const std::vector<float>& env, double t) {
  const long k = long(t / kEnvelopeStep);
  return k >= 0 && size_t(k) < env.size() ? env[size_t(k)] : 0.f;
}

// How much louder the song gets at t: the peak level just after it less the mean just before.
float riseAt(const std::vector<float>& env, double t) {
  float after = 0, before = 0;
  for (int i = 0; i < 5; ++i) after = std::max(after, envAt(env, t + i * kEnvelopeStep));
  for (int i = 2; i < 7; ++i) before += envAt(env, t - i * kEnvelopeStep) / 5.f;
  return std::max(0.f, after - before);
}

struct Lock {
  double strength = 0;  // 0..1: how well the onsets keep to a grid of this period
  double phase = 0;     // seconds: where its beat 0 falls, in [0, period)
};

// Phase locking of the weighted onsets to a period: the length of their mean unit vector.
Lock lockTo(const std::vector<Onset>& onsets, double period) {
  std::complex<double> sum = 0;
  double weight = 0;
  for (const Onset& o : onsets) {
    const double w = double(o.strength) * o.strength;
    sum += w * std::polar(1.0, 2 * std::numbers::pi * o.t / period);
    weight += w;
  }
  if (weight <= 0) return {};
  double phase = std::arg(sum) / (2 * std::numbers::pi) * period;
  if (phase < 0) phase += period;
  return {std::abs(sum) / weight, phase};
}

// The period within ±span of `around` that the onsets lock to best, scanned finely.
double bestPeriod(const std::vector<Onset>& onsets, double around, double span) {
  double best = around, bestLock = -1;
  const int steps = int(std::ceil(span / 0.0002));
  for (int i = -steps; i <= steps; ++i) {
    const double p = around * (1 + i * 0.0002);
    const double l = lockTo(onsets, p).strength;
    if (l > bestLock) bestLock = l, best = p;
  }
  const double coarse = best;
  for (int i = -20; i <= 20; ++i) {
    const double p = coarse * (1 + i * 0.00001);
    const double l = lockTo(onsets, p).strength;
    if (l > bestLock) bestLock = l, best = p;
  }
  return best;
}

// The phase at which most onset weight falls closest to the grid: the mode, not the mean, so
// that onsets off the beat (swing, fills, a late bass) do not pull the grid off its beats.
double modePhase(const std::vector<Onset>& onsets, double period) {
  constexpr double kSigma = 0.012;
  auto score = [&](double phase) {
    double s = 0;
    for (const Onset& o : onsets) {
      double d = std::fmod(o.t - phase, period);
      if (d < 0) d += period;
      d = std::min(d, period - d);
      if (d < 4 * kSigma) s += double(o.strength) * o.strength * std::exp(-d * d / (2 * kSigma * kSigma));
    }
    return s;
  };
  double best = 0, bestScore = -1;
  for (double p = 0; p < period; p += 0.002) {
    const double sc = score(p);
    if (sc > bestScore) bestScore = sc, best = p;
  }
  const double coarse = best;
  for (double p = coarse - 0.002; p <= coarse + 0.002; p += 0.0002) {
    const double sc = score(p);
    if (sc > bestScore) bestScore = sc, best = p;
  }
  return std::fmod(best + period, period);
}

// Onset weight on the even and on the odd beats of a grid, and halfway between its beats.
void evenOddAndHalf(const std::vector<Onset>& onsets, double period, double phase, double& even, double& odd,
                    double& half) {
  even = odd = half = 0;
  for (const Onset& o : onsets) {
    const double b = (o.t - phase) / period;
    const double k = std::round(b);
    const double w = double(o.strength) * o.strength;
    if (std::fabs(b - k) <= 0.08)
      (std::fmod(std::fabs(k), 2.0) < 0.5 ? even : odd) += w;
    else if (std::fabs(std::fabs(b - k) - 0.5) <= 0.08)
      half += w;
  }
}

}  // namespace

Result<SongAnalysis> SongAnalyser::analyse(const std::vector<float>& mono, int sampleRate,
                                           const std::function<void(float)>& progress) {
  using R = Result<SongAnalysis>;
  auto report = [&](float f) {
    if (progress) progress(f);
  };
  const int factor = sampleRate >= 64000 ? 4 : sampleRate >= 32000 ? 2 : 1;
  const double rate = double(sampleRate) / factor;
  std::vector<float> x(mono.size() / size_t(factor));
  for (size_t i = 0; i < x.size(); ++i) {
    float s = 0;
    for (int j = 0; j < factor; ++j) s += mono[i * size_t(factor) + size_t(j)];
    x[i] = s / float(factor);
  }

  SongAnalysis a;
  a.seconds = double(mono.size()) / sampleRate;
  double peak = 0, energy = 0;
  for (float s : mono) {
    peak = std::max(peak, double(std::fabs(s)));
    energy += double(s) * s;
  }
  a.peakDb = toDb(peak);
  a.rmsDb = toDb(std::sqrt(energy / std::max<size_t>(mono.size(), 1)));
  if (a.peakDb < -70 || a.rmsDb < -60) return R::failure("the song is silent");

  // Two bands: the song as it is, where kicks and bass weigh most, and its first difference,
  // which lifts snares, hats and plucked notes out from under them. Onsets are found in each;
  // an onset's strength is its rise in the band where it stands out most.
  std::vector<float> high(x.size());
  for (size_t i = 1; i < x.size(); ++i) high[i] = x[i] - x[i - 1];
  const std::vector<float> env = envelopeOf(x, rate), envHigh = envelopeOf(high, rate);
  std::vector<double> found;
  for (int band = 0; band < 2; ++band) {
    const std::vector<float>& signal = band == 0 ? x : high;
    std::unique_ptr<aubio_onset_t, void (*)(aubio_onset_t*)> onset(
        new_aubio_onset("energy", kWindow, kOnsetHop, uint_t(std::lround(rate))), del_aubio_onset);
    if (!onset) return R::failure("the onset detector cannot start");
    aubio_onset_set_minioi_ms(onset.get(), 30);
    aubio_onset_set_silence(onset.get(), -70);
    Fvec in(kOnsetHop), out(1);
    for (size_t i = 0; i + kOnsetHop <= signal.size(); i += kOnsetHop) {
      std::copy(signal.begin() + long(i), signal.begin() + long(i + kOnsetHop), in.v->data);
      aubio_onset_do(onset.get(), in.v, out.v);
      if (out.v->data[0] != 0) found.push_back(aubio_onset_get_last_s(onset.get()) - kOnsetDelaySeconds);
      if ((i / kOnsetHop) % 4096 == 0) report(0.25f * float(band) + 0.25f * float(i) / float(signal.size()));
    }
  }
  std::sort(found.begin(), found.end());
  for (double t : found) {
    if (!a.onsets.empty() && t - a.onsets.back().t < 0.025) continue;  // the same onset, seen in both bands
    a.onsets.push_back({t, 0.f});
  }
  // Strengths per band, each scaled so that the band's strong onsets come near 1.
  auto topOf = [](std::vector<float> v) {
    if (v.empty()) return 1e-6f;
    std::nth_element(v.begin(), v.begin() + long(v.size() * 9 / 10), v.end());
    return std::max(v[v.size() * 9 / 10], 1e-6f);
  };
  std::vector<float> low, hi;
  for (const Onset& o : a.onsets) low.push_back(riseAt(env, o.t)), hi.push_back(riseAt(envHigh, o.t));
  const float topLow = topOf(low), topHigh = topOf(hi);
  for (size_t i = 0; i < a.onsets.size(); ++i)
    a.onsets[i].strength = std::min(1.f, std::max(low[i] / topLow, hi[i] / topHigh));

  // Beats.
  std::vector<double> beats;
  double trackerBpm = 0;
  {
    std::unique_ptr<aubio_tempo_t, void (*)(aubio_tempo_t*)> tempo(
        new_aubio_tempo("default", kWindow, kTempoHop, uint_t(std::lround(rate))), del_aubio_tempo);
    if (!tempo) return R::failure("the beat tracker cannot start");
    Fvec in(kTempoHop), out(2);
    for (size_t i = 0; i + kTempoHop <= x.size(); i += kTempoHop) {
      std::copy(x.begin() + long(i), x.begin() + long(i + kTempoHop), in.v->data);
      aubio_tempo_do(tempo.get(), in.v, out.v);
      if (out.v->data[0] != 0) beats.push_back(aubio_tempo_get_last_s(tempo.get()));
      if ((i / kTempoHop) % 4096 == 0) report(0.5f + 0.4f * float(i) / float(x.size()));
    }
    trackerBpm = aubio_tempo_get_bpm(tempo.get());
  }
  if (beats.size() < 16 || !(trackerBpm > 20 && trackerBpm < 400) || a.onsets.size() < 16) {
    return R::failure("no steady beat was found in the song");
  }

  // The grid. The tracker's tempo is folded into 140-280 BPM and fitted to the onsets, which
  // lock to it whether the song's beat is that or half of it (the eighths of a slow song fall on
  // it too). It is the beat when its even and odd beats weigh nearly alike (the more alike the
  // faster it is), or when much falls halfway between its beats: at half the tempo those would
  // be strong sixteenths, which songs seldom have. Otherwise every other beat is, the heavier.
  double fast = 60.0 / trackerBpm;
  while (60.0 / fast >= 280) fast *= 2;
  while (60.0 / fast < 140) fast /= 2;
  std::vector<Onset> strong;
  for (const Onset& o : a.onsets)
    if (o.strength >= 0.2f) strong.push_back(o);
  fast = bestPeriod(strong, fast, 0.04);
  const double fastPhase = modePhase(strong, fast);
  double even = 0, odd = 0, half = 0;
  evenOddAndHalf(strong, fast, fastPhase, even, odd, half);
  a.betweenShare = std::max(even, odd) > 0 ? std::min(even, odd) / std::max(even, odd) : 0;
  a.halfShare = even + odd > 0 ? half / (even + odd) : 0;
  const double fastBpm = 60.0 / fast;
  const bool fastIsTheBeat = fastBpm <= kMaxBpm && (a.halfShare >= kSyncopatedShare ||
                                                    a.betweenShare >= kDoubleTempoShare + (fastBpm - 150) / 200);
  if (fastIsTheBeat) {
    a.grid.period = fast;
    a.grid.firstBeat = fastPhase;
  } else {
    a.grid.period = 2 * fast;
    a.grid.firstBeat = fastPhase + (odd > even ? fast : 0);
  }
  a.grid.firstBeat -= std::ceil(a.grid.firstBeat / a.grid.period) * a.grid.period;  // beat 0 at or before 0 s
  a.lockStrength = lockTo(strong, fast).strength;
  a.trackerBpm = trackerBpm;

  int onGrid = 0;
  for (double b : beats) {
    double f = std::fmod(a.grid.beatOf(b) * 2, 1.0);
    if (f < 0) f += 1;
    if (f < 0.24 || f > 0.76) ++onGrid;
  }
  a.steadiness = double(onGrid) / double(beats.size());
  if (a.steadiness < kMinSteadiness || a.lockStrength < kMinLock) {
    return R::failure("no steady beat was found in the song (its onsets keep to no tempo)");
  }

  // Loudness and brightness per beat.
  const int beatsInSong = int(std::floor(a.grid.beatOf(a.seconds))) + 1;
  for (int b = 0; b < beatsInSong; ++b) {
    const size_t from = size_t(std::max(0.0, a.grid.timeOf(b)) * rate);
    const size_t to = std::min(x.size(), size_t(std::max(0.0, a.grid.timeOf(b + 1)) * rate));
    double e = 0, d = 0;
    for (size_t i = from + 1; i < to; ++i) {
      e += double(x[i]) * x[i];
      const double diff = double(x[i]) - x[i - 1];
      d += diff * diff;
    }
    const double n = std::max<double>(1, double(to) - double(from));
    a.beatLoudness.push_back(float(toDb(std::sqrt(e / n))));
    a.beatBrightness.push_back(e > 0 ? float(std::min(1.0, d / (4 * e))) : 0.f);
  }
  report(0.95f);

  // Held notes: a strong onset after which the sound stays up and nothing strong starts for a
  // while.
  for (size_t i = 0; i < a.onsets.size(); ++i) {
    const Onset& o = a.onsets[i];
    if (o.strength < 0.5f) continue;
    double next = a.seconds;
    for (size_t j = i + 1; j < a.onsets.size(); ++j) {
      if (a.onsets[j].strength >= 0.6f * o.strength) {
        next = a.onsets[j].t;
        break;
      }
    }
    const float level = envAt(env, o.t + 0.06);
    const float floor = level * 0.25f;  // 12 dB down
    double end = o.t + 0.06;
    while (end + kEnvelopeStep < next - 0.1 && envAt(env, end + kEnvelopeStep) >= floor) end += kEnvelopeStep;
    if (end - o.t >= std::max(0.8, 1.5 * a.grid.period)) a.held.push_back({o.t, end});
  }
  report(1.f);
  return a;
}

}  // namespace rb::library
