// The game's application icon: a sunrise over the two-lane railway, gold notes on the lanes and
// the runner's ball hopping between them, in the interface's palette. The picture is one list
// of shapes in a 512 x 512 box; the same list is rasterised into the PNG sizes of the icon theme
// and written as the scalable SVG, so the two cannot tell different stories.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace rb::appicon {

constexpr double kBox = 512.0;  // the drawing's coordinate box, y down as in SVG

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
  Rgba withAlpha(double alpha) const { return {r, g, b, alpha}; }
};

struct Stop {
  double at;  // 0..1 along the gradient
  Rgba color;
};

// A fill: solid (one stop), linear between two points, or radial around a centre. Gradients
// pad: before the first stop and past the last one the end colours hold.
struct Paint {
  enum class Kind { Solid, Linear, Radial } kind = Kind::Solid;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // linear: from (x1, y1) to (x2, y2); radial: centre (x1, y1), radius x2
  std::vector<Stop> stops;
  Rgba at(double x, double y) const;
};

struct Shape {
  enum class Kind { RoundRect, Polygon, Ellipse, RoundRectRim } kind;
  std::vector<double>
      v;  // RoundRect/Rim: x, y, w, h, radius (Rim: + width); Polygon: x0, y0, x1, y1 ...; Ellipse: cx, cy, rx, ry
  Paint paint;
  bool covers(double x, double y) const;
};

struct Drawing {
  Shape clip;                 // a rounded square: nothing is drawn outside it
  std::vector<Shape> shapes;  // painted in order, each over the ones before
};

Drawing drawing();

// RGBA, row by row from the top, not premultiplied.
std::vector<uint8_t> paint(const Drawing& d, int size);
std::string svg(const Drawing& d);

Status writePng(const std::string& path, const Drawing& d, int size);
Status writeSvg(const std::string& path, const Drawing& d);

}  // namespace rb::appicon
