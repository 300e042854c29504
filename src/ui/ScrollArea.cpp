#include "ui/ScrollArea.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"

namespace rb {

namespace {

// Below this speed (pixels per second) a coasting view has stopped.
constexpr float kStopSpeed = 4.f;
// Faster than this a press on the view stops it instead of pressing a row in it.
constexpr float kBlockSpeed = 60.f;
// The drag speed at a release is measured over this last stretch of the drag.
constexpr double kVelocityWindow = 0.1;

// How far past an end the content shows for `overshoot` pixels of finger travel: it gives
// less the further it is pulled, and never more than the view's length.
float rubber(float overshoot, float viewLength) {
  if (viewLength <= 0) return 0;
  const float a = std::fabs(overshoot);
  const float shown = (1.f - 1.f / (a * 0.55f / viewLength + 1.f)) * viewLength;
  return overshoot < 0 ? -shown : shown;
}

// A critically damped spring from `current` towards `target` that takes about `time`
// seconds, with `velocity` carried from frame to frame; it never passes the target.
float springTo(float current, float target, float& velocity, float time, float dt) {
  time = std::max(0.0001f, time);
  const float omega = 2.f / time;
  const float x = omega * dt;
  const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = 0;
  }
  return out;
}

float& axis(Vec2& v, int a) { return a == 0 ? v.x : v.y; }
float axis(const Vec2& v, int a) { return a == 0 ? v.x : v.y; }

}  // namespace

ScrollArea::ScrollArea() {
  wantUpdate();
  wantLateUpdate();
}

ScrollArea::~ScrollArea() = default;

ScrollArea* ScrollArea::Create(Node* parent, const ScrollAreaDesc& d) {
  RectTransform *content = nullptr, *handle = nullptr;
  Node* n = BuildFrame(parent, d, content, handle);
  auto* a = n->addComponent<ScrollArea>();
  a->content = content;
  a->horizontal = d.horizontal;
  a->vertical = d.vertical;
  a->scrollbarHandle = handle;
  return a;
}

Node* ScrollArea::BuildFrame(Node* parent, const ScrollAreaDesc& d, RectTransform*& content, RectTransform*& handle) {
  Node* n = kit::box(parent, d.name, d.anchor, d.pos, d.size);
  n->addComponent<RectMask>();
  // A clear hit area: a press between the rows still grabs the view.
  Image* hit = n->addComponent<Image>();
  hit->color = Color::clear();
  Node* c = n->createChild("Content");
  auto* cr = c->addComponent<RectTransform>();
  if (d.vertical && !d.horizontal) {
    cr->anchorMin = {0, 1};
    cr->anchorMax = {1, 1};
  } else if (d.horizontal && !d.vertical) {
    cr->anchorMin = {0, 0};
    cr->anchorMax = {0, 1};
  } else {
    cr->anchorMin = cr->anchorMax = {0, 1};
  }
  cr->pivot = {0, 1};
  cr->anchoredPosition = {};
  cr->sizeDelta = {};
  c->addComponent<CanvasGroup>();
  content = cr;
  handle = nullptr;
  if (d.scrollbar) {
    Node* bar = n->createChild("ScrollBar");
    auto* br = bar->addComponent<RectTransform>();
    if (d.vertical) {
      br->anchorMin = {1, 0};
      br->anchorMax = {1, 1};
      br->pivot = {1, 0.5f};
      br->sizeDelta = {10, -24};
      br->anchoredPosition = {-6, 0};
    } else {
      br->anchorMin = {0, 0};
      br->anchorMax = {1, 0};
      br->pivot = {0.5f, 0};
      br->sizeDelta = {-24, 10};
      br->anchoredPosition = {0, 6};
    }
    Node* h = bar->createChild("Handle");
    handle = h->addComponent<RectTransform>();
    Image* img = h->addComponent<Image>();
    img->color = kit::Palette::textSecondary.withAlpha(0);
    img->cornerRadius = 5;
    img->raycastTarget = false;
    h->setActive(false);
  }
  return n;
}

// ---- position ---------------------------------------------------------------------------------

Vec2 ScrollArea::viewSize() const { return node()->rectTransform() ? node()->rectTransform()->size() : Vec2{}; }

Vec2 ScrollArea::contentSize() const { return content ? content->size() : Vec2{}; }

