/*
 * Turns anchors, pivots, offsets and size deltas into actual sizes, transforms and bounds for UI
 * rectangles. Nothing is cached: each query recurses through parentRect() towards the canvas root,
 * which supplies its own size and an identity transform, so a change to a parent shows in the next
 * query. The setters run the same arithmetic backwards and store the result in anchoredPosition
 * and sizeDelta.
 */
#include "platform/scene/RectTransform.h"

#include <cmath>

#include "platform/scene/Node.h"

namespace rb {

Affine2 Affine2::inverse() const {
  float det = a * d - b * c;
  // A nearly singular matrix, such as one with a zero scale, yields the identity instead of a
  // division by almost zero.
  if (std::fabs(det) < 1e-12f) return {};
  float id = 1.f / det;
  Affine2 r{d * id, -b * id, -c * id, a * id, 0, 0};
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

Affine2 Affine2::rotateDeg(float deg) {
  float r = deg * kDeg2Rad;
  float cs = std::cos(r), sn = std::sin(r);
  return {cs, sn, -sn, cs, 0, 0};
}

RectTransform* RectTransform::parentRect() const {
  // Ancestors without a RectTransform are skipped, so their position, rotation and scale do not
  // enter the layout.
  for (Node* p = node()->parent(); p; p = p->parent())
    if (p->rectTransform()) return p->rectTransform();
  return nullptr;
}

Vec2 RectTransform::size() const {
  if (isCanvasRoot_) return rootSize_;
  RectTransform* pr = parentRect();
  Vec2 ps = pr ? pr->size() : Vec2{0, 0};
  return {(anchorMax.x - anchorMin.x) * ps.x + sizeDelta.x, (anchorMax.y - anchorMin.y) * ps.y + sizeDelta.y};
}

Rect RectTransform::rect() const {
  Vec2 s = size();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Affine2 RectTransform::localToCanvas() const {
  if (isCanvasRoot_) return {};
  RectTransform* pr = parentRect();
  Vec2 ps = pr ? pr->size() : Vec2{0, 0};
  Vec2 pp = pr ? pr->pivot : Vec2{0, 0};
  // Children of the root are placed from its bottom-left corner, whatever its pivot. With a
  // 1080-wide root, centre anchors and anchoredPosition.x = 100, the pivot lands at 540 + 100 =
  // 640; under a 400-wide ordinary parent with pivot 0.5 it is 200 + 100 - 200 = 100.
  if (pr && pr->isCanvasRoot_) pp = {0, 0};
  // Pivot position relative to the parent's pivot.
  Vec2 anchorLo{anchorMin.x * ps.x, anchorMin.y * ps.y};
  Vec2 span{(anchorMax.x - anchorMin.x) * ps.x, (anchorMax.y - anchorMin.y) * ps.y};
  Vec2 pivotInParent =
      anchorLo + Vec2{span.x * pivot.x, span.y * pivot.y} + anchoredPosition - Vec2{pp.x * ps.x, pp.y * ps.y};
  Vec3 sc = node()->localScale();
  float rz = node()->localEulerAngles().z;
  Affine2 local = Affine2::translate(pivotInParent) * Affine2::rotateDeg(rz) * Affine2::scale({sc.x, sc.y});
  return pr ? pr->localToCanvas() * local : local;
}

Rect RectTransform::canvasRect() const {
  Affine2 m = localToCanvas();
  Rect r = rect();
  Vec2 pts[4] = {m.apply({r.x, r.y}), m.apply({r.xMax(), r.y}), m.apply({r.x, r.yMax()}),
                 m.apply({r.xMax(), r.yMax()})};
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (auto& p : pts) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::containsCanvasPoint(Vec2 p) const {
  Vec2 local = localToCanvas().inverse().apply(p);
  return rect().contains(local);
}

void RectTransform::stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

Vec2 RectTransform::offsetMin() const {
  return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vec2 RectTransform::offsetMax() const {
  return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

void RectTransform::setOffsets(Vec2 mn, Vec2 mx) {
  sizeDelta = mx - mn;
  anchoredPosition = {mn.x + sizeDelta.x * pivot.x, mn.y + sizeDelta.y * pivot.y};
}

void RectTransform::setSize(Vec2 s) {
  RectTransform* pr = parentRect();
  Vec2 ps = pr ? pr->size() : Vec2{0, 0};
  // Inverts size(): with anchors 0 to 1 in a 1080-wide parent, asking for 500 stores -580. A later
  // change of the parent's width therefore still changes this width.
  sizeDelta = {s.x - (anchorMax.x - anchorMin.x) * ps.x, s.y - (anchorMax.y - anchorMin.y) * ps.y};
}

}  // namespace rb
