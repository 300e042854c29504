// A toggle: an on/off control with a check-mark graphic, optionally in a UIToggleGroup. When
// the toggle carries a UIAnimation (on itself or below), turning on plays it backward (mode 1)
// and turning off forward (mode 0); without one, the children of the check-mark graphic are
// shown or hidden.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Signal.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ui.h"

namespace rb {

class UIAnimation;
class UIToggleGroup;

class XUIToggle : public Behaviour, public PointerHandler {
 public:
  bool interactable = true;
  // The check mark: drawn while on.
  Graphic* graphic = nullptr;
  Signal<bool> onValueChanged;

  std::function<void(XUIToggle*)> onToggleClick;
  std::function<void(XUIToggle*)> onToggleSelect;
  std::vector<Node*> checkMarkChilds;
  UIAnimation* uiAnimation = nullptr;
  int currentValueStatus = -1;

  bool isOn() const { return isOn_; }
  // Sets the value (a group turns its other members off); value listeners hear of a change
  // only when `notify` is set.
  void setIsOn(bool on, bool notify = true);
  UIToggleGroup* group() const { return group_.get(); }
  void setGroup(UIToggleGroup* g);
  bool isInteractable() const;
  // Runs a press and a click as the pointer would (keyboard focus, scripts).
  void press();

  void SetClickEvent(std::function<void(XUIToggle*)> fn) { onToggleClick = std::move(fn); }
  void SetSelectEvent(std::function<void(XUIToggle*)> fn) { onToggleSelect = std::move(fn); }
  void DisplayMarkChilds();
  void HideMarkChilds();

  void awake() override;
  void onDestroy() override;
  void onPointerDown(const PointerEvent&) override;
  void onPointerClick(const PointerEvent&) override;
  bool acceptsPointer() const override { return isInteractable(); }

 private:
  void valueChanged(bool on);
  void applyGraphic();
  bool isOn_ = false;
  Ref<UIToggleGroup> group_;
};

}  // namespace rb
