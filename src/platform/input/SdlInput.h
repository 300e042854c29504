// SDL events into Input and AppLifecycle: the mouse and the first touch finger are the
// pointer (further fingers are ignored, and SDL's mouse events made from touches are dropped
// so a touch counts once) and the mouse wheel a per-frame turn; Space, Enter and a game
// controller's south button press and release at the tap point, unless a menu is open: then
// they, the arrows, Tab, the paging keys and the d-pad are the menu's keys (KeyRouter); window focus, minimise / hide /
// restore and quit go to AppLifecycle. Attached controllers also play the haptic soft-impact pulse (Haptics) as a short
// rumble.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/InputScript.h"
#include "platform/input/KeyRouter.h"

namespace rb {

class SdlInput {
 public:
  // Starts SDL's event and game-controller parts and installs the rumble as Haptics backend.
  SdlInput();
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Drains SDL's event queue; call once per frame before the engine steps.
  void pump();
  int controllerCount() const { return static_cast<int>(controllers_.size()); }
  // Rumbles every attached controller briefly; false when none is attached.
  bool rumble(uint16_t low, uint16_t high, uint32_t ms);
  // Puts the events a keyboard or game controller sends for `control` into SDL's queue, for
  // the next pump (a script's keys): a key with Shift has Shift go down before it and up after
  // it; a wheel turn is queued on the way down (nothing comes up). False, logged, when SDL
  // refuses one.
  static bool push(const ScriptControl& control, bool down);

 private:
  void tapKey(bool down);
  KeyRouter keys_{[this](bool down) { tapKey(down); }};
  std::vector<void*> controllers_;  // SDL_GameController*
  int64_t finger_ = -1;             // the finger that is the pointer, or -1
  int tapKeysDown_ = 0;
  bool started_ = false;
};

}  // namespace rb
