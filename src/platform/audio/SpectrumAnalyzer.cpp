// kissfft real-FFT wrapper with a cached plan and window table.
#include "platform/audio/SpectrumAnalyzer.h"

#include <kiss_fftr.h>

#include <cmath>

#include "platform/core/Math.h"

namespace rb {

// Everything that depends on the transform length and the window, so a change of either replaces
// the whole object. `size` counts input samples, twice the number of bins, and `cfg` is owned
// here.
struct SpectrumAnalyzer::Plan {
  int size = 0;
  FftWindow window = FftWindow::Rectangular;
  kiss_fftr_cfg cfg = nullptr;
  std::vector<float> weights;
  float weightSum = 0;
  std::vector<float> input;
  std::vector<kiss_fft_cpx> output;

  ~Plan() {
    if (cfg) kiss_fftr_free(cfg);
  }
};

SpectrumAnalyzer::SpectrumAnalyzer() = default;
SpectrumAnalyzer::~SpectrumAnalyzer() = default;
SpectrumAnalyzer::SpectrumAnalyzer(SpectrumAnalyzer&&) noexcept = default;
SpectrumAnalyzer& SpectrumAnalyzer::operator=(SpectrumAnalyzer&&) noexcept = default;

bool SpectrumAnalyzer::validBinCount(int bins) {
  // A power of two has one bit set, so clearing its lowest bit leaves 0; 96 & 95 leaves 64 and is
  // refused.
  return bins >= kMinBins && bins <= kMaxBins && (bins & (bins - 1)) == 0;
}

bool SpectrumAnalyzer::analyze(const float* samples, int bins, FftWindow window, float* out) {
  if (!validBinCount(bins) || !samples || !out) return false;
  const int n = bins * 2;
  if (!plan_ || plan_->size != n || plan_->window != window) {
    auto plan = std::make_unique<Plan>();
    // The new plan is filled aside and moved in last, so a failed allocation leaves the previous
    // plan usable and `out` untouched.
    plan->cfg = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    if (!plan->cfg) return false;
    plan->size = n;
    plan->window = window;
    plan->weights.resize(static_cast<std::size_t>(n));
    plan->weightSum = 0;
    for (int i = 0; i < n; ++i) {
      const float w = window == FftWindow::Hamming
                          ? 0.54f - 0.46f * std::cos(2.f * kPi * static_cast<float>(i) / static_cast<float>(n - 1))
                          : 1.f;
      plan->weights[static_cast<std::size_t>(i)] = w;
      plan->weightSum += w;
    }
    plan->input.resize(static_cast<std::size_t>(n));
    // The real FFT writes bins + 1 values; the last one, Nyquist, needs its room here but is not
    // copied out.
    plan->output.resize(static_cast<std::size_t>(bins + 1));
    plan_ = std::move(plan);
  }
  Plan& p = *plan_;
  for (int i = 0; i < n; ++i)
    p.input[static_cast<std::size_t>(i)] = samples[i] * p.weights[static_cast<std::size_t>(i)];
  kiss_fftr(p.cfg, p.input.data(), p.output.data());
  // With 64 bins and no window the sum is 128: a sine of amplitude 1 centred on a bin gives |X| =
  // 64 and reads 0.5.
  const float scale = 1.f / p.weightSum;
  for (int k = 0; k < bins; ++k) {
    const kiss_fft_cpx c = p.output[static_cast<std::size_t>(k)];
    out[k] = std::sqrt(c.r * c.r + c.i * c.i) * scale;
  }
  return true;
}

}  // namespace rb
