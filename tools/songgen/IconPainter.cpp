// Icon motifs. Coordinates run 0..1 from the top-left corner; each motif is a function from a
// point to a colour, sampled 4 x 4 times per pixel.
#include "IconPainter.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "Dsp.h"
#include "Rng.h"

namespace rb::songgen {
namespace {

struct Rgb {
  double r, g, b;
};

// Unpacks 0xRRGGBB into 0..1 channels and ignores the top byte: 0xFF8000 gives 1.0, 0.502, 0.
Rgb hex(uint32_t c) { return {((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0}; }
Rgb mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Does not clamp, so a factor above 1 can push a channel past 1; paint clamps after averaging.
Rgb scale(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
// Uses floor, so negative input still lands in 0..1: frac(-0.25) is 0.75. Patterns built on atan2
// angles or on x - 0.5 rely on this to run unbroken through zero.
double frac(double x) { return x - std::floor(x); }

struct Scene {
  Rgb c0, c1, c2;
  IconMotif motif;
  std::vector<double> values;  // seeded placements (stars, bars, kites)
};

// Each star takes three consecutive values (x, y, radius), so the call reads values[from] up to
// values[from + count * 3 - 1]. The 0.6 keeps stars out of the lowest part of the picture, and the
// first star hit decides the colour.
Rgb stars(const Scene& s, double x, double y, Rgb base, size_t from, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const double sx = s.values[from + i * 3], sy = s.values[from + i * 3 + 1] * 0.6,
                 sr = 0.004 + 0.006 * s.values[from + i * 3 + 2];
    if (std::hypot(x - sx, y - sy) < sr) return mix(base, {1, 1, 1}, 0.85);
  }
  return base;
}

// Works as a painter: each case starts with a background colour and lets later tests overwrite or
// tint it, so the order of the statements is the stacking order. It depends only on its arguments,
// so points can be sampled in any order.
Rgb shade(const Scene& s, double x, double y) {
  switch (s.motif) {
    case IconMotif::Sunrise: {
      Rgb c = mix(s.c1, s.c0, y * 1.2);
      const double d = std::hypot(x - 0.5, y - 0.62);
      // Below y = 0.6 the disc is cut into stripes: where frac(y * 28) is under 0.35 the sky stays
      // visible. The gradient starts at 0.36, the top of the disc (0.62 - 0.26).
      if (d < 0.26 && !(y > 0.6 && frac(y * 28) < 0.35)) c = mix(s.c2, s.c0, (y - 0.36) * 0.9);
      // The two waves keep the ridge between 0.70 and 0.86, above the disc's lowest point at 0.88,
      // so the hill hides its base.
      const double hill = 0.78 + 0.05 * std::sin(x * 7.0 + 1.0) + 0.03 * std::sin(x * 15.0);
      if (y > hill) c = scale(s.c1, 0.55 + 0.2 * (1 - y));
      return c;
    }
    case IconMotif::Grid: {
      const double horizon = 0.58;
      if (y < horizon) {
        Rgb c = mix(s.c0, s.c1, y / horizon * 0.9);
        const double d = std::hypot(x - 0.5, y - horizon + 0.02);
        if (d < 0.25 && !(y > 0.4 && frac(y * 30) < 0.3)) c = mix({1.0, 0.85, 0.3}, s.c1, (y - 0.33) / 0.25);
        return stars(s, x, y, c, 0, 12);
      }
      const double depth = (y - horizon) / (1 - horizon);
      Rgb c = scale(s.c0, 0.8);
      // Perspective: z is the distance to the floor point, 20 at the horizon and about 0.95 at the
      // bottom edge. The 0.05 keeps the division finite at depth 0.
      const double z = 1.0 / (depth + 0.05);
      // Lines of constant gx meet at the middle of the horizon. They are 1 / (1.6 z) apart on
      // screen: 0.156 at z = 4, 0.625 at z = 1.
      const double gx = (x - 0.5) * z;
      const double lineW = 0.02 * z;
      // lineW grows with z to cancel the perspective, so the converging lines keep one width on
      // screen and merge into a solid strip right at the horizon. The second test draws the cross
      // lines, which crowd together with distance.
      if (std::fabs(frac(gx * 1.6) - 0.5) > 0.5 - lineW * 1.6 || frac(z * 0.6) < 0.06) c = mix(c, s.c2, 0.9);
      return mix(c, s.c1, std::max(0.0, 0.35 - depth));
    }
    case IconMotif::Keys: {
      Rgb c = mix(s.c0, s.c1, y);
      for (int i = 0; i < 5; ++i) {
        const double bx = s.values[i * 3], by = s.values[i * 3 + 1] * 0.55, br = 0.04 + 0.08 * s.values[i * 3 + 2];
        if (std::hypot(x - bx, y - by) < br) c = mix(c, s.c2, 0.25);
      }
      if (y > 0.6) {
        const double k = x * 7.0;
        c = frac(k) < 0.06 ? scale(s.c0, 0.7) : s.c2;
        const double kk = frac(k);
        const int key = int(k);
        // A black key straddles two white ones: this test paints its left part on the right end of
        // one key, and the next test paints the rest on the left end of the following key. The
        // excluded numbers must stay paired: no black key between 2 and 3, nor at the outer edges
        // of 0 and 6.
        const bool black = (key != 2 && key != 6) && kk > 0.7 && y < 0.82;
        const bool blackLeft = (key != 3 && key != 0) && kk < 0.3 && y < 0.82;
        if (black || blackLeft) c = scale(s.c0, 0.6);
      }
      return c;
    }
    case IconMotif::Rings: {
      Rgb c = mix(s.c1, s.c2, y * 0.6);
      const double d = std::hypot(x - 0.5, y - 0.5);
      if (d < 0.42) {
        // The sine gives grooves about 0.029 apart, with brightness between 0.8 and 1.0 of c0. The
        // label, its gradient and the centre hole follow from largest to smallest, each covering
        // the one before.
        c = scale(s.c0, 0.9 + 0.1 * std::sin(d * 220));
        const double shine = std::fabs(std::atan2(y - 0.5, x - 0.5) - 0.8);
        if (shine < 0.3 && d > 0.2) c = mix(c, {1, 1, 1}, 0.12 * (0.3 - shine) / 0.3);
        if (d < 0.15) c = s.c1;
        if (d < 0.13) c = mix(s.c2, s.c1, d / 0.13);
        if (d < 0.018) c = s.c0;
      }
      return c;
    }
    case IconMotif::Bars: {
      Rgb c = mix(s.c0, scale(s.c1, 0.4), y);
      const int n = 9;
      // Finds the nearest of nine equal cells between the 0.08 margins: x = 0.5 gives 4.5, so bar
      // 4, centred on 0.5. Points in the margins are clamped to an end bar and then fail the width
      // test below.
      const int i = std::clamp(int((x - 0.08) / 0.84 * n), 0, n - 1);
      const double bx = 0.08 + (i + 0.5) * 0.84 / n;
      const double h = 0.2 + 0.6 * s.values[size_t(i)];
      if (std::fabs(x - bx) < 0.84 / n * 0.35 && y > 0.88 - h && y < 0.88) {
        c = mix(s.c2, s.c1, (y - (0.88 - h)) / h);
        // Measured up from the common foot at 0.88, so the dark gaps line up across bars of
        // different height.
        if (frac((0.88 - y) * 32) < 0.25) c = scale(c, 0.7);
      }
      return c;
    }
    case IconMotif::Moon: {
      Rgb c = mix(s.c0, s.c1, y * 0.9);
      c = stars(s, x, y, c, 0, 20);
      const double d1 = std::hypot(x - 0.62, y - 0.38), d2 = std::hypot(x - 0.7, y - 0.32);
      // A crescent: the disc around d1 minus a smaller disc shifted up and to the right.
      if (d1 < 0.2 && d2 > 0.17) c = s.c2;
      // A folded paper satellite drifting below the moon.
      const double px = x - 0.32, py = y - 0.7;
      if (py > -0.08 && py < 0.08 && std::fabs(px) < 0.13 - std::fabs(py) * 1.4)
        c = mix(s.c2, s.c1, 0.25 + (py > 0 ? 0.3 : 0));
      return c;
    }
    case IconMotif::Orbit: {
      Rgb c = mix(s.c0, scale(s.c1, 0.25), y);
      c = stars(s, x, y, c, 0, 14);
      // Stretching dy by 2.4 turns the circle test below into flat ellipses. The moving bodies
      // further down divide their sine by the same 2.4, which is what keeps them on their rings;
      // change both together.
      const double dx = x - 0.5, dy = (y - 0.5) * 2.4;
      for (int ring = 1; ring <= 3; ++ring) {
        const double r = 0.16 * ring;
        if (std::fabs(std::hypot(dx, dy) - r) < 0.008) c = mix(c, s.c1, 0.8);
      }
      if (std::hypot(x - 0.5, y - 0.5) < 0.09) c = mix(s.c2, s.c1, std::hypot(x - 0.47, y - 0.47) / 0.12);
      const double angles[3] = {0.6, 2.5, 4.4};
      for (int ring = 1; ring <= 3; ++ring) {
        const double px = 0.5 + 0.16 * ring * std::cos(angles[ring - 1]);
        const double py = 0.5 + 0.16 * ring * std::sin(angles[ring - 1]) / 2.4;
        if (std::hypot(x - px, y - py) < 0.035) c = s.c2;
      }
      return c;
    }
    case IconMotif::Waves: {
      Rgb c = mix(s.c2, s.c1, y * 1.4);
      const double d = std::hypot(x - 0.3, y - 0.3);
      if (d < 0.12) c = mix({1, 1, 0.95}, s.c2, d / 0.12 * 0.4);
      // Back to front: each layer starts 0.12 lower, lies closer to c0 and covers the one behind.
      // The w * 1.7 phase keeps the crests from lining up.
      for (int w = 0; w < 4; ++w) {
        const double base = 0.5 + w * 0.12;
        if (y > base + 0.03 * std::sin(x * 12.0 + w * 1.7)) c = mix(s.c1, s.c0, 0.35 + w * 0.2);
      }
      return c;
    }
    case IconMotif::Prism: {
      Rgb c = mix(s.c0, scale(s.c1, 0.4), std::hypot(x - 0.5, y - 0.5));
      const double ty = y - 0.25, tx = std::fabs(x - 0.42);
      // A triangle with its tip at (0.42, 0.25), widening by 0.6 to each side per unit of height
      // until y = 0.67.
      const bool inPrism = ty > 0 && ty < 0.42 && tx < ty * 0.6;
      if (!inPrism && x > 0.5 && y > 0.35 && y < 0.75) {
        // Runs from 0 to 1 down the fan and picks one of four colours; the x term tilts the
        // stripes upwards to the right. At x = 0.5, y = 0.6 it is 0.625, so index 2.
        const double band = (y - 0.35) / 0.4 + (x - 0.5) * 0.3;
        if (band > 0 && band < 1) {
          const Rgb spectrum[4] = {s.c1, s.c2, {0.5, 1.0, 0.7}, {0.4, 0.6, 1.0}};
          c = mix(c, spectrum[std::clamp(int(band * 4), 0, 3)], 0.85);
        }
      }
      // The incoming beam slopes down from y = 0.445 at the left edge towards (0.42, 0.55). It is
      // skipped inside the prism, so it ends at the glass.
      if (!inPrism && x < 0.42 && std::fabs(y - (0.55 - (0.42 - x) * 0.25)) < 0.012) c = {1, 1, 1};
      if (inPrism) c = mix({0.95, 0.95, 1.0}, s.c2, ty);
      return c;
    }
    case IconMotif::Pixels: {
      // Snaps the point to a 16 x 16 grid, so everything below has hard block edges. The sprite
      // fills cells 4 to 11 both ways, and the bounds test must come before the bitmap lookup.
      const int px = int(x * 16), py = int(y * 16);
      Rgb c = ((px + py) % 2 == 0) ? s.c0 : mix(s.c0, s.c1, 0.25);
      // A small star sprite, drawn from an 8 x 8 bitmap at double pixel size.
      static const char* kSprite[8] = {"...##...", "...##...", "########", ".######.",
                                       "..####..", ".##..##.", "##....##", "........"};
      const int sx = px - 4, sy = py - 4;
      if (sx >= 0 && sx < 8 && sy >= 0 && sy < 8 && kSprite[sy][sx] == '#') c = sy < 3 ? s.c2 : mix(s.c2, s.c1, 0.5);
      if (py == 13 && px >= 2 && px < 14) c = s.c1;
      return c;
    }
    case IconMotif::Aurora: {
      Rgb c = mix(s.c0, scale(s.c0, 1.6), y);
      c = stars(s, x, y, c, 0, 16);
      for (int band = 0; band < 2; ++band) {
        const double centre = 0.4 + 0.12 * band + 0.08 * std::sin(x * 6.0 + band * 2.0);
        const double dist = y - centre;
        if (dist < 0 && dist > -0.3) {
          // Brightest at the curtain's lower edge and fading to nothing 0.3 above it; the fast
          // sine in x varies this between 0.2 and 1 to form vertical streaks.
          const double k = (1 + dist / 0.3) * (0.6 + 0.4 * std::sin(x * 40.0 + band));
          c = mix(c, band == 0 ? s.c1 : s.c2, std::clamp(k, 0.0, 1.0) * 0.8);
        }
      }
      if (y > 0.85 - 0.04 * std::sin(x * 9.0)) c = scale(s.c0, 0.5);
      return c;
    }
    case IconMotif::Kites: {
      Rgb c = mix(s.c1, s.c2, y);
      if (std::hypot(x - 0.8, y - 0.2) < 0.1) c = mix({1, 0.95, 0.7}, s.c2, 0.2);
      for (int k = 0; k < 3; ++k) {
        const double kx = 0.2 + 0.3 * k, ky = 0.3 + 0.2 * s.values[size_t(k)], size = 0.09 - 0.015 * k;
        const double u = (x - kx) / size, v = (y - ky) / (size * 1.3);
        // |u| + |v| < 1 is a diamond, 1.3 times as tall as it is wide. The sign of u * v splits it
        // into four panels of alternating colour.
        if (std::fabs(u) + std::fabs(v) < 1) c = (u * v > 0) ? s.c0 : mix(s.c0, {1, 1, 1}, 0.4);
        // The tail swings around the kite's centre line, starting at the lower tip, ky + size *
        // 1.3.
        const double tailX = kx + 0.04 * std::sin((y - ky) * 25.0);
        if (y > ky + size * 1.3 && y < ky + 0.38 && std::fabs(x - tailX) < 0.006) c = s.c0;
      }
      return c;
    }
    case IconMotif::Candle: {
      // A candle in the dark, its glow falling on a few keys of a keyboard below.
      Rgb c = mix(s.c0, scale(s.c0, 1.8), y);
      // A round glow that falls off with squared distance: about 0.72 at 0.1 from the centre and
      // 0.26 at 0.2.
      const double glow = std::exp(-(std::pow(x - 0.5, 2) + std::pow(y - 0.4, 2)) / 0.03);
      c = mix(c, s.c1, glow * 0.7);
      c = stars(s, x, y, c, 0, 8);
      if (std::fabs(x - 0.5) < 0.06 && y > 0.5 && y < 0.8) c = mix(s.c2, s.c1, std::fabs(x - 0.5) / 0.06 * 0.5);
      // An ellipse whose lowest point, 0.43 + 0.07, touches the top of the candle at 0.5.
      const double fx = (x - 0.5) / 0.035, fy = (y - 0.43) / 0.07;
      if (fx * fx + fy * fy < 1) c = mix({1, 1, 0.92}, s.c1, std::sqrt(fx * fx + fy * fy));
      if (y > 0.84) {
        const double k = frac(x * 9.0);
        c = k < 0.08 ? scale(s.c0, 0.6) : mix(s.c2, s.c0, 0.25 + 0.6 * std::fabs(x - 0.5));
        if (y < 0.93 && k > 0.68 && int(x * 9.0) % 7 != 2 && int(x * 9.0) % 7 != 6) c = scale(s.c0, 0.7);
      }
      return c;
    }
    case IconMotif::Gears: {
      Rgb c = mix(s.c0, scale(s.c1, 0.5), y * 0.8);
      const double gx[3] = {0.38, 0.68, 0.62}, gy[3] = {0.45, 0.3, 0.72}, gr[3] = {0.24, 0.15, 0.13};
      const int teeth[3] = {12, 8, 8};
      for (int g = 0; g < 3; ++g) {
        const double dx = x - gx[g], dy = y - gy[g], r = std::hypot(dx, dy);
        const double a = std::atan2(dy, dx) + s.values[size_t(g)] * 2.0;
        // The sign of the sine gives equal teeth and gaps, each tooth 0.03 high. Tooth counts must
        // be whole numbers, or the pattern would break where atan2 jumps from pi to -pi.
        const double edge = gr[g] + (std::sin(a * teeth[g]) > 0 ? 0.03 : 0.0);
        if (r < edge && r > gr[g] * 0.3) {
          c = mix(g == 0 ? s.c1 : s.c2, s.c0, r / edge * 0.35);
          if (r < gr[g] * 0.75 && r > gr[g] * 0.62) c = scale(c, 0.75);
        }
      }
      return c;
    }
    case IconMotif::Skyline: {
      Rgb c = mix(s.c0, s.c1, y * 0.9);
      c = stars(s, x, y, c, 0, 10);
      if (std::hypot(x - 0.75, y - 0.2) < 0.07) c = s.c2;
      const int col = std::clamp(int(x * 8), 0, 7);
      // Starts at index 30 because the ten stars above use values 0 to 29.
      const double top = 0.35 + 0.4 * s.values[size_t(30 + col)];
      if (y > top) {
        c = scale(s.c0, 0.7);
        const int wx = int(x * 40), wy = int(y * 40);
        // Towers are five window cells wide (40 / 8), so wx % 5 leaves a dark strip at each
        // tower's left edge and wy % 3 a dark floor line. The sum picks the draw that lights a
        // window: wx = 11, wy = 31 gives 170 % 96 = 74. The 96 must match the number of values
        // drawn in paint.
        if (wx % 5 != 0 && wy % 3 != 0 && s.values[size_t((wx * 7 + wy * 3) % 96)] > 0.45) c = mix(s.c2, s.c1, 0.2);
      }
      return c;
    }
    case IconMotif::Hearts: {
      Rgb c = mix(s.c0, s.c1, y * 0.7 + 0.1);
      if (frac(y * 64) < 0.2) c = scale(c, 0.9);
      for (int h = 0; h < 4; ++h) {
        const double size = h == 0 ? 0.28 : 0.09 + 0.05 * s.values[size_t(h)];
        const double hx = h == 0 ? 0.5 : 0.15 + 0.7 * s.values[size_t(10 + h)];
        const double hy = h == 0 ? 0.52 : 0.15 + 0.2 * s.values[size_t(20 + h)];
        // y grows downwards, so v is negated to stand the heart upright; the 0.25 shifts the curve
        // to sit around the centre point.
        const double u = (x - hx) / size, v = -(y - hy) / size + 0.25;
        // The implicit heart curve, negative inside: at the centre point u = 0, v = 0.25 it is
        // about -0.82.
        const double f = std::pow(u * u + v * v - 1, 3) - u * u * v * v * v;
        if (f < 0)
          c = h == 0 ? mix(s.c2, {1, 1, 1}, std::max(0.0, 0.4 - std::hypot(u + 0.4, v - 0.4))) : mix(s.c2, s.c1, 0.4);
      }
      return c;
    }
    case IconMotif::Leaves: {
      Rgb c = mix(s.c2, scale(s.c1, 0.8), y);
      if (frac(x * 11 + y * 3) < 0.04 && frac(y * 5 + s.values[0]) < 0.4) c = mix(c, {1, 1, 1}, 0.4);  // rain
      for (int l = 0; l < 5; ++l) {
        const double ang = 0.2 + l * 0.28, len = 0.95 - l * 0.06 - 0.1 * s.values[size_t(60 + l)];
        const double dx = x + 0.05, dy = y - 1.05;  // from the bottom-left corner, fanning upwards
        // Rotates the point into the leaf's own axes, u along the midrib and v across it. The
        // pivot lies just outside the picture, so the stems start out of sight.
        const double u = dx * std::cos(ang) - dy * std::sin(ang), v = dx * std::sin(ang) + dy * std::cos(ang);
        const double t = u / len;
        // The half-width follows a sine over the length, so the leaf is pointed at both ends and
        // widest, 0.13, halfway.
        if (t > 0 && t < 1 && std::fabs(v) < 0.13 * std::sin(t * kPi)) {
          c = mix(s.c0, s.c1, 0.2 + 0.15 * l);
          if (std::fabs(v) < 0.006) c = mix(c, s.c2, 0.5);
        }
      }
      return c;
    }
    case IconMotif::Rays: {
      const double a = std::atan2(y - 0.62, x - 0.5);
      // a / pi * 9 covers 18 whole periods around the circle, so light and dark wedges of 10
      // degrees alternate without a seam at the atan2 jump.
      Rgb c = frac(a / kPi * 9.0) < 0.5 ? s.c1 : mix(s.c1, s.c2, 0.55);
      if (std::hypot(x - 0.5, y - 0.62) < 0.2) c = mix(s.c1, {1, 1, 0.9}, 0.35);
      if (y > 0.66) c = mix(s.c0, scale(s.c0, 0.5), (y - 0.66) * 2.0);
      if (y > 0.66 && frac(y * 18 + 0.08 * std::sin(x * 20)) < 0.12) c = mix(c, s.c1, 0.5);
      return c;
    }
    case IconMotif::Bolt: {
      Rgb c = mix(s.c0, scale(s.c1, 0.35), std::hypot(x - 0.5, y - 0.5));
      const double a = std::atan2(y - 0.5, x - 0.5);
      if (frac(a / kPi * 8.0) < 0.12 && std::hypot(x - 0.5, y - 0.5) > 0.32) c = mix(c, s.c2, 0.35);
      // A zigzag bolt: two strokes leaning the same way, the lower one set back to the right.
      const double cx = y < 0.5 ? 0.6 - (y - 0.12) * 0.45 : 0.66 - (y - 0.5) * 0.45;
      // Widens from 0.07 at either tip to about 0.1 at y = 0.5, where the centre line jumps from
      // 0.43 to 0.66. The outer 0.02 becomes the outline in the next line.
      const double w = 0.07 + (y < 0.5 ? (y - 0.12) * 0.08 : (0.88 - y) * 0.08);
      if (y > 0.12 && y < 0.88 && std::fabs(x - cx) < w) c = std::fabs(x - cx) > w - 0.02 ? s.c1 : s.c2;
      return c;
    }
    case IconMotif::Stripes: {
      Rgb c = mix(s.c1, scale(s.c1, 0.75), y);
      const double wave = std::sin(y * 9.0 + s.values[0] * 6) * 0.06 + std::sin(y * 23.0) * 0.02;
      const double band = frac((x + wave) * 5.0);
      // Five stripes across, bent by the wave; the sine in y varies their width between 0.16 and
      // 0.28 of a period.
      if (band < 0.28 - 0.12 * std::fabs(std::sin(y * 7.0))) c = s.c0;
      // The canopy overhead.
      const double canopy = 0.16 + 0.05 * std::sin(x * 13.0 + s.values[1] * 6) + 0.03 * std::sin(x * 31.0);
      if (y < canopy) c = mix(s.c0, s.c2, 0.35 + 0.4 * y / canopy);
      return c;
    }
    case IconMotif::Cassette: {
      Rgb c = mix(s.c1, scale(s.c1, 0.6), y);
      if (x > 0.12 && x < 0.88 && y > 0.26 && y < 0.74) {
        c = s.c0;
        if (y > 0.3 && y < 0.5 && x > 0.18 && x < 0.82) c = s.c2;
        if (y > 0.35 && y < 0.38 && x > 0.22 && x < 0.7) c = s.c1;
        for (double rx : {0.35, 0.65}) {
          const double d = std::hypot(x - rx, y - 0.6);
          if (d < 0.08) c = d < 0.03 ? s.c0 : mix(s.c2, s.c0, 0.4);
          // sin(3a) is zero at six angles around the hub, which gives six spokes.
          if (d < 0.03 && std::fabs(std::sin(std::atan2(y - 0.6, x - rx) * 3)) < 0.4) c = s.c2;
        }
      }
      return c;
    }
    case IconMotif::Crystals: {
      Rgb c = mix(s.c0, scale(s.c1, 0.5), y);
      c = stars(s, x, y, c, 0, 12);
      for (int k = 0; k < 4; ++k) {
        // Indices 41 to 43 and 51 to 53 lie beyond the 36 values the twelve stars use, so the
        // small crystals do not follow star positions.
        const double cx = k == 0 ? 0.5 : 0.2 + 0.6 * s.values[size_t(40 + k)];
        const double cy = k == 0 ? 0.55 : 0.2 + 0.25 * s.values[size_t(50 + k)];
        const double w = k == 0 ? 0.2 : 0.07, h = k == 0 ? 0.34 : 0.12;
        const double u = (x - cx) / w, v = (y - cy) / h;
        if (std::fabs(u) + std::fabs(v) < 1)
          c = u > 0 ? mix(s.c2, s.c1, 0.2 + 0.3 * v) : mix(s.c1, s.c2, 0.3 - 0.3 * v);
      }
      return c;
    }
    case IconMotif::Fireworks: {
      Rgb c = mix(s.c0, scale(s.c0, 2.0), y);
      const double fx[3] = {0.3, 0.7, 0.52}, fy[3] = {0.3, 0.25, 0.5}, fr[3] = {0.2, 0.16, 0.14};
      for (int f = 0; f < 3; ++f) {
        const double r = std::hypot(x - fx[f], y - fy[f]);
        // Sixteen spokes a turn, rotated by a seeded phase. Each is centred on a whole number, so
        // it shows up at both ends of frac's range, hence the two-sided test.
        const double spoke = frac(std::atan2(y - fy[f], x - fx[f]) / (2 * kPi) * 16 + s.values[size_t(f)]);
        if (r < fr[f] && r > 0.02 && (spoke < 0.12 || spoke > 0.88))
          c = mix(f == 1 ? s.c2 : s.c1, {1, 1, 1}, 1 - r / fr[f]);
      }
      // Lanterns on a string along the bottom.
      if (std::fabs(y - (0.8 - 0.04 * std::sin(x * kPi))) < 0.005) c = s.c2;
      for (int l = 0; l < 4; ++l) {
        // Follows the string's curve 0.06 lower; with a half-height of 0.075 each lantern overlaps
        // the string and hides it there.
        const double lx = 0.15 + l * 0.23, ly = 0.86 - 0.04 * std::sin(lx * kPi);
        const double u = (x - lx) / 0.06, v = (y - ly) / 0.075;
        if (u * u + v * v < 1) c = mix(l % 2 ? s.c1 : s.c2, {1, 1, 0.8}, 0.3 * (1 - u * u - v * v));
      }
      return c;
    }
    case IconMotif::Hills: {
      Rgb c = mix(s.c2, mix(s.c2, {1, 1, 1}, 0.5), 1 - y);
      if (std::hypot(x - 0.72, y - 0.25) < 0.08) c = mix({1, 0.97, 0.85}, s.c2, 0.2);
      for (int h = 0; h < 4; ++h) {
        // Ridges go back to front, 0.12 lower each time, with their own frequency and a seeded
        // phase; nearer ones are closer to c0.
        const double top = 0.45 + h * 0.12 + 0.05 * std::sin(x * (4 + h) + h * 1.3 + s.values[size_t(h)] * 3);
        if (y > top) c = mix(s.c1, s.c0, 0.25 + h * 0.22);
      }
      if (y > 0.78 && y < 0.8 + 0.01 * std::sin(x * 60)) c = mix(s.c2, s.c0, 0.5);  // a stone wall
      return c;
    }
  }
  // Reached only by a motif value that matches no case above.
  return s.c0;
}

}  // namespace

std::vector<uint8_t> IconPainter::paint(const SongRecipe& recipe) {
  Scene scene{hex(recipe.colours[0]), hex(recipe.colours[1]), hex(recipe.colours[2]), recipe.motif, {}};
  Rng rng(mixSeed(recipe.seed, 0x1c0));
  // All randomness is drawn before the pixel loop, so every sample sees the same scene. The motifs
  // index this list without bounds checks: fixed indices go up to 64 (Leaves), and Skyline's
  // windows use the full 96.
  for (int i = 0; i < 96; ++i) scene.values.push_back(rng.uniform());
  std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
  constexpr int kSub = 4;
  for (int py = 0; py < kSize; ++py) {
    for (int px = 0; px < kSize; ++px) {
      Rgb acc{0, 0, 0};
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          // Samples sit at 0.125, 0.375, 0.625 and 0.875 within the pixel, so x and y stay
          // strictly between 0 and 1. That keeps expressions such as int(x * 7.0) in Keys from
          // reaching 7.
          const Rgb c = shade(scene, (px + (sx + 0.5) / kSub) / kSize, (py + (sy + 0.5) / kSub) / kSize);
          acc = {acc.r + c.r, acc.g + c.g, acc.b + c.b};
        }
      }
      const double n = kSub * kSub;
      uint8_t* p = &rgba[(size_t(py) * kSize + px) * 4];
      // Averages first and clamps afterwards. With 8 of 16 samples white on black the mean is 0.5,
      // which rounds to 128.
      p[0] = uint8_t(std::lround(std::clamp(acc.r / n, 0.0, 1.0) * 255));
      p[1] = uint8_t(std::lround(std::clamp(acc.g / n, 0.0, 1.0) * 255));
      p[2] = uint8_t(std::lround(std::clamp(acc.b / n, 0.0, 1.0) * 255));
      p[3] = 255;
    }
  }
  return rgba;
}

Status IconPainter::writePng(const std::string& path, const SongRecipe& recipe) {
  const std::vector<uint8_t> rgba = paint(recipe);
  // Four channels per pixel and rows packed without padding, so the stride is kSize * 4 bytes. The
  // library returns 0 on failure.
  if (stbi_write_png(path.c_str(), kSize, kSize, 4, rgba.data(), kSize * 4) == 0) {
    return Status::failure("cannot write " + path);
  }
  return Status::success();
}

}  // namespace rb::songgen
