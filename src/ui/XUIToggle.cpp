/*
 * Keeps on/off toggles and the groups that tie them together. A click or a scripted press goes
 * through setIsOn, which stores the value, lets the group switch its other members off, redraws
 * the mark and then signals the change. The listener that awake adds answers that signal by
 * playing the animation or showing the mark's children. Toggle and group hold each other by Ref,
 * so either may die first.
 */
#include "ui/XUIToggle.h"

#include "platform/scene/Node.h"
#include "ui/UIAnimation.h"
#include "ui/UIToggleGroup.h"

namespace rb {

// ---------------------------------------------------------------- group

void UIToggleGroup::RegisterToggle(XUIToggle* t) {
  std::erase_if(toggles_, [](const Ref<XUIToggle>& r) { return r.expired(); });
  for (auto& r : toggles_)
    if (r.get() == t) return;
  toggles_.emplace_back(t);
}

void UIToggleGroup::UnregisterToggle(XUIToggle* t) {
  std::erase_if(toggles_, [t](const Ref<XUIToggle>& r) { return r.expired() || r.get() == t; });
}

// Returns a copy of the live members, so the loops below keep their own list even if a listener
// registers or unregisters a toggle meanwhile.
std::vector<XUIToggle*> UIToggleGroup::toggles() const {
  std::vector<XUIToggle*> out;
  for (auto& r : toggles_)
    if (XUIToggle* t = r.get()) out.push_back(t);
  return out;
}

void UIToggleGroup::NotifyToggleOn(XUIToggle* t) {
  for (XUIToggle* o : toggles())
    if (o != t && o->isOn()) o->setIsOn(false);
}

bool UIToggleGroup::AnyTogglesOn() const {
  for (XUIToggle* t : toggles())
    if (t->isOn()) return true;
  return false;
}

void UIToggleGroup::SetAllTogglesOff() {
  for (XUIToggle* t : toggles())
    if (t->isOn()) t->setIsOn(false);
}

// ---------------------------------------------------------------- toggle

bool XUIToggle::isInteractable() const { return interactable && groupInteractable(node()); }

void XUIToggle::setGroup(UIToggleGroup* g) {
  if (group_.get() == g) return;
  if (UIToggleGroup* old = group_.get()) old->UnregisterToggle(this);
  group_ = g;
  if (g) {
    g->RegisterToggle(this);
    // A toggle that joins while on wins over the member that was on before.
    if (isOn_) g->NotifyToggleOn(this);
  }
}

void XUIToggle::setIsOn(bool on, bool notify) {
  if (isOn_ == on) return;
  // Stored before the group is told, so listeners of the members being switched off already see
  // this toggle as on.
  isOn_ = on;
  if (UIToggleGroup* g = group_.get(); g && on) g->NotifyToggleOn(this);
  applyGraphic();
  // With notify false the animation and the mark's children stay as they are too, since
  // valueChanged hangs on this signal; only the mark's alpha follows.
  if (notify) onValueChanged.invoke(on);
}

void XUIToggle::applyGraphic() {
  if (graphic) graphic->color.a = isOn_ ? 1.f : 0.f;
}

void XUIToggle::awake() {
  keep(onValueChanged.add([this](bool on) { valueChanged(on); }));
  if (!uiAnimation) uiAnimation = node()->getComponentInChildren<UIAnimation>(true);
  checkMarkChilds.clear();
  if (graphic) {
    // The graphic's own node is collected too; it is skipped when children are shown/hidden.
    std::vector<RectTransform*> rects;
    graphic->node()->getComponentsInChildren<RectTransform>(rects, true);
    for (RectTransform* r : rects) checkMarkChilds.push_back(r->node());
  }
  applyGraphic();
  if (uiAnimation) {
    // currentValueStatus stays at -1 here, so the first change afterwards plays the animation
    // whichever way it goes.
    if (isOn_) uiAnimation->Play({}, 1);
  } else if (isOn_) {
    DisplayMarkChilds();
  } else {
    HideMarkChilds();
  }
}

void XUIToggle::onDestroy() {
  if (UIToggleGroup* g = group_.get()) g->UnregisterToggle(this);
  group_.reset();
}

void XUIToggle::valueChanged(bool on) {
  if (uiAnimation && static_cast<int>(on) != currentValueStatus) {
    currentValueStatus = on ? 1 : 0;
    uiAnimation->Play({}, on ? 1 : 0);
  } else if (on) {
    DisplayMarkChilds();
  } else {
    HideMarkChilds();
  }
}

void XUIToggle::DisplayMarkChilds() {
  for (Node* n : checkMarkChilds)
    if (!graphic || n->name() != graphic->node()->name()) n->setActive(true);
}

void XUIToggle::HideMarkChilds() {
  for (Node* n : checkMarkChilds)
    if (!graphic || n->name() != graphic->node()->name()) n->setActive(false);
}

void XUIToggle::press() {
  if (!isInteractable() || !isActiveAndEnabled()) return;
  onPointerDown({});
  onPointerClick({});
}

void XUIToggle::onPointerDown(const PointerEvent&) {
  if (onToggleSelect) onToggleSelect(this);
}

void XUIToggle::onPointerClick(const PointerEvent&) {
  if (!isInteractable()) return;
  // A group that may not be empty keeps its member on; the click still reaches the row.
  UIToggleGroup* g = group_.get();
  const bool keptOn = isOn_ && g && !g->allowSwitchOff;
  if (!keptOn) setIsOn(!isOn_);
  if (onToggleClick) onToggleClick(this);
}

}  // namespace rb
