// A plain toggle group: at most one member is on; with allowSwitchOff false a click on the
// member that is on leaves it on.
#pragma once

#include <vector>

#include "platform/scene/Component.h"

namespace rb {

class XUIToggle;

class UIToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  void RegisterToggle(XUIToggle* t);
  void UnregisterToggle(XUIToggle* t);
  // Turns every other member off (they hear their value change).
  void NotifyToggleOn(XUIToggle* t);
  bool AnyTogglesOn() const;
  void SetAllTogglesOff();
  const std::vector<XUIToggle*>& toggles() const { return toggles_; }

 private:
  std::vector<XUIToggle*> toggles_;
};

}  // namespace rb