Vec2 ScrollArea::contentTopLeft() const {
  const RectTransform* v = node()->rectTransform();
  if (!v || !content) return {};
  // The content is a child of the viewport: its pivot sits at its anchors plus its anchored
  // position, measured from the viewport's pivot (the rectangle model's placement rule). Its
  // corner is worked out from the pivot so a content anchored by its top-left corner (the
  // usual) adds nothing to the anchored position, keeping a long list's offset exact.
  const Vec2 ps = v->size(), pp = v->pivot;
  const RectTransform* c = content;
  const Vec2 lo{c->anchorMin.x * ps.x, c->anchorMin.y * ps.y};
  const Vec2 span{(c->anchorMax.x - c->anchorMin.x) * ps.x, (c->anchorMax.y - c->anchorMin.y) * ps.y};
  const Vec2 pivot =
      c->anchoredPosition + (lo + Vec2{span.x * c->pivot.x, span.y * c->pivot.y} - Vec2{pp.x * ps.x, pp.y * ps.y});
  const Vec2 s = c->size();
  return {pivot.x - c->pivot.x * s.x, pivot.y + (1 - c->pivot.y) * s.y};
}

Vec2 ScrollArea::offset() const {
  const RectTransform* v = node()->rectTransform();
  if (!v || !content) return {};
  const Rect view = v->rect();
  const Vec2 c = contentTopLeft();
  return {view.x - c.x, c.y - view.yMax()};
}

Vec2 ScrollArea::maxOffset() const {
  const Vec2 v = viewSize(), c = contentSize();
  return {std::max(0.f, c.x - v.x), std::max(0.f, c.y - v.y)};
}

Vec2 ScrollArea::clampOffset(Vec2 o) const {
  const Vec2 m = maxOffset();
  return {std::clamp(o.x, 0.f, m.x), std::clamp(o.y, 0.f, m.y)};
}

void ScrollArea::placeAt(Vec2 o) {
  if (!content) return;
  const Vec2 d = o - offset();
  if (horizontal) content->anchoredPosition.x -= d.x;
  if (vertical) content->anchoredPosition.y += d.y;
}

void ScrollArea::setOffset(Vec2 o) {
  StopMovement();
  placeAt(o);
}

Vec2 ScrollArea::normalizedPosition() const {
  const Vec2 o = offset(), m = maxOffset();
  return {m.x > 0 ? o.x / m.x : 0.f, m.y > 0 ? 1.f - o.y / m.y : 1.f};
}

void ScrollArea::setNormalizedPosition(Vec2 p) {
  const Vec2 m = maxOffset();
  setOffset({p.x * m.x, (1.f - p.y) * m.y});
}

void ScrollArea::setHorizontalNormalizedPosition(float x) { setNormalizedPosition({x, normalizedPosition().y}); }
void ScrollArea::setVerticalNormalizedPosition(float y) { setNormalizedPosition({normalizedPosition().x, y}); }

// ---- motion -----------------------------------------------------------------------------------

void ScrollArea::Fling(Vec2 v) {
  glide_.active = false;
  velocity_ = {horizontal ? v.x : 0.f, vertical ? v.y : 0.f};
}

void ScrollArea::StopMovement() {
  velocity_ = {};
  glide_.active = false;
}

void ScrollArea::ScrollTo(Vec2 target, float seconds, Ease ease) {
  target = clampOffset(target);
  if (!horizontal) target.x = offset().x;
  if (!vertical) target.y = offset().y;
  if (seconds <= 0) {
    setOffset(target);
    return;
  }
  velocity_ = {};
  glide_ = Glide{.active = true,
                 .fromWheel = false,
                 .from = offset(),
                 .to = target,
                 .elapsed = 0,
                 .duration = seconds,
                 .ease = ease};
}

bool ScrollArea::isMoving() const {
  if (dragging_ || glide_.active || velocity_ != Vec2{}) return true;
  const Vec2 o = offset();
  return o != clampOffset(o) && movementType == MovementType::Elastic && !held_;
}

void ScrollArea::setHeld(bool held) {
  held_ = held;
  if (held) StopMovement();
}

