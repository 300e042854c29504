// The icon's shapes and their two renderings. The rasteriser tests 8 x 8 points a pixel against
// every shape (edges come out smooth at 16 px as at 512 px) and blends them in order, as an SVG
// viewer does with the same list.
#include "AppIcon.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "ui/kit/Palette.h"

namespace rb::appicon {
namespace {

using kit::Palette;

Rgba rgba(Color c, double alpha = 1) { return {c.r, c.g, c.b, c.a * alpha}; }
Rgba mix(Rgba a, Rgba b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Paint solid(Rgba c) { return {.kind = Paint::Kind::Solid, .stops = {{0, c}}}; }
Paint vertical(double y1, double y2, std::vector<Stop> stops) {
  return {.kind = Paint::Kind::Linear, .x1 = 0, .y1 = y1, .x2 = 0, .y2 = y2, .stops = std::move(stops)};
}
Paint radial(double cx, double cy, double r, std::vector<Stop> stops) {
  return {.kind = Paint::Kind::Radial, .x1 = cx, .y1 = cy, .x2 = r, .stops = std::move(stops)};
}

Shape rect(double x, double y, double w, double h, double r, Paint p) {
  return {Shape::Kind::RoundRect, {x, y, w, h, r}, std::move(p)};
}
Shape ellipse(double cx, double cy, double rx, double ry, Paint p) {
  return {Shape::Kind::Ellipse, {cx, cy, rx, ry}, std::move(p)};
}

// The railway's perspective: everything on the ground runs to one vanishing point on the
// horizon, and a thing at depth t (0 at the horizon, 1 at the icon's lower edge) is t times as
// far from the centre line and t times as large as at the front.
constexpr double kHorizon = 250, kFront = 480, kCentre = 256;
double depthAt(double y) { return (y - kHorizon) / (kFront - kHorizon); }
double groundX(double frontX, double y) { return kCentre + (frontX - kCentre) * depthAt(y); }

// A rail or lane line, from a hair's width at the horizon to `width` at the front.
Shape rail(double frontX, double width, Paint p) {
  const double top = kHorizon + 2, bottom = kFront + 40;  // on past the square's edge, which clips it
  const double half = width / 2 * depthAt(bottom);
  return {Shape::Kind::Polygon,
          {groundX(frontX, top) - 0.5, top, groundX(frontX, top) + 0.5, top, groundX(frontX, bottom) + half, bottom,
           groundX(frontX, bottom) - half, bottom},
          std::move(p)};
}

// A note lying on a lane at row y, flattened by the view from above.
Shape note(double laneFrontX, double y) {
  const double r = 10 + 34 * depthAt(y);
  const Rgba gold = rgba(Palette::gold), dark = rgba(Palette::goldDark);
  return ellipse(groundX(laneFrontX, y), y, r, r * 0.5, vertical(y - r * 0.5, y + r * 0.5, {{0.3, gold}, {1, dark}}));
}

// Signed distance from a rounded rectangle's outline: negative inside.
double roundRectDistance(const std::vector<double>& v, double px, double py) {
  const double hw = v[2] / 2, hh = v[3] / 2, r = v[4];
  const double qx = std::fabs(px - (v[0] + hw)) - (hw - r), qy = std::fabs(py - (v[1] + hh)) - (hh - r);
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}

Rgba over(Rgba dst, Rgba src) {
  const double a = src.a + dst.a * (1 - src.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto ch = [&](double s, double d) { return (s * src.a + d * dst.a * (1 - src.a)) / a; };
  return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), a};
}

std::string hexOf(const Rgba& c) {
  auto byte = [](double v) { return std::clamp(int(std::lround(v * 255)), 0, 255); };
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
  return buf;
}

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

}  // namespace

Rgba Paint::at(double x, double y) const {
  if (kind == Kind::Solid || stops.size() == 1) return stops.front().color;
  double t;
  if (kind == Kind::Linear) {
    const double dx = x2 - x1, dy = y2 - y1;
    t = ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy);
  } else {
    t = std::hypot(x - x1, y - y1) / x2;
  }
  if (t <= stops.front().at) return stops.front().color;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].at)
      return mix(stops[i - 1].color, stops[i].color, (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));
  }
  return stops.back().color;
}

bool Shape::covers(double x, double y) const {
  switch (kind) {
    case Kind::RoundRect: return roundRectDistance(v, x, y) <= 0;
    case Kind::RoundRectRim: {
      const double d = roundRectDistance(v, x, y);
      return d <= 0 && d > -v[5];
    }
    case Kind::Ellipse: {
      const double dx = (x - v[0]) / v[2], dy = (y - v[1]) / v[3];
      return dx * dx + dy * dy <= 1;
    }
    case Kind::Polygon: {
      bool in = false;
      const size_t n = v.size() / 2;
      for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = v[i * 2], yi = v[i * 2 + 1], xj = v[j * 2], yj = v[j * 2 + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
      }
      return in;
    }
  }
  return false;
}

