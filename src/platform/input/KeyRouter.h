// Keyboard keys and gamepad buttons into Input, for every input backend alike (SDL's events,
// a script). Space, Enter and the gamepad's south button are the level's tap keys during play;
// while a menu is open (Input::menuKeys) they act on the menu only: no tap, no press at the tap
// point, so one key press never both taps the level and presses a menu's button. A key keeps
// the part it went down with until it comes up: a tap key held while a menu opens still lets
// go of its tap. The gamepad's d-pad is the arrow keys, and its south button is Enter on menus.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/Input.h"

namespace rb {

enum class PadButton : uint8_t { South, Up, Down, Left, Right };

class KeyRouter {
 public:
  // `tap` presses (true) and lets go of (false) the level's tap.
  explicit KeyRouter(std::function<void(bool down)> tap) : tap_(std::move(tap)) {}

  // `at`: when it happened (Input::key's).
  void key(Key k, bool down, double at = Input::kNoTime);
  void pad(PadButton b, bool down, double at = Input::kNoTime);
  // Forgets what is held (the window lost focus): held menu keys come up, held taps are
  // dropped without a release (the caller lets go of the pointer itself).
  void reset();

 private:
  enum class Part : uint8_t { None, Tap, Menu };
  // Space, Enter, south: the tap keys, each with the part it went down with.
  enum Source : uint8_t { kSpace, kEnter, kSouth, kSources };
  void route(Source s, Key menuKey, bool down, double at);

  std::function<void(bool)> tap_;
  Part held_[kSources] = {};
};

}  // namespace rb
