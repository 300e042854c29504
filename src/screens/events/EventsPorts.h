// What the board screens need from screens of other modules, plugged by the wiring room
// (src/app).
#pragma once

#include "platform/core/Port.h"

namespace rb {

struct EventsPorts {
  // NewRoleOnTrialUIPanel.Init(): the role trial offer, made after the board game closes when
  // the player has completed exactly one song and was never offered the trial.
  static inline Port<void()> offerRoleTrial{"events.offerRoleTrial"};
  // The home screen redraws its board button (hidden once the board is finished). Optional:
  // the home screen's board buttons and their countdown come with its pop-up scheduler.
  static inline OptionalPort<void()> boardClosed{"events.boardClosed"};
};

}  // namespace rb
