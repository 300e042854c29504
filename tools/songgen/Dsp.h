// Small signal-processing parts the voices are built from: band-limited oscillators, a state-
// variable filter, envelopes, and the stereo buffer every stage writes into.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace rb::songgen {

constexpr int kSampleRate = 48000;
constexpr double kPi = 3.14159265358979323846;

struct Stereo {
  std::vector<float> l, r;
  explicit Stereo(size_t frames = 0) : l(frames, 0.f), r(frames, 0.f) {}
  size_t frames() const { return l.size(); }
  void resize(size_t n) {
    l.assign(n, 0.f);
    r.assign(n, 0.f);
  }
};

inline double midiHz(double pitch) { return 440.0 * std::pow(2.0, (pitch - 69.0) / 12.0); }

// Correction that removes most aliasing from a waveform's jump at phase 0.
inline double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

struct Saw {
  double phase = 0, inc = 0;
  void setHz(double hz) { inc = hz / kSampleRate; }
  float next() {
    double v = 2.0 * phase - 1.0 - polyBlep(phase, inc);
    phase += inc;
    if (phase >= 1.0) phase -= 1.0;
    return float(v);
  }
};

struct Pulse {
  double phase = 0, inc = 0, width = 0.5;
  void setHz(double hz) { inc = hz / kSampleRate; }
  float next() {
    double v = phase < width ? 1.0 : -1.0;
    v += polyBlep(phase, inc);
    double t2 = phase - width;
    if (t2 < 0) t2 += 1.0;
    v -= polyBlep(t2, inc);
    phase += inc;
    if (phase >= 1.0) phase -= 1.0;
    return float(v);
  }
};

// Sine by rotation: two multiplies a sample, renormalised now and then against drift.
struct Phasor {
  double re = 1, im = 0, cr = 1, ci = 0;
  int count = 0;
  void setHz(double hz) {
    const double w = 2.0 * kPi * hz / kSampleRate;
    cr = std::cos(w);
    ci = std::sin(w);
  }
  float next() {
    const float out = float(im);
    const double nr = re * cr - im * ci;
    im = re * ci + im * cr;
    re = nr;
    if (++count == 1024) {
      count = 0;
      const double m = 1.0 / std::sqrt(re * re + im * im);
      re *= m;
      im *= m;
    }
    return out;
  }
};

// Zero-delay-feedback state-variable filter; cutoff can move every sample.
struct Svf {
  double ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1;
  void set(double cutoffHz, double q) {
    cutoffHz = std::fmin(std::fmax(cutoffHz, 10.0), kSampleRate * 0.45);
    const double g = std::tan(kPi * cutoffHz / kSampleRate);
    k = 1.0 / q;
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  struct Out {
    float low, band, high;
  };
  Out process(float x) {
    const double v3 = x - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    return {float(v2), float(v1), float(x - k * v1 - v2)};
  }
  float low(float x) { return process(x).low; }
  float band(float x) { return process(x).band; }
  float high(float x) { return process(x).high; }
};

// Exponential fall by a constant factor per sample: e^(-t/tau) without calling exp each time.
struct Decay {
  double value = 1, factor = 1;
  explicit Decay(double tau, double start = 1.0) : value(start), factor(std::exp(-1.0 / (tau * kSampleRate))) {}
  double next() {
    const double v = value;
    value *= factor;
    return v;
  }
};

// Attack-decay-sustain envelope with an exponential release after the note's end (in seconds).
struct Adsr {
  double attack = 0.005, decay = 0.2, sustain = 0.7, release = 0.1;
  // How long after the note's end the tail stays audible.
  double tail() const { return release * 7.0; }
};

// Steps an Adsr one sample at a time for a note of a given length.
class Envelope {
 public:
  Envelope(const Adsr& a, double noteLength)
      : a_(a),
        attackSamples_(std::max(1.0, a.attack * kSampleRate)),
        endSample_(noteLength * kSampleRate),
        decay_(a.decay, 1.0 - a.sustain),
        release_(a.release) {}
  double next() {
    double v;
    if (n_ >= endSample_) {
      if (!released_) {
        released_ = true;
        level_ = last_;
      }
      v = level_ * release_.next();
    } else if (n_ < attackSamples_) {
      v = n_ / attackSamples_;
    } else {
      v = a_.sustain + decay_.next();
    }
    ++n_;
    last_ = v;
    return v;
  }

 private:
  Adsr a_;
  double attackSamples_, endSample_;
  Decay decay_, release_;
  double n_ = 0, level_ = 0, last_ = 0;
  bool released_ = false;
};

}  // namespace rb::songgen
