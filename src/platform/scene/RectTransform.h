// UI rectangles in the usual canvas model. A rectangle sits in its parent's rectangle by
// anchors (fractions of the parent), a pivot (fraction of itself), an anchored position (the
// pivot's offset from the anchor point, in canvas pixels) and a size delta (size beyond the
// anchor span). Canvas space is the canvas root's: origin at the bottom-left, y up, in
// reference pixels (1080 × 1920 on a phone-shaped window).
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace rb {

// 2D affine transform [a c tx; b d ty].
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Affine2 inverse() const;
  static Affine2 translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2 rotateDeg(float deg);
  static Affine2 scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
};

class RectTransform : public Component {
 public:
  RectTransform() { kinds_ |= kKindRectTransform; }

  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};

  // Size of the rectangle in canvas pixels (before this node's scale).
  Vec2 size() const;
  // The rectangle in its own space: the pivot is the origin (x = −pivot.x × width …).
  Rect rect() const;
  // From this rectangle's own space to canvas space (pivot placement, z rotation, scale).
  Affine2 localToCanvas() const;
  // Axis-aligned bounds in canvas space.
  Rect canvasRect() const;
  // True when a canvas-space point lies inside the rectangle (rotation respected).
  bool containsCanvasPoint(Vec2 p) const;
  // The canvas-space position of the pivot.
  Vec2 canvasPosition() const { return localToCanvas().apply({0, 0}); }

  // Fill the parent exactly: anchors (0,0)–(1,1), zero offsets.
  void stretch();
  void setAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Offsets of the lower-left and upper-right corners from their anchors.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void setOffsets(Vec2 min, Vec2 max);
  void setSize(Vec2 s);  // keeps the pivot where it is

  // The rectangle of the parent (the canvas's own for the root), or nullptr at the top.
  RectTransform* parentRect() const;

 private:
  friend class Canvas;
  // Set on the canvas root: its size follows the screen.
  bool isCanvasRoot_ = false;
  Vec2 rootSize_{1080, 1920};
};

}  // namespace rb
