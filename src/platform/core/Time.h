// Frame time, read anywhere through static accessors. One frame loop (the Engine) advances it;
// tests can drive it by hand through Time::advance.
#pragma once

#include <cstdint>

namespace rb {

struct TimeState {
  float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
  double time = 0, unscaledTime = 0;
  int64_t frameCount = 0;
  float idleRate = 0;
  bool idleStep = true;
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

  // Decorations that only idle (a hint that breathes, the slow loops of a level waiting behind
  // a menu) move in steps of 1/rate seconds when the rate is above zero, all on the same beat of
  // the unscaled clock: a window that keeps still frames then draws that many frames a second
  // on a menu, not the display's rate. 0 (the default, and headless runs): every frame.
  static void setIdleRate(float framesPerSecond) { s_.idleRate = framesPerSecond > 0 ? framesPerSecond : 0; }
  static float idleRate() { return s_.idleRate; }
  // Whether idle decorations move in this frame: the frame crossed a step of the idle rate.
  static bool idleStep() { return s_.idleStep; }

  // Starts a new frame whose real length was `unscaledDelta` seconds.
  static void advance(float unscaledDelta);
  // Back to frame 0, time 0, scale 1, idle decorations moving every frame.
  static void reset();

 private:
  static inline TimeState s_{};
};

}  // namespace rb
