/*
 * Folds events into a lasting held state and edges that stay until endFrame(). A press and release
 * between two frames leave both edges set, so a quick tap is still seen.
 */
#include "platform/core/Input.h"

namespace rb {

Input::State Input::s_{};
Screen::State Screen::s_{};

void Input::press(Vec2 p, double at) {
  s_.pointer = p;
  if (!s_.held) {
    s_.pressedEdge = true;
    s_.pressTime = at;
  }
  s_.held = true;
}

void Input::release(Vec2 p, double at) {
  s_.pointer = p;
  if (s_.held) {
    s_.releasedEdge = true;
    s_.releaseTime = at;
  }
  s_.held = false;
}

void Input::key(Key k, bool down, double at) {
  size_t i = idx(k);
  // Repeated downs of a held key make no new edge and keep the first time.
  if (down && !s_.keyHeld[i]) {
    s_.keyDown[i] = true;
    s_.keyDownTime[i] = at;
  }
  if (!down && s_.keyHeld[i]) s_.keyUp[i] = true;
  s_.keyHeld[i] = down;
}

void Input::endFrame() {
  s_.pressedEdge = s_.releasedEdge = s_.tapKeyEdge = false;
  s_.pressTime = s_.releaseTime = kNoTime;
  s_.wheel = {};
  s_.keyDown.fill(false);
  s_.keyUp.fill(false);
  s_.keyDownTime = NoTimes();
  s_.typed.clear();
}

void Input::reset() { s_ = State{}; }

}  // namespace rb