void ScrollArea::step(float dt) {
  if (!content) return;
  if (dragging_) {
    sample();
    return;
  }
  if (held_) return;
  if (glide_.active) {
    glide_.elapsed += dt;
    const float f = glide_.duration > 0 ? std::min(1.f, glide_.elapsed / glide_.duration) : 1.f;
    placeAt(Vec2::lerp(glide_.from, glide_.to, evaluateEase(glide_.ease, f)));
    if (f >= 1) glide_.active = false;
    return;
  }
  const Vec2 m = maxOffset();
  const Vec2 was = offset();
  Vec2 o = was;
  for (int a = 0; a < 2; ++a) {
    float& v = axis(velocity_, a);
    if (!(a == 0 ? horizontal : vertical)) {
      v = 0;
      continue;
    }
    float& p = axis(o, a);
    const float hi = axis(m, a);
    const float over = p < 0 ? p : p > hi ? p - hi : 0.f;
    if (over != 0 && movementType == MovementType::Elastic) {
      // Springs back, carrying what speed it had as the spring's.
      const float end = p - over;
      p = springTo(p, end, v, elasticity, dt);
      if (std::fabs(p - end) < 0.5f) {
        p = end;
        v = 0;
      }
    } else if (over != 0 && movementType == MovementType::Clamped) {
      p -= over;
      v = 0;
    } else if (inertia && v != 0) {
      p += v * dt;
      v *= std::pow(decelerationRate, dt);
      if (std::fabs(v) < kStopSpeed) v = 0;
      if (movementType == MovementType::Clamped && (p < 0 || p > hi)) {
        p = std::clamp(p, 0.f, hi);
        v = 0;
      }
    } else {
      v = 0;
    }
  }
  if (o != was) placeAt(o);
}

bool ScrollArea::pointerOverMe() const {
  if (!Engine::exists()) return false;
  // The innermost scroll area above what the pointer is over.
  for (const Node* n = Engine::current().events().hoveredNode(); n; n = n->parent())
    if (const ScrollArea* a = n->getComponent<ScrollArea>(); a && a->isActiveAndEnabled()) return a == this;
  return false;
}

void ScrollArea::takeWheel(Vec2 notches) {
  if (wheelHandler && wheelHandler(notches)) return;
  if (dragging_ || !content) return;
  Vec2 d{};
  if (vertical) d.y = -notches.y * wheelStep;
  if (horizontal) d.x = (notches.x - (vertical ? 0.f : notches.y)) * wheelStep;
  // Notches in quick succession add up: the next one starts from where the last was going.
  const Vec2 base = glide_.active && glide_.fromWheel ? glide_.to : clampOffset(offset());
  const Vec2 target = clampOffset(base + d);
  if (target == clampOffset(offset()) && !glide_.active) return;
  ScrollTo(target, wheelTime, Ease::OutCubic);
  glide_.fromWheel = true;
}

void ScrollArea::sample() {
  samples_[sampleNext_] = {Time::unscaledTime(), offset()};
  sampleNext_ = (sampleNext_ + 1) % samples_.size();
  sampleCount_ = std::min(sampleCount_ + 1, samples_.size());
}

Vec2 ScrollArea::dragVelocity() const {
  if (sampleCount_ < 2) return {};
  const size_t n = samples_.size();
  const Sample& newest = samples_[(sampleNext_ + n - 1) % n];
  const double now = Time::unscaledTime();
  if (newest.time < now - kVelocityWindow) return {};  // the finger rested before it let go
  const Sample* oldest = &newest;
  for (size_t i = 2; i <= sampleCount_; ++i) {
    const Sample& s = samples_[(sampleNext_ + n - i) % n];
    if (s.time < now - kVelocityWindow) break;
    oldest = &s;
  }
  const double span = newest.time - oldest->time;
  if (span < 1e-4) return {};
  const Vec2 v = (newest.offset - oldest->offset) / static_cast<float>(span);
  return {horizontal ? v.x : 0.f, vertical ? v.y : 0.f};
}

float ScrollArea::pointerScale() const {
  const RectTransform* r = node()->rectTransform();
  if (!r) return 1.f;
  const Affine2 m = r->localToCanvas();
  const float s = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  return s > 1e-4f ? s : 1.f;
}

void ScrollArea::setBlocking(bool on) {
  if (on == blocking_ && contentGroup_) return;
  if (!contentGroup_ && content) contentGroup_ = content->node()->getOrAddComponent<CanvasGroup>();
  if (!contentGroup_) return;
  blocking_ = on;
  contentGroup_->blocksRaycasts = on;
}

void ScrollArea::notifyIfMoved() {
  if (!content) return;
  const Vec2 o = offset(), s = contentSize();
  if (notifiedOnce_ && o == notified_ && s == notifiedSize_) return;
  const bool first = !notifiedOnce_;
  notified_ = o;
  notifiedSize_ = s;
  notifiedOnce_ = true;
  positionChanged();
  if (!first) onValueChanged.invoke(normalizedPosition());
}

