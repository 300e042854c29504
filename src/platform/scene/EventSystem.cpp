/*
 * Turns the pointer's state into calls on UI handlers. process() searches the canvases from the
 * topmost down, then deals with press, hold and release in that order, so a press and release
 * reported in one frame still make a click. The press fixes the handler nodes and the canvas used
 * for the rest of the gesture, wherever the pointer goes. Handlers are looked up again from their
 * nodes before each call, since a node may die in the middle of a gesture.
 */
#include "platform/scene/EventSystem.h"

#include <algorithm>

#include "platform/core/Input.h"
#include "platform/scene/Node.h"
#include "platform/scene/Ui.h"

namespace rb {
namespace {

struct Hit {
  Node* node = nullptr;
};

// Depth-first in drawing order; the last graphic hit is the topmost.
void raycastTree(Node* n, Vec2 p, bool clipped, Hit& hit) {
  if (!n->activeInHierarchy()) return;
  if (!groupBlocksRaycasts(n)) return;  // nothing below takes the pointer
  RectTransform* rt = n->rectTransform();
  // `clipped` is passed by value, so a mask cuts off its own subtree and leaves its siblings
  // alone.
  if (rt && n->getComponent<RectMask>() && !rt->containsCanvasPoint(p)) clipped = true;
  if (!clipped && rt) {
    if (Graphic* g = n->getComponent<Graphic>(); g && g->raycastTarget && rt->containsCanvasPoint(p)) hit.node = n;
  }
  if (clipped) return;  // a mask hides every descendant outside it
  for (auto& c : n->children()) raycastTree(c.get(), p, clipped, hit);
}

// Climbs from the node that was hit, so a graphic without a handler, such as a label inside a
// button, resolves to its nearest ancestor that has one.
template <typename H>
Node* handlerNode(Node* n) {
  for (Node* p = n; p; p = p->parent())
    for (auto& c : p->components())
      if (dynamic_cast<H*>(c.get())) return p;
  return nullptr;
}

template <typename H>
H* handlerOf(Node* n) {
  if (!n || !n->isAlive()) return nullptr;
  for (auto& c : n->components())
    if (auto* h = dynamic_cast<H*>(c.get())) return h;
  return nullptr;
}

}  // namespace

// Adding a canvas that is already listed keeps its place but still forces a new sort, which picks
// up a changed sortingOrder.
void EventSystem::addCanvas(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
  canvasOrderDirty_ = true;
}

void EventSystem::removeCanvas(Canvas* c) { std::erase(canvases_, c); }

const std::vector<Canvas*>& EventSystem::canvases() const {
  if (canvasOrderDirty_) {
    // Stable, so equal orders keep their place in the list: A(5), B(0), C(5) becomes B, A, C, and
    // raycast() then tries C first.
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    canvasOrderDirty_ = false;
  }
  return canvases_;
}

Node* EventSystem::raycast(Vec2 screen, Canvas** hitCanvas) const {
  const auto& list = canvases();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Canvas* c = *it;
    c->refresh();
    Hit hit;
    raycastTree(c->node(), c->screenToCanvas(screen), false, hit);
    if (hit.node) {
      if (hitCanvas) *hitCanvas = c;
      return hit.node;
    }
  }
  return nullptr;
}

void EventSystem::refreshHover() {
  Node* n = raycast(Input::pointerPosition());
  hovered_ = n;
  overUI_ = n != nullptr;
}

void EventSystem::process() {
  Vec2 screen = Input::pointerPosition();
  Canvas* canvas = nullptr;
  Node* hit = raycast(screen, &canvas);
  hovered_ = hit;
  overUI_ = hit != nullptr;

  // Reads pressPos_, lastPos_ and pressCanvas_ at the time of the call, so `delta` is right only
  // while lastPos_ still holds the previous position; that is why it is updated last. Without a
  // canvas the positions stay in screen units.
  auto makeEvent = [&](Canvas* c) {
    PointerEvent e;
    e.canvas = c;
    e.canvasPosition = c ? c->screenToCanvas(screen) : screen;
    e.pressCanvasPosition = pressCanvas_ ? pressCanvas_->screenToCanvas(pressPos_) : e.canvasPosition;
    e.delta = c ? c->screenToCanvas(screen) - c->screenToCanvas(lastPos_) : screen - lastPos_;
    return e;
  };

  if (Input::pointerPressedThisFrame()) {
    // Resetting lastPos_ too makes the delta zero in the press frame, so the jump from the old
    // pointer position is not reported as a move.
    pressPos_ = lastPos_ = screen;
    pressCanvas_ = canvas;
    dragging_ = false;
    Node* hn = hit ? handlerNode<PointerHandler>(hit) : nullptr;
    pressNode_ = hn;
    dragNode_ = hit ? handlerNode<DragHandler>(hit) : nullptr;
    if (auto* h = handlerOf<PointerHandler>(hn)) h->onPointerDown(makeEvent(canvas));
  }

  if (Input::pointerHeld() && (pressNode_.get() || dragNode_.get())) {
    Canvas* c = pressCanvas_;
    if (screen != lastPos_)
      if (auto* h = handlerOf<PointerHandler>(pressNode_.get())) h->onPointerMove(makeEvent(c));
    Vec2 moved = (c ? c->screenToCanvas(screen) - c->screenToCanvas(pressPos_) : screen - pressPos_);
    // The distance is measured from the press, not from the last frame, so slow movement adds up.
    // At the default of 24, exactly 24 is still a press and 24.5 begins a drag, whose first
    // onDrag() can follow in the same frame.
    if (!dragging_ && dragNode_.get() && moved.length() > dragThreshold) {
      dragging_ = true;
      if (auto* d = handlerOf<DragHandler>(dragNode_.get())) d->onBeginDrag(makeEvent(c));
    }
    if (dragging_ && screen != lastPos_)
      if (auto* d = handlerOf<DragHandler>(dragNode_.get())) d->onDrag(makeEvent(c));
  }

  if (Input::pointerReleasedThisFrame()) {
    Node* pressed = pressNode_.get();
    PointerEvent e = makeEvent(pressCanvas_ ? pressCanvas_ : canvas);
    if (auto* h = handlerOf<PointerHandler>(pressed)) h->onPointerUp(e);
    // A drag ends without a click. Otherwise the release must resolve to the same handler node as
    // the press, though not the same graphic: pressing a button's label and releasing on its icon
    // still clicks.
    if (dragging_) {
      if (auto* d = handlerOf<DragHandler>(dragNode_.get())) d->onEndDrag(e);
    } else if (pressed && hit && handlerNode<PointerHandler>(hit) == pressed) {
      if (auto* h = handlerOf<PointerHandler>(pressed); h && h->acceptsPointer()) h->onPointerClick(e);
    }
    pressNode_.reset();
    dragNode_.reset();
    pressCanvas_ = nullptr;
    dragging_ = false;
  }
  lastPos_ = screen;
}

}  // namespace rb
