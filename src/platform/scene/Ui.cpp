/*
 * Works out how the screen maps to canvas units, what a node inherits from the groups above it,
 * how big a text is, and how a button looks and fires. A canvas is listed with the event system
 * while enabled, and refresh pushes its current size into its root rectangle. Group state is not
 * cached: it is looked up through the parents on each call, so a changed group takes effect at
 * once. A button and its graphic point at each other, and the graphic asks the button for its tint
 * whenever its colour is read.
 */
#include "platform/scene/Ui.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/Node.h"

namespace rb {

// ---------------------------------------------------------------- canvas

Canvas::Canvas() = default;

void Canvas::awake() {
  RectTransform* rt = node()->getOrAddComponent<RectTransform>();
  rt->isCanvasRoot_ = true;
  rt->pivot = {0, 0};
  refresh();
}

void Canvas::onEnable() {
  if (Engine::exists()) Engine::current().events().addCanvas(this);
}

void Canvas::onDisable() {
  if (Engine::exists()) Engine::current().events().removeCanvas(this);
}

float Canvas::scaleFactor() const {
  float sx = static_cast<float>(Screen::width()) / referenceResolution.x;
  float sy = static_cast<float>(Screen::height()) / referenceResolution.y;
  float s = std::min(sx, sy);
  // A screen with a zero side would give 0 here, and canvasSize and screenToCanvas divide by the
  // result.
  return s > 0 ? s : 1.f;
}

Vec2 Canvas::canvasSize() const {
  float s = scaleFactor();
  // With the default reference, a 1440 × 1920 screen scales by min(1.333, 1) = 1, giving a canvas
  // of 1440 × 1920.
  return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

void Canvas::refresh() {
  if (RectTransform* rt = node()->rectTransform()) rt->rootSize_ = canvasSize();
}

// ---------------------------------------------------------------- groups

static const CanvasGroup* groupOf(const Node* n) { return n->getComponent<CanvasGroup>(); }

float groupAlpha(const Node* n) {
  float a = 1;
  for (const Node* p = n; p; p = p->parent()) {
    if (const CanvasGroup* g = groupOf(p)) {
      a *= g->alpha;
      // This group's own alpha is already in the product; only the groups above it are skipped.
      if (g->ignoreParentGroups) break;
    }
  }
  return a;
}

bool groupInteractable(const Node* n) {
  for (const Node* p = n; p; p = p->parent()) {
    if (const CanvasGroup* g = groupOf(p)) {
      // Tested before ignoreParentGroups, so a group cut off from its parents still applies its
      // own switch.
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) break;
    }
  }
  return true;
}

bool groupBlocksRaycasts(const Node* n) {
  for (const Node* p = n; p; p = p->parent()) {
    if (const CanvasGroup* g = groupOf(p)) {
      if (!g->blocksRaycasts) return false;
      if (g->ignoreParentGroups) break;
    }
  }
  return true;
}

// ---------------------------------------------------------------- graphics

Color Graphic::displayColor() const {
  if (!tintedBy_) return color;
  Color t = tintedBy_->tint();
  return {color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a};
}

namespace {
Text::Measurer g_measurer;

// Fallback metrics without a font: an average glyph is about 0.55 em wide.
Vec2 estimate(const Text& t, float maxWidth) {
  float em = t.fontSize;
  float glyph = em * 0.55f;
  float line = em * 1.2f * t.lineSpacing;
  float width = 0, best = 0;
  int lines = 1;
  // Count UTF-8 code points, not bytes.
  for (size_t i = 0; i < t.text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(t.text[i]);
    if ((c & 0xC0) == 0x80) continue;
    if (c == '\n') {
      best = std::max(best, width);
      width = 0;
      ++lines;
      continue;
    }
    width += glyph;
    if (t.wrap && width > maxWidth) {
      // The glyph that overflowed opens the next line. At font size 100 a glyph is 55 wide: with
      // maxWidth 120 the third makes 165, so this line closes at 110 and the next starts at 55.
      best = std::max(best, width - glyph);
      width = glyph;
      ++lines;
    }
  }
  best = std::max(best, width);
  return {best, lines * line};
}
}  // namespace

Vec2 Text::preferredSize(float maxWidth) const {
  return g_measurer ? g_measurer(*this, maxWidth) : estimate(*this, maxWidth);
}

void Text::setMeasurer(Measurer m) { g_measurer = std::move(m); }

// ---------------------------------------------------------------- button

void Button::awake() {
  if (!targetGraphic) setTargetGraphic(node()->getComponent<Graphic>());
  baseScale_ = node()->localScale();
}

void Button::setTargetGraphic(Graphic* g) {
  // Another button may have claimed the graphic since; its link must stay.
  if (targetGraphic && targetGraphic->tintedBy_ == this) targetGraphic->tintedBy_ = nullptr;
  targetGraphic = g;
  if (g) g->tintedBy_ = this;
}

void Button::onDestroy() {
  // The graphic holds a raw pointer that displayColor follows, so it must not outlive the button.
  if (targetGraphic && targetGraphic->tintedBy_ == this) targetGraphic->tintedBy_ = nullptr;
}

bool Button::isInteractable() const { return interactable && groupInteractable(node()); }

Color Button::tint() const {
  if (!isInteractable()) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

void Button::onDisable() {
  pressed_ = false;
  if (scaled_) {
    node()->setLocalScale(baseScale_);
    scaled_ = false;
  }
}

void Button::onPointerDown(const PointerEvent&) {
  if (!isInteractable()) return;
  pressed_ = true;
  // Without this check a second press before a release would take the shrunken scale as the base,
  // and 0.95 would become 0.9025.
  if (!scaled_) {
    baseScale_ = node()->localScale();
    node()->setLocalScale(baseScale_ * pressedScale);
    scaled_ = true;
  }
}

void Button::onPointerUp(const PointerEvent&) {
  // No interactable test here: a button switched off while held must still get its scale back.
  pressed_ = false;
  if (scaled_) {
    node()->setLocalScale(baseScale_);
    scaled_ = false;
  }
}

void Button::onPointerClick(const PointerEvent&) { press(); }

void Button::press() {
  if (!isInteractable() || !isActiveAndEnabled()) return;
  onClick.invoke();
}

}  // namespace rb