// ---- behaviour and pointer ------------------------------------------------------------------

void ScrollArea::awake() {
  if (!node()->rectTransform()) node()->addComponent<RectTransform>();
}

void ScrollArea::onDisable() {
  dragging_ = false;
  StopMovement();
  setBlocking(true);
}

void ScrollArea::update() {
  const float dt = Time::unscaledDeltaTime();
  // A press on a moving view stops it: the finger caught it.
  if (Input::pointerPressedThisFrame() && !dragging_ && pointerOverMe()) StopMovement();
  const Vec2 wheel = Input::wheelDelta();
  if ((wheel.x != 0 || wheel.y != 0) && pointerOverMe()) takeWheel(wheel);
  step(dt);
  // While the view moves, a press lands on the view itself, not on a row going by under it.
  setBlocking(!dragging_ && std::fabs(velocity_.x) < kBlockSpeed && std::fabs(velocity_.y) < kBlockSpeed);
  notifyIfMoved();
}

void ScrollArea::lateUpdate() {
  // Moves made by others (a tween, a list growing its content) are told in the same frame.
  notifyIfMoved();
  updateScrollbar(Time::unscaledDeltaTime());
}

void ScrollArea::onPointerDown(const PointerEvent&) { StopMovement(); }

void ScrollArea::onBeginDrag(const PointerEvent& e) {
  if (!content) return;
  StopMovement();
  dragging_ = true;
  dragPointerStart_ = e.canvasPosition;
  dragOffsetStart_ = offset();
  sampleCount_ = 0;
  sample();
  onDragBegan.invoke(e);
}

void ScrollArea::onDrag(const PointerEvent& e) {
  if (!dragging_) return;
  const Vec2 moved = (e.canvasPosition - dragPointerStart_) / pointerScale();
  Vec2 raw = dragOffsetStart_;
  if (horizontal) raw.x -= moved.x;
  if (vertical) raw.y += moved.y;
  const Vec2 inRange = clampOffset(raw);
  if (movementType == MovementType::Clamped) {
    raw = inRange;
  } else if (movementType == MovementType::Elastic) {
    const Vec2 view = viewSize();
    for (int a = 0; a < 2; ++a) {
      const float over = axis(raw, a) - axis(inRange, a);
      if (over != 0) axis(raw, a) = axis(inRange, a) + rubber(over, axis(view, a));
    }
  }
  placeAt(raw);
  sample();
  onDragged.invoke(e);
}

void ScrollArea::onEndDrag(const PointerEvent& e) {
  if (!dragging_) return;
  dragging_ = false;
  releaseVelocity_ = dragVelocity();
  velocity_ = inertia ? releaseVelocity_ : Vec2{};
  onDragEnded.invoke(e);
}

void ScrollArea::updateScrollbar(float dt) {
  RectTransform* h = scrollbarHandle;
  if (!h) return;
  const int a = vertical ? 1 : 0;
  const float view = axis(viewSize(), a), whole = axis(contentSize(), a);
  Node* hn = h->node();
  if (whole <= view + 0.5f) {
    if (hn->activeSelf()) hn->setActive(false);
    barAlpha_ = 0;
    return;
  }
  if (!hn->activeSelf()) hn->setActive(true);
  const RectTransform* track = h->parentRect();
  const float length = track ? axis(track->size(), a) : view;
  const float handle = std::min(length, std::max(48.f, length * view / whole));
  const Vec2 p = normalizedPosition();
  const float along = std::clamp(a == 1 ? 1.f - p.y : p.x, 0.f, 1.f) * (length - handle);
  if (a == 1) {
    h->anchorMin = {0, 1};
    h->anchorMax = {1, 1};
    h->pivot = {0.5f, 1};
    h->sizeDelta = {0, handle};
    h->anchoredPosition = {0, -along};
  } else {
    h->anchorMin = {0, 0};
    h->anchorMax = {0, 1};
    h->pivot = {0, 0.5f};
    h->sizeDelta = {handle, 0};
    h->anchoredPosition = {along, 0};
  }
  // Brighter while the view moves, quieter at rest.
  const float target = isMoving() ? 0.9f : 0.45f;
  barAlpha_ += (target - barAlpha_) * std::min(1.f, dt * 8.f);
  if (Image* img = hn->getComponent<Image>()) img->color.a = barAlpha_;
}

}  // namespace rb
