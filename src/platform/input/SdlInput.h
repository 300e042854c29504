// SDL events into Input and AppLifecycle: the mouse and the first touch finger are the
// pointer (further fingers are ignored, and SDL's mouse events made from touches are dropped
// so a touch counts once) and the mouse wheel a per-frame turn; Space, Enter and a game
// controller's south button press and release at the tap point, unless a menu is open: then
// they, the arrows, Tab, the paging keys and the d-pad are the menu's keys (KeyRouter); window focus, minimise / hide /
// restore and quit go to AppLifecycle, files dropped on the window to onFileDropped and F11 to onToggleFullscreen.
// Attached controllers also play the haptic soft-impact pulse (Haptics) as a short rumble.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Signal.h"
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

  // Drains SDL's event queue; call once per frame before the engine steps, with the unscaled
  // game time the frame will reach (NaN: the time it stands at). Presses and releases carry the
  // moment SDL stamped on them, on the game's clock: the frame's end stands for the moment of
  // the pump, and a moment before the previous frame counts as that frame's end (the level
  // steps from there).
  void pump(double frameEnd = Input::kNoTime);
  // An SDL event stamp (milliseconds of SDL's ticks) on the game's clock, given the frame's end
  // and the ticks when the frame's events are read, kept inside [frameStart, frameEnd].
  static double eventTime(uint32_t stamp, uint32_t ticksNow, double frameStart, double frameEnd);
  // Sleeps until an event is queued or `seconds` have passed, whichever comes first (the frame
  // loop while the window is out of sight); the event stays queued for the next pump.
  void waitForEvent(double seconds);
  int controllerCount() const { return static_cast<int>(controllers_.size()); }
  // Rumbles every attached controller briefly; false when none is attached.
  bool rumble(uint16_t low, uint16_t high, uint32_t ms);
  // Puts the events a keyboard or game controller sends for `control` into SDL's queue, for
  // the next pump (a script's keys): a key with Shift has Shift go down before it and up after
  // it; a wheel turn is queued on the way down (nothing comes up). With `at` and `now` (the
  // game time the frame will reach), the events are stamped as if sent `now - at` seconds
  // before the pump, so they keep a script's moment. False, logged, when SDL refuses one.
  static bool push(const ScriptControl& control, bool down, double at = Input::kNoTime, double now = Input::kNoTime);
  // Queues SDL's drop event for a file, as a file manager sends it (a script's drop).
  static bool pushDrop(const std::string& path);
  // Queues SDL's text events for `text`, as a keyboard sends them (a script's type).
  static bool pushText(const std::string& text);

  // A file was dropped on the window (its path); fired inside pump().
  Signal<const std::string&> onFileDropped;
  // F11 went down (not a key repeat): full screen on or off; fired inside pump().
  Signal<> onToggleFullscreen;
  // The window's pixels have to be drawn again (it was uncovered, shown or restored); fired
  // inside pump().
  Signal<> onWindowExposed;

 private:
  void tapKey(bool down);
  KeyRouter keys_{[this](bool down) { tapKey(down); }};
  std::vector<void*> controllers_;  // SDL_GameController*
  int64_t finger_ = -1;             // the finger that is the pointer, or -1
  int tapKeysDown_ = 0;
  double eventAt_ = Input::kNoTime;  // the moment of the event being read
  // The ticks the events pushed since the last pump are stamped against.
  static inline uint32_t pushTicks_ = 0;
  static inline bool pushedThisFrame_ = false;
  bool started_ = false;
};

}  // namespace rb
