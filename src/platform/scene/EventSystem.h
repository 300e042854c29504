// Pointer routing for the UI. Once per frame (before behaviours update) it finds the topmost
// hit-testable graphic under the pointer across every canvas, answers "is the pointer over a
// UI element", and sends down / move / up / click / drag events to the handlers.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Object.h"

namespace rb {

class Node;
class Canvas;
class Graphic;
class PointerHandler;
class DragHandler;

class EventSystem {
 public:
  // Canvas pixels a press may travel before it counts as a drag.
  float dragThreshold = 24.f;

  void process();
  // The pointer is over a hit-testable graphic of some canvas.
  bool isPointerOverUI() const { return overUI_; }
  // The topmost hit-testable graphic's node under a screen position, or nullptr.
  Node* raycast(Vec2 screen, Canvas** hitCanvas = nullptr) const;
  Node* hoveredNode() const { return hovered_.get(); }
  // Re-evaluates the hover state now (after a screen change in a test, say).
  void refreshHover();
  // Enabled canvases in drawing order (lowest sorting order first, then by enabling order).
  const std::vector<Canvas*>& canvases() const;
  void addCanvas(Canvas* c);
  void removeCanvas(Canvas* c);

 private:
  mutable std::vector<Canvas*> canvases_;
  mutable bool canvasOrderDirty_ = false;
  bool overUI_ = false;
  Ref<Node> hovered_;
  Ref<Node> pressNode_;  // node of the handler that got the press
  Ref<Node> dragNode_;
  Canvas* pressCanvas_ = nullptr;
  Vec2 pressPos_{}, lastPos_{};
  bool dragging_ = false;
};

}  // namespace rb
