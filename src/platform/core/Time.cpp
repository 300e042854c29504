/*
 * Turns each frame's real length into the shared clocks that the rest of the game reads.
 */
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>

namespace rb {

void Time::advance(float unscaledDelta) {
  unscaledDelta = std::max(0.f, unscaledDelta);
  s_.unscaledDeltaTime = unscaledDelta;
  s_.deltaTime = std::min(unscaledDelta, kMaxDeltaTime) * s_.timeScale;
  s_.time += s_.deltaTime;
  const double before = s_.unscaledTime;
  s_.unscaledTime += unscaledDelta;
  ++s_.frameCount;
  // At rate 10, going from 0.19 to 0.21 s moves the floor from 1 to 2.
  s_.idleStep = s_.idleRate <= 0 || s_.frameCount == 1 ||
                std::floor(s_.unscaledTime * s_.idleRate) != std::floor(before * s_.idleRate);
}

void Time::reset() { s_ = TimeState{}; }

}  // namespace rb
