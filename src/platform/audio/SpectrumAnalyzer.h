// Magnitude spectrum of a block of samples through kissfft's real FFT, for the spectrum
// read-out of a source. `bins` magnitudes cover 0 Hz up to (not including) Nyquist in equal
// steps of sampleRate / (2 × bins), computed from the newest 2 × bins samples. Magnitudes are
// |X[k]| divided by the sum of the window, so a sine of amplitude A reads about A / 2 at its
// bin whatever the window. Keeps its FFT plan between calls; one analyser per thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioSettings.h"

namespace rb {

class SpectrumAnalyzer {
 public:
  static constexpr int kMinBins = 64;
  static constexpr int kMaxBins = 8192;

  SpectrumAnalyzer();
  ~SpectrumAnalyzer();
  SpectrumAnalyzer(SpectrumAnalyzer&&) noexcept;
  SpectrumAnalyzer& operator=(SpectrumAnalyzer&&) noexcept;

  // A power of two from kMinBins to kMaxBins.
  static bool validBinCount(int bins);
  // `samples` holds 2 × bins samples, oldest first; writes `bins` magnitudes to `out`.
  // Returns false (and leaves `out` alone) for an invalid bin count.
  bool analyze(const float* samples, int bins, FftWindow window, float* out);

 private:
  struct Plan;
  std::unique_ptr<Plan> plan_;
};

}  // namespace rb
