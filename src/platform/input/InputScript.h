// Timed input for headless and windowed runs alike, one command per line:
//
//   at 1.25 tap             press and release (next frame) at the tap point
//   at 3 press              hold down at the tap point
//   at 3.4 release
//   at 5 click 540 1700     press and release at canvas pixels (1080 × 1920 reference,
//                           origin bottom-left as everywhere in the UI)
//   at 9 focus-lost         also: focus-gained
//   at 9.5 key enter        a key pressed and let go (next frame): space, enter, escape,
//                           tab, up, down, left, right, backspace; "shift+tab" holds Shift
//   at 9.6 pad south        a gamepad button, likewise: south, up, down, left, right
//   at 10 quit
//
// Times are seconds of unscaled game time, non-negative and not decreasing. Blank lines and
// lines starting with '#' are ignored. Anything else is an error naming its line.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/input/KeyRouter.h"

namespace rb {

enum class ScriptAction : uint8_t { Tap, Press, Release, Click, FocusLost, FocusGained, Quit, KeyPress, PadPress };

struct ScriptEvent {
  double time = 0;
  ScriptAction action = ScriptAction::Tap;
  Vec2 canvasPosition;  // Click only
  Key key = Key::Space;  // KeyPress only
  bool shift = false;    // KeyPress only
  PadButton pad = PadButton::South;  // PadPress only
  int line = 0;
};

struct InputScript {
  std::vector<ScriptEvent> events;  // in time order

  static Result<InputScript> parse(const std::string& text);
  static Result<InputScript> load(const std::string& path);
};

// Where a tap without a position lands (Space, Enter, the gamepad's south button, a script's
// tap and press): the lower middle of the screen, in screen pixels.
Vec2 tapPoint();

// Plays a script into Input and AppLifecycle. Call apply() once per frame, before the engine
// steps, with the time the frame will reach; every event due by then fires. A tap's, a
// click's or a key's release comes in the following frame, so the game sees the press edge
// and the release edge in separate frames as it would from a finger. Keys go through the same
// KeyRouter as the window's: on an open menu they are the menu's, during play a tap key taps.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(InputScript script) : script_(std::move(script)) {}
  void apply(double now);
  bool finished() const { return next_ >= script_.events.size() && !releasePending_ && !keyPending_; }

 private:
  InputScript script_;
  size_t next_ = 0;
  bool releasePending_ = false;
  Vec2 releaseAt_;
  // A script's tap key taps once (the level reads the tap edge and the key's release).
  KeyRouter keys_{[](bool down) {
    if (down) Input::tapKey();
  }};
  bool keyPending_ = false;
  ScriptEvent keyDown_;
};

}  // namespace rb
