/*
 * Coroutines that wait and then call back; an empty callback is skipped, but the wait still
 * happens.
 */
#include "ui/XTimer.h"

#include "platform/core/Time.h"

namespace rb {

Routine XTimer::FrameNext(std::function<void()> tick) {
  co_await wait::nextFrame();
  if (tick) tick();
}

Routine XTimer::Timing(float time, std::function<void()> tick, TimeMode mode) {
  co_await wait::seconds(time, mode);
  if (tick) tick();
}

Routine XTimer::InTimingPa(float time, std::function<void(float)> tick, std::function<void()> end, TimeMode mode) {
  float elapsed = 0;
  // With time 0.05 and frames of 0.02 the ticks get 0.02, 0.04 and 0.06.
  while (elapsed < time) {
    elapsed += mode == TimeMode::Unscaled ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (tick) tick(elapsed);
    co_await wait::nextFrame();
  }
  if (end) end();
}

}  // namespace rb
