#include "platform/core/Time.h"

#include <algorithm>

namespace rb {

void Time::advance(float unscaledDelta) {
  unscaledDelta = std::max(0.f, unscaledDelta);
  s_.unscaledDeltaTime = unscaledDelta;
  s_.deltaTime = std::min(unscaledDelta, kMaxDeltaTime) * s_.timeScale;
  s_.time += s_.deltaTime;
  s_.unscaledTime += unscaledDelta;
  ++s_.frameCount;
}

void Time::reset() { s_ = TimeState{}; }

}  // namespace rb
