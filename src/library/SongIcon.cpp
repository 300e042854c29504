/*
 * Makes a square RGBA picture for a song, either by resampling its cover or by drawing its
 * spectrum, and packs such a picture as PNG. The drawn picture takes its bar lengths from
 * averageSpectrum and its colours from the analysis, then colours each pixel by its angle and
 * distance from the centre. Both ways give the same row layout, which the PNG writer expects.
 * Nothing is shared between calls.
 */
#include "library/SongIcon.h"

#include <kiss_fftr.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace rb::library {
namespace {

constexpr int kMaxCoverSide = 8192;
constexpr int kBands = 48;

struct Rgb {
  double r, g, b;
};

Rgb hsv(double h, double s, double v) {
  h = std::fmod(h, 1.0) * 6;
  const int i = int(h);
  const double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

// `t` is not clamped: 0 gives `a`, 1 gives `b`, and values outside that range extrapolate.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// The song's average magnitude spectrum in kBands log-spaced bands from 40 Hz to 16 kHz, each 0..1.
std::vector<double> averageSpectrum(const std::vector<float>& mono, int sampleRate) {
  constexpr int kN = 2048;
  std::vector<double> bands(kBands, 0.0);
  kiss_fftr_cfg cfg = kiss_fftr_alloc(kN, 0, nullptr, nullptr);
  // Without the FFT state the bands stay 0, and the picture is drawn with bars of no length.
  if (!cfg) return bands;
  std::vector<float> frame(kN);
  std::vector<kiss_fft_cpx> out(kN / 2 + 1);
  // The stride is never shorter than a frame, so frames do not overlap; at 44100 Hz it is 22050
  // samples.
  const size_t stride = std::max<size_t>(kN, size_t(sampleRate) / 2);  // two frames a second
  int frames = 0;
  // A tail shorter than one frame is left out, and a song shorter than that gives no frames at
  // all, hence the max(frames, 1) below.
  for (size_t at = 0; at + kN <= mono.size(); at += stride, ++frames) {
    for (int i = 0; i < kN; ++i)
      frame[size_t(i)] = mono[at + size_t(i)] * float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kN));
    kiss_fftr(cfg, frame.data(), out.data());
    for (int b = 0; b < kBands; ++b) {
      const double lo = 40 * std::pow(400.0, double(b) / kBands), hi = 40 * std::pow(400.0, double(b + 1) / kBands);
      // Low bands are narrower than a bin, so each is widened to at least one. At 44100 Hz band 1
      // spans about 45 to 51 Hz, both edges truncate to bin 2, and `to` is raised to 3. Bin 0, the
      // constant offset, is left out.
      const int from = std::max(1, int(lo * kN / sampleRate)),
                to = std::min(kN / 2, std::max(from + 1, int(hi * kN / sampleRate)));
      double e = 0;
      for (int k = from; k < to; ++k)
        e += double(out[size_t(k)].r) * out[size_t(k)].r + double(out[size_t(k)].i) * out[size_t(k)].i;
      // The mean over the bins, not the sum, so the wide high bands do not gain from their width.
      bands[size_t(b)] += std::sqrt(e / (to - from));
    }
  }
  kiss_fftr_free(cfg);
  // This start value is compared with decibels, so `top` never falls below about 0 dB. Silence
  // comes to -180 dB a band, the 1e-9 keeping the logarithm finite, and ends at the 0.05 minimum.
  double top = 1e-12;
  for (double& v : bands) top = std::max(top, v = 20 * std::log10(v / std::max(frames, 1) + 1e-9));
  // A band 25 dB below the top gives 0.5.
  for (double& v : bands) v = std::clamp(1 + (v - top) / 50, 0.05, 1.0);  // 50 dB below the top band: none
  return bands;
}

}  // namespace

Result<std::vector<uint8_t>> SongIcon::fromCover(std::string_view encoded) {
  using R = Result<std::vector<uint8_t>>;
  int w = 0, h = 0, channels = 0;
  const auto* data = reinterpret_cast<const stbi_uc*>(encoded.data());
  const int size = int(std::min<size_t>(encoded.size(), INT_MAX));
  // Reads just the header, so the size limit applies before memory for the pixels is claimed.
  if (!stbi_info_from_memory(data, size, &w, &h, &channels)) return R::failure("the cover art cannot be decoded");
  if (w > kMaxCoverSide || h > kMaxCoverSide || w < 1 || h < 1) return R::failure("the cover art is too large");
  // The last argument forces four channels, whatever `channels` reports about the file, so the
  // indexing below can count on RGBA.
  stbi_uc* pixels = stbi_load_from_memory(data, size, &w, &h, &channels, 4);
  if (!pixels) return R::failure("the cover art cannot be decoded");
  // The middle square, averaged down (or sampled up) to the icon's size.
  const int side = std::min(w, h), x0 = (w - side) / 2, y0 = (h - side) / 2;
  std::vector<uint8_t> out(size_t(kSize) * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Each icon pixel averages a box of source pixels. With a side of 1024, x = 3 covers columns
      // 12 to 15; with a side of 64, x = 5 has both edges at column 1, and the max widens the box
      // to that one column.
      const int sx0 = x0 + x * side / kSize, sx1 = std::max(sx0 + 1, x0 + (x + 1) * side / kSize);
      const int sy0 = y0 + y * side / kSize, sy1 = std::max(sy0 + 1, y0 + (y + 1) * side / kSize);
      double acc[4] = {0, 0, 0, 0};
      for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx)
          for (int c = 0; c < 4; ++c) acc[c] += pixels[(size_t(sy) * size_t(w) + size_t(sx)) * 4 + size_t(c)];
      const double n = double(sx1 - sx0) * (sy1 - sy0);
      for (int c = 0; c < 4; ++c)
        out[(size_t(y) * kSize + size_t(x)) * 4 + size_t(c)] = uint8_t(std::lround(acc[c] / n));
    }
  }
  stbi_image_free(pixels);
  return out;
}

