// A scroll area in the usual canvas model: this node's rectangle is the viewport (clipped), a
// child rectangle is the content that the finger, the mouse and the wheel move.
//
//   drag       the content follows the pointer; past an end it gives like rubber;
//   release    the content keeps the drag's speed and coasts to an eased stop (inertia); an
//              end overshot springs back;
//   wheel      each notch glides the view on by `wheelStep` pixels, eased, never past an end;
//              the wheel goes to the innermost scroll area under the pointer;
//   a press    on a moving area stops it, and the press presses nothing in it.
//
// Touch and mouse are one pointer, so they behave alike. The position is read and written in
// pixels (offset: x to the right, y down from the top) or normalized (horizontal 0 at the left
// … 1 at the right, vertical 1 at the top … 0 at the bottom). Everything runs on unscaled time,
// so a list scrolls while the level is paused. Screens listen to onValueChanged and the drag
// signals; a subclass lays itself out in positionChanged, in the same frame.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Signal.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ui.h"
#include "platform/tween/Ease.h"
#include "ui/kit/Kit.h"

namespace rb {

class CanvasGroup;

struct ScrollAreaDesc {
  std::string name = "ScrollArea";
  kit::Anchor anchor = kit::Anchor::Fill;
  Vec2 pos{};
  Vec2 size{};
  bool horizontal = false;
  bool vertical = true;
  // A thin handle along the right edge (the bottom edge when only horizontal) that shows
  // where the view is.
  bool scrollbar = true;
};

class ScrollArea : public Behaviour, public PointerHandler, public DragHandler {
 public:
  enum class MovementType {
    Unrestricted,  // the content may be left anywhere
    Elastic,       // past an end it gives while dragged and springs back when let go
    Clamped,       // never past an end
  };

  ScrollArea();
  ~ScrollArea() override;

  // A child of this node; its size is the scrolled extent.
  RectTransform* content = nullptr;
  bool horizontal = false;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds an overshot end takes to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the coasting speed kept after one second
  float wheelStep = 180;            // canvas pixels a wheel notch moves the view
  float wheelTime = 0.18f;          // seconds of the glide a notch starts
  // Takes a wheel turn before the area does (a pager turns pages with it); true when taken.
  std::function<bool(Vec2 notches)> wheelHandler;
  // The scroll position's handle (made by Create); hidden while the content fits.
  RectTransform* scrollbarHandle = nullptr;

  // The normalized position, once in each frame in which the content moved.
  Signal<Vec2> onValueChanged;
  Signal<const PointerEvent&> onDragBegan, onDragged, onDragEnded;

  // A viewport with a clear hit area, a content rectangle ("Content") spanning the viewport
  // across the scrolled axis, and a scroll bar ("ScrollBar/Handle") when asked for.
  static ScrollArea* Create(Node* parent, const ScrollAreaDesc& d);
  // The nodes Create makes, without the component: the viewport, with its content and the
  // scroll bar's handle (null without one) in `content` and `handle`.
  static Node* BuildFrame(Node* parent, const ScrollAreaDesc& d, RectTransform*& content, RectTransform*& handle);

  // ---- position
  Vec2 viewSize() const;
  Vec2 contentSize() const;
  // Pixels scrolled: x from the left end to the right, y from the top end down.
  Vec2 offset() const;
  // Moves the content there at once (not clamped) and stops any motion.
  void setOffset(Vec2 o);
  // The offset of the far ends (0 on an axis whose content fits).
  Vec2 maxOffset() const;
  Vec2 normalizedPosition() const;
  void setNormalizedPosition(Vec2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void setHorizontalNormalizedPosition(float x);
  void setVerticalNormalizedPosition(float y);

  // ---- motion
  // Pixels per second the view moves (offset space).
  Vec2 velocity() const { return velocity_; }
  // The speed of the last drag as it was let go (kept when inertia is off).
  Vec2 releaseVelocity() const { return releaseVelocity_; }
  // Lets the view coast from this speed, as after a flick.
  void Fling(Vec2 velocity);
  void StopMovement();
  // Glides to `target` (clamped into range) in `seconds` with `ease`; at once for 0.
  void ScrollTo(Vec2 target, float seconds = 0.3f, Ease ease = Ease::OutCubic);
  bool isDragging() const { return dragging_; }
  bool isGliding() const { return glide_.active; }
  // Dragged, coasting, gliding or springing back.
  bool isMoving() const;
  // While held the area neither coasts nor springs back: its owner moves it (a pager's glide).
  void setHeld(bool held);

  // ---- behaviour and pointer
  void awake() override;
  void onDisable() override;
  void update() override;
  void lateUpdate() override;
  void onPointerDown(const PointerEvent&) override;
  void onBeginDrag(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  void onEndDrag(const PointerEvent& e) override;

 protected:
  // After the content moved or changed size in a frame (before onValueChanged).
  virtual void positionChanged() {}
  // Sends positionChanged and onValueChanged when the content moved since the last call.
  void notifyIfMoved();
  // Moves the content without touching the motion.
  void placeAt(Vec2 o);
  // The content's top-left corner in this node's own space.
  Vec2 contentTopLeft() const;

 private:
  struct Glide {
    bool active = false;
    bool fromWheel = false;
    Vec2 from, to;
    float elapsed = 0, duration = 0;
    Ease ease = Ease::OutCubic;
  };
  struct Sample {
    double time = 0;
    Vec2 offset;
  };
  void step(float dt);
  void takeWheel(Vec2 notches);
  bool pointerOverMe() const;
  void sample();
  Vec2 dragVelocity() const;
  float pointerScale() const;
  Vec2 clampOffset(Vec2 o) const;
  void updateScrollbar(float dt);
  void setBlocking(bool on);

  bool dragging_ = false;
  bool held_ = false;
  Vec2 velocity_{}, releaseVelocity_{};
  Vec2 dragPointerStart_{}, dragOffsetStart_{};
  Glide glide_;
  std::array<Sample, 8> samples_{};
  size_t sampleCount_ = 0, sampleNext_ = 0;
  Vec2 notified_{};
  Vec2 notifiedSize_{};
  bool notifiedOnce_ = false;
  CanvasGroup* contentGroup_ = nullptr;
  bool blocking_ = true;
  float barAlpha_ = 0;
};

}  // namespace rb
