// A plain toggle group: at most one member is on; with allowSwitchOff false a click on the
// member that is on leaves it on.
#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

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
  // The live members, in the order they joined.
  std::vector<XUIToggle*> toggles() const;

 private:
  // Members may die before the group (or the group before them): both sides hold weak links.
  std::vector<Ref<XUIToggle>> toggles_;
};

}  // namespace rb
