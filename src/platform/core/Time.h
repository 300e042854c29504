// Frame time, read anywhere through static accessors. One frame loop (the Engine) advances it;
// tests can drive it by hand through Time::advance.
#pragma once

#include <cstdint>

namespace rb {

struct TimeState {
  float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
  double time = 0, unscaledTime = 0;
  int64_t frameCount = 0;
};

class Time {
 public:
  // Largest scaled delta a single frame may report, so a long stall never teleports the game.
  static constexpr float kMaxDeltaTime = 1.f / 3.f;

  static float deltaTime() { return s_.deltaTime; }  // scaled, clamped to kMaxDeltaTime
  static float unscaledDeltaTime() { return s_.unscaledDeltaTime; }
  static float timeScale() { return s_.timeScale; }
  static void setTimeScale(float s) { s_.timeScale = s < 0.f ? 0.f : s; }
  static double time() { return s_.time; }                  // sum of scaled deltas
  static double unscaledTime() { return s_.unscaledTime; }  // sum of unscaled deltas
  static int64_t frameCount() { return s_.frameCount; }

  // Starts a new frame whose real length was `unscaledDelta` seconds.
  static void advance(float unscaledDelta);
  // Back to frame 0, time 0, scale 1.
  static void reset();

 private:
  static inline TimeState s_{};
};

}  // namespace rb
