#include "platform/input/KeyRouter.h"

namespace rb {

void KeyRouter::key(Key k, bool down) {
  if (k == Key::Space)
    route(kSpace, Key::Space, down);
  else if (k == Key::Enter)
    route(kEnter, Key::Enter, down);
  else
    Input::key(k, down);
}

void KeyRouter::pad(PadButton b, bool down) {
  switch (b) {
    case PadButton::South: route(kSouth, Key::Enter, down); break;
    case PadButton::Up: Input::key(Key::Up, down); break;
    case PadButton::Down: Input::key(Key::Down, down); break;
    case PadButton::Left: Input::key(Key::Left, down); break;
    case PadButton::Right: Input::key(Key::Right, down); break;
  }
}

void KeyRouter::route(Source s, Key menuKey, bool down) {
  // The keyboard's keys are also read as keys during play (a long press ends when its key
  // comes up); the south button is a key only on menus.
  const bool keyboard = s != kSouth;
  if (down) {
    if (held_[s] != Part::None) return;
    const bool menu = Input::menuKeys();
    held_[s] = menu ? Part::Menu : Part::Tap;
    if (keyboard || menu) Input::key(menuKey, true);
    if (!menu && tap_) tap_(true);
    return;
  }
  const Part part = held_[s];
  held_[s] = Part::None;
  if (keyboard || part == Part::Menu) Input::key(menuKey, false);
  if (part == Part::Tap && tap_) tap_(false);
}

void KeyRouter::reset() {
  if (held_[kSpace] != Part::None) Input::key(Key::Space, false);
  if (held_[kEnter] != Part::None || held_[kSouth] == Part::Menu) Input::key(Key::Enter, false);
  for (Part& p : held_) p = Part::None;
}

}  // namespace rb
