// UI components: the canvas, graphics (images and texts), group alpha, clipping, and the
// pointer handlers that buttons and scroll areas build on. They are plain data for the
// renderer plus the rules of hit testing; drawing lives in the render module.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ContentVersion.h"
#include "platform/core/Math.h"
#include "platform/core/Signal.h"
#include "platform/scene/Component.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/ShaderParams.h"

namespace rb {

// Pixels held on the CPU; the renderer uploads them on first use (and again when `version`
// changes).
struct Texture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4, top row first (one byte a texel when alphaOnly)
  // White with only its alpha stored, one byte a texel (a glyph atlas): a quarter of the memory
  // on the CPU and in the driver, drawn exactly as the four-byte white would be.
  bool alphaOnly = false;
  std::string name;
  uint64_t version = freshContentVersion();  // a new one after the pixels change
  uint64_t id() const { return reinterpret_cast<uintptr_t>(this); }
};

struct Sprite {
  std::shared_ptr<Texture> texture;
  Rect uv{0, 0, 1, 1};
  std::string name;
  Vec2 pixelSize() const { return texture ? Vec2{texture->width * uv.w, texture->height * uv.h} : Vec2{}; }
};

// The root of a UI tree. Its rectangle is the screen, measured in reference pixels: the
// canvas scales by min(screen width / 1080, screen height / 1920), so the 1080 × 1920
// reference always fits and the longer side of other shapes gets extra room.
class Canvas : public Behaviour {
 public:
  Canvas();
  Vec2 referenceResolution{1080, 1920};
  int sortingOrder = 0;
  // Screen pixels per canvas pixel for the current screen.
  float scaleFactor() const;
  // Canvas size in reference pixels for the current screen.
  Vec2 canvasSize() const;
  Vec2 screenToCanvas(Vec2 screen) const { return screen / scaleFactor(); }
  Vec2 canvasToScreen(Vec2 canvas) const { return canvas * scaleFactor(); }
  // Follows the screen size; called by the event system and the renderer each frame.
  void refresh();
  void awake() override;
  void onEnable() override;
  void onDisable() override;
};

// Fades and gates a subtree: alpha multiplies down the tree; interactable and
// blocksRaycasts switch off buttons and hit testing below.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Clips the subtree to this rectangle (axis-aligned).
class RectMask : public Component {};

class Button;
class AlphaMask;

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
  // Parameters of the UI shader this graphic draws with (a shine, say); none: the plain look.
  // Shared between graphics until one takes a copy.
  std::shared_ptr<ShaderParams> material;
  // The colour to draw: `color` tinted by the button this graphic belongs to, if any.
  Color displayColor() const;

 private:
  friend class Button;
  Button* tintedBy_ = nullptr;
};

enum class ImageType : uint8_t { Simple, Filled };
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin =
      0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right, 2 top, 3 left
  float fillAmount = 1;
  bool fillClockwise = true;
  bool preserveAspect = false;
  float cornerRadius = 0;  // canvas pixels; rounded rectangle when > 0
  float outlineWidth = 0;
  Color outlineColor = Color::clear();
  // When its alpha > 0, the colour at the bottom edge (a vertical gradient from `color`).
  Color gradientBottom = Color::clear();
  // Multiplies the alpha, stretched over the rectangle (a scratch card's cover); none: opaque.
  std::shared_ptr<const AlphaMask> alphaMask;
};

enum class TextAnchor : uint8_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class FontStyle : uint8_t { Regular, Bold, Icon };

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;     // UTF-8
  float fontSize = 48;  // canvas pixels
  FontStyle fontStyle = FontStyle::Regular;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  float lineSpacing = 1.f;
  // Shrinks the font (down to minFontSize) until the text fits the rectangle.
  bool bestFit = false;
  float minFontSize = 16;
  Color shadowColor = Color::clear();
  Vec2 shadowOffset{0, -4};

  // Size the text would take in canvas pixels (width limited by maxWidth when wrapping).
  // The renderer installs a measurer with real font metrics; the fallback estimates.
  Vec2 preferredSize(float maxWidth = 1e9f) const;
  using Measurer = std::function<Vec2(const Text&, float maxWidth)>;
  static void setMeasurer(Measurer m);
};

struct PointerEvent {
  Vec2 canvasPosition;  // where the pointer is, in the hit canvas's space
  Vec2 pressCanvasPosition;
  Vec2 delta;  // movement since the last event, canvas pixels
  Canvas* canvas = nullptr;
};

// Implemented by components that react to the pointer. Events bubble from the hit graphic
// up to the first ancestor (itself included) with a handler.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown(const PointerEvent&) {}
  virtual void onPointerUp(const PointerEvent&) {}
  // The pointer moved while the press this handler took is held (each frame it moved, from
  // the press on, with no drag threshold).
  virtual void onPointerMove(const PointerEvent&) {}
  virtual void onPointerClick(const PointerEvent&) {}
  // Whether this handler takes pointer events now (a disabled button does not).
  virtual bool acceptsPointer() const { return true; }
};

// Implemented by scroll areas; a press that moves past the drag threshold becomes a drag and
// no click follows.
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void onBeginDrag(const PointerEvent&) {}
  virtual void onDrag(const PointerEvent&) {}
  virtual void onEndDrag(const PointerEvent&) {}
};

// A pressable control. Clicks fire onClick; the target graphic (by default the node's own
// graphic) is tinted for pressed and disabled, and the node scales a little while pressed.
class Button : public Behaviour, public PointerHandler {
 public:
  Signal<> onClick;
  bool interactable = true;
  Graphic* targetGraphic = nullptr;
  Color normalColor = Color::white();
  Color pressedColor{0.85f, 0.85f, 0.85f, 1};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.6f};
  float pressedScale = 0.95f;

  bool isPressed() const { return pressed_; }
  // Interactable itself and under interactable groups.
  bool isInteractable() const;
  // Runs the click as if the player had pressed the button (keyboard shortcuts, scripts).
  void press();

  void awake() override;
  void onDisable() override;
  void onDestroy() override;
  void setTargetGraphic(Graphic* g);
  void onPointerDown(const PointerEvent&) override;
  void onPointerUp(const PointerEvent&) override;
  void onPointerClick(const PointerEvent&) override;
  bool acceptsPointer() const override { return isInteractable(); }
  // Colour multiplier for the target graphic in the current state.
  Color tint() const;

 private:
  bool pressed_ = false;
  Vec3 baseScale_{1, 1, 1};
  bool scaled_ = false;
};

// Effective alpha of a node from the canvas groups above it (1 without groups).
float groupAlpha(const Node* n);
// False when a canvas group above the node switches interaction or hit testing off.
bool groupInteractable(const Node* n);
bool groupBlocksRaycasts(const Node* n);

}  // namespace rb
