// Timed input for headless and windowed runs alike, one command per line:
//
//   at 1.25 tap             press and release (next frame) at the tap point
//   at 3 press              hold down at the tap point
//   at 3.1 press 300 900    hold down at canvas pixels (see click)
//   at 3.2 move 700 900     the pointer moves there (a held press drags along)
//   at 3.4 release
//   at 5 click 540 1700     press and release at canvas pixels (1080 × 1920 reference,
//                           origin bottom-left as everywhere in the UI)
//   at 6 key space          a key pressed and released (next frame) through the SDL input
//   at 7 keydown enter      backend, as a keyboard sends it; keydown and keyup hold it. Keys:
//   at 7.5 keyup enter      space, enter, escape, tab, up, down, left, right, backspace,
//   at 8 key shift+tab      pageup, pagedown, home, end, f11, each also with Shift held round it
//                           ("shift+"); and south, the pad's
//   at 8.5 pad south        a game controller's button, likewise (and paddown, padup): south,
//                           up, down, left, right (the d-pad)
//   at 8.7 wheel 0 -2       the mouse wheel turned by notches, right and away from the player
//   at 8.8 wheel 0 1 540 900  (negative: towards the player, scrolling a list on), through the
//                           SDL input backend; with a place, the pointer moves there first
//                           (canvas pixels, as for click)
//   at 8.9 mousedown 540 900  the mouse's left button goes down there, through the SDL input
//   at 8.95 mousemove 700 900 backend as a mouse sends it (canvas pixels, as for click); the
//   at 9 mouseup 700 900    pointer moves there, a held button dragging; the button comes up
//   at 9 focus-lost         also: focus-gained (another window in front and back: an Alt-Tab)
//   at 9.5 minimise         the window out of sight (loses the focus too); also: restore
//                           (back in sight; the focus comes back with focus-gained)
//   at 9.8 drop /music/My Song.mp3   a file dropped on the window (the rest of the line is its
//                           path), through the SDL input backend as SDL's drop event
//   at 9.9 type Great song!  text typed on the keyboard (the rest of the line), through the SDL
//                           input backend as SDL's text events
//   at 10 quit
//
// Times are seconds of unscaled game time, non-negative and not decreasing. Blank lines and
// lines starting with '#' are ignored. Anything else is an error naming its line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/input/KeyRouter.h"

namespace rb {

// Key, KeyDown and KeyUp press and let go of a key or a controller button alike.
enum class ScriptAction : uint8_t {
  Tap,
  Press,
  Release,
  Click,
  Key,
  KeyDown,
  KeyUp,
  Wheel,
  FocusLost,
  FocusGained,
  Minimise,
  Restore,
  Quit,
  Move,
  Drop,
  Type,
  MouseDown,
  MouseMove,
  MouseUp
};

// A key or game controller button a script presses (key, keydown, keyup, pad, paddown, padup),
// or a turn of the mouse wheel (wheel); the SDL input backend gets the events a keyboard,
// controller or mouse sends for it, so a script's keys take the way a player's do: menus' keys
// while a menu is open, taps during play.
struct ScriptControl {
  bool pad = false;                     // a controller button, not a key
  Key key = Key::Space;                 // a key
  PadButton button = PadButton::South;  // a controller button
  bool shift = false;                   // a key with Shift held round it
  bool wheel = false;                   // the mouse wheel, turned by `notches`
  Vec2 notches{};
  bool mouse = false;  // the mouse at `screen`: its left button (down or up), or a move (`motion`)
  bool motion = false;
  Vec2 screen{};  // screen pixels (Input's: origin bottom-left)

  static constexpr ScriptControl keyboard(Key k, bool withShift = false) {
    return {false, k, PadButton::South, withShift};
  }
  static constexpr ScriptControl gamepad(PadButton b) { return {true, Key::Space, b, false}; }
  static constexpr ScriptControl mouseWheel(Vec2 n) { return {false, Key::Space, PadButton::South, false, true, n}; }
  static constexpr ScriptControl mouseButton(Vec2 screenAt) {
    return {false, Key::Space, PadButton::South, false, false, {}, true, false, screenAt};
  }
  static constexpr ScriptControl mouseMotion(Vec2 screenAt) {
    return {false, Key::Space, PadButton::South, false, false, {}, true, true, screenAt};
  }
  bool operator==(const ScriptControl&) const = default;
};

struct ScriptEvent {
  double time = 0;
  ScriptAction action = ScriptAction::Tap;
  Vec2 canvasPosition;    // Click, Move and the Mouse actions, and Press and Wheel when `placed`
  bool placed = false;    // Press at canvasPosition; Wheel: moves the pointer there first
  ScriptControl control;  // Key, KeyDown, KeyUp and Wheel only
  std::string path;       // Drop: the file; Type: the text
  int line = 0;
};

struct InputScript {
  std::vector<ScriptEvent> events;  // in time order

  // Longer files are refused, unread: a script is a few lines of text.
  static constexpr size_t kMaxBytes = 1 << 20;

  static Result<InputScript> parse(const std::string& text);
  static Result<InputScript> load(const std::string& path);
  // The script presses keys or buttons, works the mouse, turns the wheel or drops files, so it
  // needs the SDL input backend.
  bool usesControls() const;
};

// Where a tap without a position lands (Space, Enter, the gamepad's south button, a script's
// tap and press): the lower middle of the screen, in screen pixels.
Vec2 tapPoint();

// Plays a script into Input and AppLifecycle, its keys and buttons into `controls` and its
// dropped files into `drops` (which hand them to the SDL input backend as events; required when
// the script usesControls()).
// Call apply() once per frame, before the input backend is pumped and the engine steps, with
// the time the frame will reach; every event due by then fires. A tap's, a click's or a key's
// release comes in the following frame, so the game sees the press edge and the release edge
// in separate frames as it would from a finger. Presses and releases carry their line's time
// (a following frame's release: the start of that frame; a press held back a frame: the
// moment it could happen), so the game judges them at the script's moment, not the frame's.
class ScriptPlayer {
 public:
  // `at`: the event's own time; `now`: the time the frame will reach (see SdlInput::push).
  using ControlSink = std::function<void(const ScriptControl&, bool down, double at, double now)>;
  using DropSink = std::function<void(const std::string& path)>;
  using TextSink = std::function<void(const std::string& text)>;
  explicit ScriptPlayer(InputScript script, ControlSink controls = {}, DropSink drops = {}, TextSink texts = {})
      : script_(std::move(script)),
        controls_(std::move(controls)),
        drops_(std::move(drops)),
        texts_(std::move(texts)) {}
  void apply(double now);
  bool finished() const { return next_ >= script_.events.size() && !releasePending_; }

 private:
  InputScript script_;
  ControlSink controls_;
  DropSink drops_;
  TextSink texts_;
  size_t next_ = 0;
  double lastNow_ = 0;  // the time the previous frame reached
  bool releasePending_ = false;
  bool releaseIsControl_ = false;  // the pending release lets go of a key, not the pointer
  ScriptControl releaseControl_;
  Vec2 releaseAt_;
};

}  // namespace rb