Drawing drawing() {
  const Rgba night = rgba(Palette::background), dusk = rgba(Palette::accentDark(0));
  const Rgba rose = rgba(Palette::accentLight(0)), sky = rgba(Palette::accentLight(1));
  const Rgba gold = rgba(Palette::gold), white = rgba(Palette::textPrimary);
  Drawing d;
  d.clip = rect(32, 32, 448, 448, 100, solid(night));  // only its outline counts: the shapes below fill it

  // Night sky sinking into dusk at the horizon, a striped sun going down into it, its glow
  // over both.
  const Paint skyPaint = vertical(32, kHorizon, {{0, night}, {0.45, mix(night, dusk, 0.35)}, {1, dusk}});
  d.shapes.push_back(rect(0, 0, kBox, kHorizon, 0, skyPaint));
  d.shapes.push_back(ellipse(kCentre, 186, 96, 96, vertical(90, kHorizon, {{0, gold}, {1, rose}})));
  for (const auto& [y, h] : {std::pair{196.0, 8.0}, {214.0, 11.0}, {233.0, 14.0}}) {
    d.shapes.push_back(rect(0, y, kBox, h, 0, skyPaint));
  }
  d.shapes.push_back(
      ellipse(kCentre, 186, 180, 180, radial(kCentre, 186, 180, {{0.4, rose.withAlpha(0.3)}, {1, rose.withAlpha(0)}})));

  // The ground and the railway: a rose rail left, a sky rail right, a faint line between lanes,
  // and the horizon lit by the sun.
  const Rgba deep = mix(night, {0, 0, 0, 1}, 0.35);
  d.shapes.push_back(rect(0, kHorizon, kBox, kBox - kHorizon, 0, vertical(kHorizon, kFront, {{0, night}, {1, deep}})));
  const double below = kFront + 40;
  d.shapes.push_back(
      {Shape::Kind::Polygon,
       {kCentre - 1, kHorizon, kCentre + 1, kHorizon, groundX(440, below), below, groundX(72, below), below},
       vertical(kHorizon, kFront, {{0, rgba(Palette::surface)}, {1, rgba(Palette::surfaceRaised)}})});
  d.shapes.push_back(rect(0, kHorizon - 2, kBox, 4, 0, solid(mix(rose, gold, 0.3))));
  d.shapes.push_back(rail(256, 8, solid(rgba(Palette::textMuted, 0.8))));
  d.shapes.push_back(rail(72, 24, vertical(kHorizon, kFront, {{0, rgba(Palette::accentDark(0))}, {1, rose}})));
  d.shapes.push_back(rail(440, 24, vertical(kHorizon, kFront, {{0, rgba(Palette::accentDark(1))}, {1, sky}})));

  // Notes on alternate lanes, and the runner hopping over to the next one, its shadow below.
  constexpr double leftLane = 164, rightLane = 348;
  d.shapes.push_back(note(leftLane, 286));
  d.shapes.push_back(note(rightLane, 330));
  d.shapes.push_back(note(rightLane, 440));
  d.shapes.push_back(ellipse(groundX(leftLane, 452) + 18, 452, 54, 14, solid({0, 0, 0, 0.45})));
  d.shapes.push_back(
      ellipse(206, 372, 62, 62, radial(184, 348, 92, {{0, white}, {0.45, mix(white, rose, 0.55)}, {1, dusk}})));

  // A light rim, so the dark square keeps its edge on a dark panel.
  d.shapes.push_back({Shape::Kind::RoundRectRim, {32, 32, 448, 448, 100, 6}, solid(rgba(Palette::textPrimary, 0.14))});
  return d;
}

std::vector<uint8_t> paint(const Drawing& d, int size) {
  constexpr int kSub = 8;
  std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
  const double unit = kBox / size;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      double r = 0, g = 0, b = 0, a = 0;  // premultiplied sums
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const double x = (px + (sx + 0.5) / kSub) * unit, y = (py + (sy + 0.5) / kSub) * unit;
          if (!d.clip.covers(x, y)) continue;
          Rgba c{0, 0, 0, 0};
          for (const Shape& s : d.shapes) {
            if (s.covers(x, y)) c = over(c, s.paint.at(x, y));
          }
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      uint8_t* p = &out[(static_cast<size_t>(py) * size + px) * 4];
      const double n = kSub * kSub;
      auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v * 255), 0L, 255L)); };
      p[0] = byte(a > 0 ? r / a : 0);
      p[1] = byte(a > 0 ? g / a : 0);
      p[2] = byte(a > 0 ? b / a : 0);
      p[3] = byte(a / n);
    }
  }
  return out;
}

