// What the screens need from screens of other modules that are shared by several of them,
// plugged by the wiring room (src/app). A screen module's own ports sit in its <Module>Ports.h.
#pragma once

#include "platform/core/Port.h"

namespace rb {

struct ScreenPorts {
  // ChallengeLevelUIPanel.Show(isOver, star, type, count, isPop): the start view (isOver false),
  // or the result view of a challenge run with `star` stars, `count` the day's best before it.
  static inline Port<void(bool, int, int, int, bool)> showChallengeLevel{"screens.showChallengeLevel"};
  // The song preview's sound-wave display goes away. Optional: the display is not built yet.
  static inline OptionalPort<void()> hideSoundWave{"screens.hideSoundWave"};
};

}  // namespace rb
