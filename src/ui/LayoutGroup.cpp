/*
 * Computes where a group's active children go and writes that straight into their rectangles. Both
 * Rebuild methods walk the children in sibling order, skip those that are asleep or have no
 * rectangle, so they leave no gap, and hand each result to placeTopLeft.
 */
#include "ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"

namespace rb {

namespace {

// Hangs a child from the group's top-left corner by its own top-left corner.
void placeTopLeft(RectTransform* r, Vec2 at, Vec2 size) {
  r->anchorMin = r->anchorMax = {0, 1};
  r->pivot = {0, 1};
  // y grows upwards, so a distance down from the top edge is negated.
  r->anchoredPosition = {at.x, -at.y};
  r->sizeDelta = size;
}

}  // namespace

void HorizontalOrVerticalLayoutGroup::Rebuild() {
  const RectTransform* own = node()->rectTransform();
  if (!own) return;
  const Vec2 size = own->size();
  const float innerW = size.x - padding.left - padding.right;
  const float innerH = size.y - padding.top - padding.bottom;
  int shown = 0;
  for (const auto& c : node()->children())
    if (c->activeSelf() && c->rectTransform()) ++shown;
  if (shown == 0) return;
  const float length = vertical_ ? innerH : innerW;
  // A length of 320 with spacing 10 and three children gives (320 - 20) / 3 = 100 each.
  const float share = (length - spacing * static_cast<float>(shown - 1)) / static_cast<float>(shown);
  float along = vertical_ ? padding.top : padding.left;
  for (const auto& c : node()->children()) {
    RectTransform* r = c->rectTransform();
    if (!c->activeSelf() || !r) continue;
    // Read before placeTopLeft moves the anchors, since a stretched child's size depends on them.
    Vec2 s = r->size();
    if (vertical_) {
      if (expandChildren) s.y = share;
      if (controlCross) s.x = innerW;
      placeTopLeft(r, {padding.left, along}, s);
      along += s.y + spacing;
    } else {
      if (expandChildren) s.x = share;
      if (controlCross) s.y = innerH;
      placeTopLeft(r, {along, padding.top}, s);
      along += s.x + spacing;
    }
  }
}

int GridLayoutGroup::columns() const {
  if (constraintCount > 0) return constraintCount;
  const RectTransform* own = node()->rectTransform();
  if (!own) return 1;
  const float inner = own->size().x - padding.left - padding.right;
  const float step = cellSize.x + spacing.x;
  if (step <= 0) return 1;
  // The last cell needs no spacing after it, so one is added to the width: 320 inside, cells of
  // 100 and spacing 10 give 330 / 110 = 3.
  return std::max(1, static_cast<int>(std::floor((inner + spacing.x) / step)));
}

void GridLayoutGroup::Rebuild() {
  if (!node()->rectTransform()) return;
  const int cols = columns();
  int i = 0;
  for (const auto& c : node()->children()) {
    RectTransform* r = c->rectTransform();
    if (!c->activeSelf() || !r) continue;
    // columns() is at least 1, so the division holds; with 3 columns, i = 4 lands in column 1, row
    // 1.
    const float x = padding.left + static_cast<float>(i % cols) * (cellSize.x + spacing.x);
    const float y = padding.top + static_cast<float>(i / cols) * (cellSize.y + spacing.y);
    placeTopLeft(r, {x, y}, cellSize);
    ++i;
  }
}

}  // namespace rb