std::string svg(const Drawing& d) {
  std::string defs, body;
  int gradients = 0;
  auto fill = [&](const Paint& p) -> std::string {
    if (p.kind == Paint::Kind::Solid) {
      const Rgba& c = p.stops.front().color;
      return "fill=\"" + hexOf(c) + "\"" + (c.a < 1 ? " fill-opacity=\"" + num(c.a) + "\"" : "");
    }
    const std::string id = "g" + std::to_string(gradients++);
    if (p.kind == Paint::Kind::Linear) {
      defs += "    <linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"" + num(p.x1) + "\" y1=\"" +
              num(p.y1) + "\" x2=\"" + num(p.x2) + "\" y2=\"" + num(p.y2) + "\">\n";
    } else {
      defs += "    <radialGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" cx=\"" + num(p.x1) + "\" cy=\"" +
              num(p.y1) + "\" r=\"" + num(p.x2) + "\">\n";
    }
    for (const Stop& s : p.stops) {
      defs += "      <stop offset=\"" + num(s.at) + "\" stop-color=\"" + hexOf(s.color) + "\"" +
              (s.color.a < 1 ? " stop-opacity=\"" + num(s.color.a) + "\"" : "") + "/>\n";
    }
    defs += p.kind == Paint::Kind::Linear ? "    </linearGradient>\n" : "    </radialGradient>\n";
    return "fill=\"url(#" + id + ")\"";
  };
  auto element = [&](const Shape& s) -> std::string {
    const std::vector<double>& v = s.v;
    switch (s.kind) {
      case Shape::Kind::RoundRect:
        return "<rect x=\"" + num(v[0]) + "\" y=\"" + num(v[1]) + "\" width=\"" + num(v[2]) + "\" height=\"" +
               num(v[3]) + (v[4] > 0 ? "\" rx=\"" + num(v[4]) : "") + "\" " + fill(s.paint) + "/>";
      case Shape::Kind::RoundRectRim: {
        // A stroke is centred on its path: inset the path by half the width.
        const double h = v[5] / 2;
        const Rgba& c = s.paint.stops.front().color;
        return "<rect x=\"" + num(v[0] + h) + "\" y=\"" + num(v[1] + h) + "\" width=\"" + num(v[2] - v[5]) +
               "\" height=\"" + num(v[3] - v[5]) + "\" rx=\"" + num(v[4] - h) + "\" fill=\"none\" stroke=\"" +
               hexOf(c) + "\" stroke-opacity=\"" + num(c.a) + "\" stroke-width=\"" + num(v[5]) + "\"/>";
      }
      case Shape::Kind::Ellipse:
        return "<ellipse cx=\"" + num(v[0]) + "\" cy=\"" + num(v[1]) + "\" rx=\"" + num(v[2]) + "\" ry=\"" + num(v[3]) +
               "\" " + fill(s.paint) + "/>";
      case Shape::Kind::Polygon: {
        std::string points;
        for (size_t i = 0; i < v.size(); i += 2) points += (i ? " " : "") + num(v[i]) + "," + num(v[i + 1]);
        return "<polygon points=\"" + points + "\" " + fill(s.paint) + "/>";
      }
    }
    return {};
  };
  const std::vector<double>& c = d.clip.v;
  defs += "    <clipPath id=\"square\"><rect x=\"" + num(c[0]) + "\" y=\"" + num(c[1]) + "\" width=\"" + num(c[2]) +
          "\" height=\"" + num(c[3]) + "\" rx=\"" + num(c[4]) + "\"/></clipPath>\n";
  for (const Shape& s : d.shapes) body += "    " + element(s) + "\n";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" viewBox=\"0 0 512 512\">\n"
         "  <defs>\n" +
         defs + "  </defs>\n  <g clip-path=\"url(#square)\">\n" + body + "  </g>\n</svg>\n";
}

Status writePng(const std::string& path, const Drawing& d, int size) {
  const std::vector<uint8_t> rgba = paint(d, size);
  if (stbi_write_png(path.c_str(), size, size, 4, rgba.data(), size * 4) == 0)
    return Status::failure("cannot write " + path);
  return Status::success();
}

Status writeSvg(const std::string& path, const Drawing& d) {
  std::ofstream f(path, std::ios::binary);
  f << svg(d);
  f.close();
  if (!f) return Status::failure("cannot write " + path);
  return Status::success();
}

}  // namespace rb::appicon
