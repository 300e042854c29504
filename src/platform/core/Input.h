// Pointer and keyboard state for the current frame. Backends (SDL events, a script, a test)
// feed it between frames; game code reads it. Positions are screen pixels with the origin at
// the bottom-left corner, y growing upward. Only the first finger is the pointer.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace rb {

enum class Key : uint8_t {
  Space,
  Enter,
  Escape,
  A,
  Left,
  Right,
  Up,
  Down,
  Tab,
  Backspace,
  F1,
  Shift,
  PageUp,
  PageDown,
  Home,
  End,
  F11,
  Count
};

class Input {
 public:
  // ---- read by the game
  static Vec2 pointerPosition() { return s_.pointer; }
  static bool pointerPressedThisFrame() { return s_.pressedEdge; }
  static bool pointerHeld() { return s_.held; }
  static bool pointerReleasedThisFrame() { return s_.releasedEdge; }
  // When this frame's press and release happened, in seconds of unscaled game time (the clock
  // of Time::unscaledTime(), between the previous frame and this one), or NaN when the backend
  // could not tell: a rhythm game judges a tap by the moment of the finger, not of the frame.
  static double pointerPressTime() { return s_.pressTime; }
  static double pointerReleaseTime() { return s_.releaseTime; }
  static constexpr double kNoTime = std::numeric_limits<double>::quiet_NaN();
  static bool keyPressed(Key k) { return s_.keyDown[idx(k)]; }
  static bool keyHeld(Key k) { return s_.keyHeld[idx(k)]; }
  static bool keyReleased(Key k) { return s_.keyUp[idx(k)]; }
  // When this frame's press of `k` happened (as pointerPressTime), or NaN.
  static double keyPressTime(Key k) { return s_.keyDownTime[idx(k)]; }
  // How far the mouse wheel turned this frame, in notches (fractions from a touchpad): x to
  // the right, y away from the player (the way that scrolls a list back to its top).
  static Vec2 wheelDelta() { return s_.wheel; }
  // True when a key or button acting as a tap (Space, Enter, gamepad south) went down.
  static bool tapKeyPressed() { return s_.tapKeyEdge; }
  // True while a menu is open: Space, Enter and the gamepad's south button then act on the
  // menu and do not tap. The UI sets it as menus open and close; the backends read it as they
  // turn a key into a tap or a menu key.
  static bool menuKeys() { return s_.menuKeys; }
  // The text typed this frame (UTF-8, as the keyboard's layout made it), empty most frames.
  static const std::string& typedText() { return s_.typed; }
  static void setMenuKeys(bool on) { s_.menuKeys = on; }

  // ---- fed by backends
  static void setPointer(Vec2 p) { s_.pointer = p; }
  // `at`: when it happened, on the clock of Time::unscaledTime() (kNoTime: unknown).
  static void press(Vec2 p, double at = kNoTime);
  static void release(Vec2 p, double at = kNoTime);
  static void key(Key k, bool down, double at = kNoTime);
  static void tapKey() { s_.tapKeyEdge = true; }
  // Adds to this frame's wheel turn.
  static void wheel(Vec2 notches) { s_.wheel = s_.wheel + notches; }
  // Adds to this frame's typed text.
  static void type(std::string_view text) { s_.typed += text; }
  // Clears the per-frame edges; the frame loop calls it after a frame has run.
  static void endFrame();
  static void reset();

 private:
  static constexpr size_t idx(Key k) { return static_cast<size_t>(k); }
  static constexpr std::array<double, static_cast<size_t>(Key::Count)> NoTimes() {
    std::array<double, static_cast<size_t>(Key::Count)> a{};
    for (double& t : a) t = kNoTime;
    return a;
  }
  struct State {
    Vec2 pointer{};
    Vec2 wheel{};
    double pressTime = kNoTime, releaseTime = kNoTime;
    bool held = false, pressedEdge = false, releasedEdge = false, tapKeyEdge = false, menuKeys = false;
    std::array<bool, static_cast<size_t>(Key::Count)> keyDown{}, keyHeld{}, keyUp{};
    std::array<double, static_cast<size_t>(Key::Count)> keyDownTime = NoTimes();
    std::string typed;
  };
  static State s_;
};

// The size of the drawable area in pixels and the display's refresh rate.
class Screen {
 public:
  static int width() { return s_.width; }
  static int height() { return s_.height; }
  static float dpiScale() { return s_.dpiScale; }
  static int refreshRate() { return s_.refreshRate; }
  static void set(int w, int h, float dpiScale = 1.f) {
    s_.width = w > 0 ? w : 1;
    s_.height = h > 0 ? h : 1;
    s_.dpiScale = dpiScale;
  }
  static void setRefreshRate(int hz) { s_.refreshRate = hz > 0 ? hz : 60; }

 private:
  struct State {
    int width = 540, height = 960;
    float dpiScale = 1.f;
    int refreshRate = 60;
  };
  static State s_;
};

}  // namespace rb
