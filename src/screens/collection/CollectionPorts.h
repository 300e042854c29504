// What the roles and skin screens need from screens of other modules, plugged by the wiring room
// (src/app). The level, the profile, the currency bar and the gold offer are called directly.
#pragma once

#include "platform/core/Port.h"

namespace rb {

struct CollectionPorts {
  // The home screen under the roles screen: its controls out of the way (false, HideUI) and
  // back (true, ShowUI).
  static inline Port<void(bool)> showHomeControls{"collection.showHomeControls"};
  // The home screen's roles badge off (HideRedPoint(2)).
  static inline Port<void()> hideRolesBadge{"collection.hideRolesBadge"};
  // The home screen's trial countdown from this many seconds (SetUpdateRoleTrialTime).
  static inline Port<void(int)> startTrialCountdown{"collection.startTrialCountdown"};
  // The settlement screen's way on to the next song (NextButtonCilck), once the skin-progress
  // screen is done.
  static inline Port<void()> settlementNext{"collection.settlementNext"};
};

}  // namespace rb