std::vector<uint8_t> SongIcon::fromSpectrum(const std::vector<float>& mono, int sampleRate, const SongAnalysis& a) {
  const std::vector<double> bands = averageSpectrum(mono, sampleRate);
  double bright = 0;
  for (float b : a.beatBrightness) bright += b;
  // A song with no measured beats gets a middling brightness in place of a division by zero.
  bright = a.beatBrightness.empty() ? 0.3 : bright / double(a.beatBrightness.size());
  // Slow songs lean to blues and violets, fast ones to reds and oranges; brightness shifts it.
  const double hue = std::fmod(0.72 - std::clamp((a.grid.bpm() - 70) / 110, 0.0, 1.0) * 0.7 + bright * 0.3 + 1.0, 1.0);
  // At 125 BPM and brightness 0.3 the hue is 0.72 - 0.35 + 0.09 = 0.46. The bars sit half a turn
  // away, at 0.96, to stand out from the background.
  const Rgb top = hsv(hue, 0.65, 0.55), bottom = hsv(hue + 0.08, 0.8, 0.18), bar = hsv(hue + 0.5, 0.45, 1.0),
            core = hsv(hue - 0.05, 0.5, 0.9);
  std::vector<uint8_t> out(size_t(kSize) * kSize * 4);
  constexpr int kSuper = 3;  // samples a pixel side, for smooth edges
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      Rgb acc{0, 0, 0};
      for (int sy = 0; sy < kSuper; ++sy) {
        for (int sx = 0; sx < kSuper; ++sx) {
          // Maps the sample to -1..1 on both axes with the centre at 0; `v` grows downwards, which
          // is why the angle below uses -v.
          const double u = (x + (sx + 0.5) / kSuper) / kSize * 2 - 1, v = (y + (sy + 0.5) / kSuper) / kSize * 2 - 1;
          Rgb c = mix(top, bottom, (v + 1) / 2);
          const double r = std::sqrt(u * u + v * v);
          double angle = std::atan2(u, -v) / (2 * std::numbers::pi);  // 0 at the top, clockwise
          if (angle < 0) angle += 1;
          // Adding 1 to a tiny negative angle can round to exactly 1, which would index one past
          // the last band.
          const int band = std::min(kBands - 1, int(angle * kBands));
          const double inBar = std::fmod(angle * kBands, 1.0);
          // The longest bar ends at 0.87, short of the icon's edge at 1; the shortest from a
          // measured spectrum ends at about 0.35.
          const double inner = 0.32, outer = inner + 0.55 * bands[size_t(band)];
          // The disc stops at 0.28, leaving a ring of background before the bars begin at 0.32.
          if (r < inner - 0.04)
            c = mix(core, bottom, r / inner);
          else if (r >= inner && r <= outer && inBar > 0.18 && inBar < 0.82)
            c = mix(bar, core, (r - inner) / 0.6);
          acc.r += c.r, acc.g += c.g, acc.b += c.b;
        }
      }
      const double n = kSuper * kSuper;
      uint8_t* p = &out[(size_t(y) * kSize + size_t(x)) * 4];
      p[0] = uint8_t(std::lround(std::clamp(acc.r / n, 0.0, 1.0) * 255));
      p[1] = uint8_t(std::lround(std::clamp(acc.g / n, 0.0, 1.0) * 255));
      p[2] = uint8_t(std::lround(std::clamp(acc.b / n, 0.0, 1.0) * 255));
      p[3] = 255;
    }
  }
  return out;
}

// `rgba` must hold 256 x 256 x 4 = 262144 bytes, as its size is not checked. The callback appends,
// so the data may arrive in several pieces.
std::string SongIcon::png(const std::vector<uint8_t>& rgba) {
  std::string bytes;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
      },
      &bytes, kSize, kSize, 4, rgba.data(), kSize * 4);
  return bytes;
}

}  // namespace rb::library
