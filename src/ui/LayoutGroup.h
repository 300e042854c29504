// Layout groups: a rectangle that places its active children in a column, a row or a grid,
// in sibling order from the top-left corner, at the end of each frame (late update) or at once
// through Rebuild. They own their children's placement: anchors and pivot go to the top-left,
// the position follows the group. The scroll areas' content rectangles carry them (a list
// view's items, a pager's pages).
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace rb {

struct LayoutPadding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Behaviour {
 public:
  LayoutGroup() { wantLateUpdate(); }
  LayoutPadding padding;
  void lateUpdate() override { Rebuild(); }
  // Places the children now.
  virtual void Rebuild() = 0;
};

// A column (vertical) or a row (horizontal). Each child keeps its own length along the axis
// unless `expandChildren` shares the group's length out evenly; across the axis a child
// spans the group (less the padding) when `controlCross`, else keeps its own size.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool expandChildren = false;
  bool controlCross = true;
  void Rebuild() override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  bool vertical_;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

// Cells of `cellSize` with `spacing` between them, row by row; `constraintCount` columns (0:
// as many as fit the group's width).
class GridLayoutGroup : public LayoutGroup {
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing{};
  int constraintCount = 0;
  void Rebuild() override;
  // The columns the grid lays out now.
  int columns() const;
};

}  // namespace rb
