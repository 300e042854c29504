// Small signal helpers shared by the audio tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"

namespace rb::test {

// Interleaved sine, the same on every channel.
inline std::vector<float> sine(double hz, double seconds, int rate, int channels, float amplitude = 0.5f) {
  // Rounding keeps a product that lands just under a whole number from losing a frame; 0.1 s at
  // 48000 gives 4800.
  const auto frames = static_cast<int64_t>(std::llround(seconds * rate));
  std::vector<float> pcm(static_cast<std::size_t>(frames * channels));
  for (int64_t f = 0; f < frames; ++f) {
    // The phase comes from the frame index in double, not from a running sum, so rounding error
    // does not pile up over a long clip.
    const float v =
        amplitude * static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * hz * static_cast<double>(f) / rate));
    for (int c = 0; c < channels; ++c) pcm[static_cast<std::size_t>(f * channels + c)] = v;
  }
  return pcm;
}

inline AudioClipPtr toneClip(double hz, double seconds, float amplitude = 0.5f) {
  auto pcm = sine(hz, seconds, AudioClip::kSampleRate, 2, amplitude);
  // The clip is sized in frames, not floats: one second is 96000 floats, hence 48000 frames.
  return *AudioClip::fromSamples("tone", pcm.data(), static_cast<int64_t>(pcm.size() / 2), 2, AudioClip::kSampleRate);
}

// Every frame holds its own index (scaled into range), left and right apart, so any output
// frame tells exactly which clip frame it came from.
inline AudioClipPtr indexClip(int64_t frames) {
  std::vector<float> pcm(static_cast<std::size_t>(frames * 2));
  for (int64_t f = 0; f < frames; ++f) {
    // At this scale 144000 frames reach only about 0.144; past a million frames the values would
    // leave ±1. Frame 0 is zero on both sides, the same as silence.
    pcm[static_cast<std::size_t>(f * 2)] = static_cast<float>(f) * 1e-6f;
    pcm[static_cast<std::size_t>(f * 2 + 1)] = -static_cast<float>(f) * 1e-6f;
  }
  return *AudioClip::fromSamples("index", pcm.data(), frames, 2, AudioClip::kSampleRate);
}

inline AudioClipPtr constantClip(std::string name, float value, int64_t frames) {
  std::vector<float> pcm(static_cast<std::size_t>(frames * 2), value);
  return *AudioClip::fromSamples(std::move(name), pcm.data(), frames, 2, AudioClip::kSampleRate);
}

// Ties go to the lowest bin, and an empty spectrum gives 0, which is then no valid index.
inline int peakBin(const std::vector<float>& spectrum) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(spectrum.size()); ++i)
    if (spectrum[static_cast<std::size_t>(i)] > spectrum[static_cast<std::size_t>(best)]) best = i;
  return best;
}

inline double rms(const float* data, std::size_t n) {
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(data[i]) * data[i];
  // Interleaved channels are pooled, as n counts floats; the check avoids 0/0.
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

}  // namespace rb::test
