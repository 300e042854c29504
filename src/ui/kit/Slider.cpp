/*
 * Turns pointer positions and key presses into a whole number within a range, shown as a partly
 * filled track with a handle. Both kinds of input go through change(), which has SetValue() clamp
 * and redraw, then fires onValueChanged if the number moved. slider() builds the nodes and hands
 * over the range and parts before the first SetValue(), because redraw() reads them.
 */
#include "ui/kit/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"

namespace rb::kit {

void Slider::SetValue(int v) {
  // With maxValue below minValue the upper bound becomes minValue, since std::clamp needs ordered
  // bounds.
  value_ = std::clamp(v, minValue, std::max(minValue, maxValue));
  redraw();
}

// Inverse of the handle placement in redraw(). On a 480 wide slider with a 64 handle the span is
// 416, so a pointer 240 from the left edge gives (240 - 32) / 416 = 0.5, or 50 in 0 to 100.
int Slider::ValueAt(float canvasX) const {
  const RectTransform* rt = node()->rectTransform();
  if (!rt || maxValue <= minValue) return minValue;
  const Rect r = rt->canvasRect();
  // The handle's middle stays on the track: its ends are half a handle in from the sides.
  const float span = r.w - handleSize;
  if (span <= 0) return minValue;
  const float t = std::clamp((canvasX - r.x - handleSize * 0.5f) / span, 0.f, 1.f);
  return minValue + static_cast<int>(std::lround(t * static_cast<float>(maxValue - minValue)));
}

void Slider::onPointerDown(const PointerEvent& e) {
  if (acceptsPointer()) change(ValueAt(e.canvasPosition.x));
}

void Slider::onPointerMove(const PointerEvent& e) {
  if (acceptsPointer()) change(ValueAt(e.canvasPosition.x));
}

bool Slider::acceptsPointer() const { return interactable && isActiveAndEnabled() && groupInteractable(node()); }

bool Slider::FocusKey(Key key) {
  // Steps may overshoot, as change() clamps them: 98 + 5 gives 100, and another Right fires
  // nothing.
  switch (key) {
    case Key::Left: change(value_ - keyStep); return true;
    case Key::Right: change(value_ + keyStep); return true;
    case Key::Home: change(minValue); return true;
    case Key::End: change(maxValue); return true;
    default: return false;
  }
}

void Slider::change(int v) {
  const int before = value_;
  SetValue(v);
  if (value_ != before) onValueChanged.invoke(value_);
}

void Slider::redraw() {
  const float t = maxValue > minValue ? float(value_ - minValue) / float(maxValue - minValue) : 0.f;
  if (fill) fill->fillAmount = t;
  // The handle hangs by its left edge, so a quarter of the range puts it at 0.25 × 416 = 104.
  if (handle)
    if (RectTransform* h = handle->rectTransform(); h && node()->rectTransform())
      h->anchoredPosition.x = t * std::max(0.f, node()->rectTransform()->size().x - handleSize);
}

Slider* slider(Node* parent, const SliderDesc& d) {
  // The whole area takes the pointer (an invisible hit target), so a thumb need not find the
  // thin track.
  Node* root = panel(parent, {.name = d.name,
                              .anchor = d.anchor,
                              .pos = d.pos,
                              .size = d.size,
                              .color = Color{0, 0, 0, 0},
                              .radius = d.size.y * 0.5f});
  const float handleSize = std::min(d.size.y, 64.f);
  const float trackHeight = 20;
  // At the default 480 × 96 the track is 416 × 20, inset by half a handle, so the fill ends under
  // the handle's middle.
  Node* track = panel(root, {.name = "Track",
                             .anchor = Anchor::Fill,
                             .size = {-handleSize, trackHeight - d.size.y},
                             .color = Palette::surface,
                             .radius = trackHeight * 0.5f,
                             .outline = Palette::outline,
                             .outlineWidth = 2,
                             .blocksClicks = false});
  Node* f = panel(track, {.name = "Fill",
                          .color = Palette::accentLight(d.theme),
                          .radius = trackHeight * 0.5f,
                          .gradientBottom = Palette::accentDark(d.theme),
                          .blocksClicks = false});
  Image* fillImage = f->getComponent<Image>();
  fillImage->type = ImageType::Filled;
  fillImage->fillMethod = FillMethod::Horizontal;
  Node* handle = panel(root, {.name = "Handle",
                              .anchor = Anchor::Left,
                              .size = {handleSize, handleSize},
                              .color = Palette::textPrimary,
                              .radius = handleSize * 0.5f,
                              .outline = Palette::accentDark(d.theme),
                              .outlineWidth = 4,
                              .blocksClicks = false});
  auto* s = root->addComponent<Slider>();
  s->minValue = d.min;
  s->maxValue = d.max;
  s->keyStep = d.keyStep;
  s->fill = fillImage;
  s->handle = handle;
  s->handleSize = handleSize;
  // Must follow the range: 150 in a 0 to 200 slider would otherwise be held to the default
  // maximum, 100.
  s->SetValue(d.value);
  if (d.onChange) s->keep(s->onValueChanged.add(d.onChange));
  return s;
}

}  // namespace rb::kit
