// One-shot timers written as routines: the caller starts them on its scheduler with itself as
// the owner, so a timer never outlives the object that asked for it:
//
//   Engine::current().scheduler().start(this, XTimer::Timing(0.5f, [this] { Close(); }));
//
// Frame time is scaled by default; UI animations pass TimeMode::Unscaled so they keep running
// while the level is paused.
#pragma once

#include <functional>

#include "platform/scene/Routine.h"

namespace rb {

class XTimer {
 public:
  // Waits one frame, then ticks.
  static Routine FrameNext(std::function<void()> tick);
  // Waits `time` seconds, then ticks.
  static Routine Timing(float time, std::function<void()> tick, TimeMode mode = TimeMode::Scaled);
  // Ticks once per frame with the elapsed time (the frame time is added before each tick, the
  // first tick comes in the frame the routine starts) while the elapsed time is below `time`,
  // then ends. The last tick may see a value above `time`; callers clamp.
  static Routine InTimingPa(float time, std::function<void(float)> tick, std::function<void()> end,
                            TimeMode mode = TimeMode::Scaled);
};

}  // namespace rb
