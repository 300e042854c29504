/*
 * Reads a script of timed input lines and plays it back into the game frame by frame. Parsing
 * turns each command line into one event and stops at the first error, so a script is either whole
 * or refused. It also refuses a time that goes backwards, which lets the player keep a single
 * cursor and stop at the first event not yet due. Each call of apply first ends the tap, click or
 * key left from the previous call, then sends the due events to Input, AppLifecycle or the
 * player's callbacks.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Input.h"
#include "platform/input/AppLifecycle.h"

namespace rb {
namespace {

// The whole word has to be one finite number: 1.5 passes, 1.5x leaves input unread and is refused.
// On failure out may already be overwritten, so callers use it only after true.
bool parseNumber(const std::string& word, double& out) {
  if (word.empty()) return false;
  std::istringstream is(word);
  // The classic locale keeps the point as decimal sign whatever the global locale is.
  is.imbue(std::locale::classic());
  is >> out;
  return !is.fail() && is.eof() && std::isfinite(out);
}

Result<InputScript> fail(int line, const std::string& why) {
  return Result<InputScript>::failure("line " + std::to_string(line) + ": " + why);
}

bool keyNamed(const std::string& name, Key& out) {
  static const std::pair<const char*, Key> keys[] = {{"space", Key::Space},
                                                     {"enter", Key::Enter},
                                                     {"escape", Key::Escape},
                                                     {"tab", Key::Tab},
                                                     {"up", Key::Up},
                                                     {"down", Key::Down},
                                                     {"left", Key::Left},
                                                     {"right", Key::Right},
                                                     {"backspace", Key::Backspace},
                                                     {"pageup", Key::PageUp},
                                                     {"pagedown", Key::PageDown},
                                                     {"home", Key::Home},
                                                     {"end", Key::End},
                                                     {"f11", Key::F11}};
  for (const auto& [n, k] : keys)
    if (name == n) {
      out = k;
      return true;
    }
  return false;
}

bool padNamed(const std::string& name, PadButton& out) {
  static const std::pair<const char*, PadButton> buttons[] = {{"south", PadButton::South},
                                                              {"up", PadButton::Up},
                                                              {"down", PadButton::Down},
                                                              {"left", PadButton::Left},
                                                              {"right", PadButton::Right}};
  for (const auto& [n, b] : buttons)
    if (name == n) {
      out = b;
      return true;
    }
  return false;
}

// A key's name, maybe after "shift+", or "south": the controller's button a keyboard lacks.
bool keyControlNamed(const std::string& word, ScriptControl& out) {
  // rfind from position 0 can match only at the start, so shift+tab splits into shift and tab. A
  // bare shift+ leaves an empty name, which no key matches, and shift+south is refused below.
  const bool shift = word.rfind("shift+", 0) == 0;
  const std::string name = shift ? word.substr(6) : word;
  Key k;
  if (keyNamed(name, k))
    out = ScriptControl::keyboard(k, shift);
  else if (!shift && name == "south")
    out = ScriptControl::gamepad(PadButton::South);
  else
    return false;
  return true;
}

}  // namespace

Result<InputScript> InputScript::parse(const std::string& text) {
  InputScript script;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  double last = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // Lines ending in CR LF leave the CR here. The word split would skip it, but drop and type cut
    // their text from raw and trim only spaces and tabs.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // Words are never empty, so w[0][0] exists. A # marks a comment only at the start of the first
    // word; after tap, for instance, it is an unexpected word.
    if (w.empty() || w[0][0] == '#') continue;
    if (w[0] != "at") return fail(lineNo, "expected 'at <seconds> <command>', got '" + raw + "'");
    if (w.size() < 3) return fail(lineNo, "missing time or command");
    ScriptEvent ev;
    ev.line = lineNo;
    if (!parseNumber(w[1], ev.time) || ev.time < 0) return fail(lineNo, "bad time '" + w[1] + "'");
    if (ev.time < last) return fail(lineNo, "time " + w[1] + " is earlier than the line before");
    last = ev.time;
    const std::string& cmd = w[2];
    size_t args = 0;
    if (cmd == "tap") {
      ev.action = ScriptAction::Tap;
    } else if (cmd == "press" || cmd == "move") {
      // press [<x> <y>]: held down at the tap point or at a place; move <x> <y>: the pointer
      // goes there (a held press drags).
      ev.action = cmd == "press" ? ScriptAction::Press : ScriptAction::Move;
      const size_t given = w.size() - 3;
      double x = 0, y = 0;
      const bool placed = given == 2 && parseNumber(w[3], x) && parseNumber(w[4], y) && std::abs(x) <= FLT_MAX &&
                          std::abs(y) <= FLT_MAX;
      // move must have a place, while press may have none: press alone passes, press 5 and press 5
      // x fail.
      if (cmd == "move" ? !placed : given != 0 && !placed)
        return fail(lineNo, cmd == "move" ? "move needs two numbers: at <seconds> move <x> <y>"
                                          : "press takes no place or two numbers: at <seconds> press [<x> <y>]");
      args = given;
      ev.placed = placed;
      ev.canvasPosition = {static_cast<float>(x), static_cast<float>(y)};
    } else if (cmd == "release") {
      ev.action = ScriptAction::Release;
    } else if (cmd == "click") {
      ev.action = ScriptAction::Click;
      args = 2;
      double x = 0, y = 0;
      // A position beyond a float's range would not convert.
      if (w.size() != 5 || !parseNumber(w[3], x) || !parseNumber(w[4], y) || std::abs(x) > FLT_MAX ||
          std::abs(y) > FLT_MAX)
        return fail(lineNo, "click needs two numbers: at <seconds> click <x> <y>");
      ev.canvasPosition = {static_cast<float>(x), static_cast<float>(y)};
    } else if (cmd == "mousedown" || cmd == "mousemove" || cmd == "mouseup") {
      ev.action = cmd == "mousedown"   ? ScriptAction::MouseDown
                  : cmd == "mousemove" ? ScriptAction::MouseMove
                                       : ScriptAction::MouseUp;
      args = 2;
      double x = 0, y = 0;
      if (w.size() != 5 || !parseNumber(w[3], x) || !parseNumber(w[4], y) || std::abs(x) > FLT_MAX ||
          std::abs(y) > FLT_MAX)
        return fail(lineNo, cmd + " needs two numbers: at <seconds> " + cmd + " <x> <y>");
      ev.canvasPosition = {static_cast<float>(x), static_cast<float>(y)};
    } else if (cmd == "key" || cmd == "keydown" || cmd == "keyup" || cmd == "pad" || cmd == "paddown" ||
               cmd == "padup") {
      const bool pad = cmd[0] == 'p';
      const std::string how = cmd.substr(3);  // after "key" or "pad"
      ev.action = how.empty() ? ScriptAction::Key : how == "down" ? ScriptAction::KeyDown : ScriptAction::KeyUp;
      args = 1;
      PadButton b = PadButton::South;
      const bool named = w.size() == 4 && (pad ? padNamed(w[3], b) : keyControlNamed(w[3], ev.control));
      if (!named)
        return fail(lineNo, cmd +
                                (pad ? " needs a button: south, up, down, left, right"
                                     : " needs a key: space, enter, escape, tab, up, down, left, right, backspace, "
                                       "pageup, pagedown, home, end, f11 (each also after shift+) or south") +
                                ": at <seconds> " + cmd + " <name>");
      if (pad) ev.control = ScriptControl::gamepad(b);
    } else if (cmd == "wheel") {
      ev.action = ScriptAction::Wheel;
      double n[4] = {};
      const size_t given = w.size() - 3;
      bool numbers = given == 2 || given == 4;
      // Stops at the first word that is no number. With two words n[2] and n[3] stay 0, and placed
      // is false, so apply leaves the pointer alone.
      for (size_t i = 0; numbers && i < given; ++i) numbers = parseNumber(w[3 + i], n[i]);
      if (!numbers)
        return fail(lineNo, "wheel needs two numbers, and maybe a place: at <seconds> wheel <dx> <dy> [<x> <y>]");
      args = given;
      ev.control = ScriptControl::mouseWheel({static_cast<float>(n[0]), static_cast<float>(n[1])});
      ev.placed = given == 4;
      ev.canvasPosition = {static_cast<float>(n[2]), static_cast<float>(n[3])};
    } else if (cmd == "focus-lost") {
      ev.action = ScriptAction::FocusLost;
    } else if (cmd == "focus-gained") {
      ev.action = ScriptAction::FocusGained;
    } else if (cmd == "minimise") {
      ev.action = ScriptAction::Minimise;
    } else if (cmd == "restore") {
      ev.action = ScriptAction::Restore;
    } else if (cmd == "quit") {
      ev.action = ScriptAction::Quit;
    } else if (cmd == "drop") {
      // The path is the rest of the line as written, spaces and all.
      ev.action = ScriptAction::Drop;
      // The search starts after the time, so it finds the command word first even if the path
      // holds drop as well: at 2 drop my drop.txt gives my drop.txt.
      const size_t at = raw.find("drop", raw.find(w[1]) + w[1].size());
      ev.path = raw.substr(at + 4);
      ev.path.erase(0, ev.path.find_first_not_of(" \t"));
      ev.path.erase(ev.path.find_last_not_of(" \t") + 1);
      args = w.size() - 3;
      if (ev.path.empty()) return fail(lineNo, "drop needs a file: at <seconds> drop <path>");
    } else if (cmd == "type") {
      // The text is the rest of the line as written, inner spaces and all.
      ev.action = ScriptAction::Type;
      const size_t at = raw.find("type", raw.find(w[1]) + w[1].size());
      // The text travels in path too; apply tells the two apart by the action.
      ev.path = raw.substr(at + 4);
      ev.path.erase(0, ev.path.find_first_not_of(" \t"));
      ev.path.erase(ev.path.find_last_not_of(" \t") + 1);
      args = w.size() - 3;
      if (ev.path.empty()) return fail(lineNo, "type needs text: at <seconds> type <text>");
    } else {
      return fail(lineNo, "unknown command '" + cmd + "'");
    }
    // args is what the command used after its name: at 1 tap now has 4 words against 3 + 0 and is
    // refused.
    if (w.size() != 3 + args) return fail(lineNo, "unexpected words after '" + cmd + "'");
    script.events.push_back(ev);
  }
  return script;
}

Result<InputScript> InputScript::load(const std::string& path) {
  // A folder opens like a file and reads as nothing; a device such as /dev/zero never ends.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return Result<InputScript>::failure(path + " is a folder, not a script");
  std::ifstream f(path, std::ios::binary);
  if (!f) return Result<InputScript>::failure("cannot read " + path);
  // One byte more than the limit is asked for: a file of exactly kMaxBytes passes, a longer one
  // fills the extra byte and is refused without reading on.
  std::string text(kMaxBytes + 1, '\0');
  f.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the fail and eof bits, which is normal here, so only bad
  // counts as an error.
  if (f.bad()) return Result<InputScript>::failure("cannot read " + path);
  text.resize(static_cast<size_t>(f.gcount()));
  if (text.size() > kMaxBytes)
    return Result<InputScript>::failure(path + " is longer than " + std::to_string(kMaxBytes >> 20) +
                                        " MB; a script is a short text");
  auto r = parse(text);
  if (!r) return Result<InputScript>::failure(path + ": " + r.error());
  return r;
}

// True when some event goes to the callbacks controls_, drops_ or texts_ in ScriptPlayer rather
// than only to Input and AppLifecycle. A new action that uses a callback has to be added here as
// well.
bool InputScript::usesControls() const {
  for (const ScriptEvent& e : events)
    if (e.action == ScriptAction::Key || e.action == ScriptAction::KeyDown || e.action == ScriptAction::KeyUp ||
        e.action == ScriptAction::Wheel || e.action == ScriptAction::Drop || e.action == ScriptAction::Type ||
        e.action == ScriptAction::MouseDown || e.action == ScriptAction::MouseMove || e.action == ScriptAction::MouseUp)
      return true;
  return false;
}

namespace {
// Canvas pixels of the 1080 × 1920 reference to screen pixels.
Vec2 fromCanvas(Vec2 p) {
  // The smaller ratio wins, so the whole reference area fits: a 1920 × 1080 screen gives min(1.78,
  // 0.5625), and canvas point 400, 800 becomes 225, 450. A screen without size would give 0 and
  // put every point at the origin, so 1 is used.
  float s = std::min(static_cast<float>(Screen::width()) / 1080.f, static_cast<float>(Screen::height()) / 1920.f);
  return p * (s > 0 ? s : 1.f);
}
}  // namespace

Vec2 tapPoint() { return {static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.2f}; }

// Each call is taken as one frame, covering the time from the previous call's now up to this one.
void ScriptPlayer::apply(double now) {
  // If the clock went back, the frame starts at now, so its start never lies after its end.
  const double frameStart = std::min(lastNow_, now);
  lastNow_ = now;
  bool releasedNow = false;
  // Tap, Click and Key leave their release to the next call, so press and release fall in
  // different frames. The release is stamped with the frame start, and releaseIsControl_ says
  // which stored target is valid.
  if (releasePending_) {
    if (releaseIsControl_)
      controls_(releaseControl_, false, frameStart, now);
    else
      Input::release(releaseAt_, frameStart);
    releasePending_ = false;
    releasedNow = true;
  }
  // The small margin absorbs rounding in a summed clock: ten steps of 0.1 give 0.9999999999999999,
  // and an event at 1 still plays in that frame.
  while (next_ < script_.events.size() && script_.events[next_].time <= now + 1e-9) {
    const ScriptEvent& ev = script_.events[next_];
    // A press due in the frame of a release (or of another tap) would merge with it; it waits
    // for the next frame, so each press and release keeps an edge of its own. A key counts as
    // a press: the tap keys press the pointer at the tap point.
    const bool presses = ev.action == ScriptAction::Tap || ev.action == ScriptAction::Click ||
                         ev.action == ScriptAction::Press || ev.action == ScriptAction::Key ||
                         ev.action == ScriptAction::KeyDown || ev.action == ScriptAction::MouseDown;
    // Leaving the loop keeps the order, as later events wait too. Two taps at the same time take
    // three calls: the first press, then its release, then the second press.
    if (presses && (releasePending_ || releasedNow)) break;
    ++next_;
    // Held back from an earlier frame, it happens at the start of this one.
    const double at = std::max(ev.time, frameStart);
    switch (ev.action) {
      case ScriptAction::Tap:
        Input::press(tapPoint(), at);
        releasePending_ = true;
        releaseIsControl_ = false;
        releaseAt_ = tapPoint();
        break;
      case ScriptAction::Key:
        controls_(ev.control, true, at, now);
        releasePending_ = true;
        releaseIsControl_ = true;
        releaseControl_ = ev.control;
        break;
      // Nothing is queued for release here; the key stays down until the script sends KeyUp.
      case ScriptAction::KeyDown: controls_(ev.control, true, at, now); break;
      case ScriptAction::KeyUp:
        controls_(ev.control, false, at, now);
        // Makes a press later in this frame wait, as the queued release does above.
        releasedNow = true;
        break;
      case ScriptAction::Wheel:
        if (ev.placed) Input::setPointer(fromCanvas(ev.canvasPosition));
        controls_(ev.control, true, at, now);
        break;
      case ScriptAction::Click: {
        Vec2 p = fromCanvas(ev.canvasPosition);
        Input::press(p, at);
        releasePending_ = true;
        releaseIsControl_ = false;
        releaseAt_ = p;
        break;
      }
      case ScriptAction::Press: Input::press(ev.placed ? fromCanvas(ev.canvasPosition) : tapPoint(), at); break;
      case ScriptAction::Move: Input::setPointer(fromCanvas(ev.canvasPosition)); break;
      // Ends the press wherever the pointer is, so after moves a drag ends at the last of them.
      case ScriptAction::Release: Input::release(Input::pointerPosition(), at); break;
      case ScriptAction::FocusLost: AppLifecycle::reportFocus(false); break;
      case ScriptAction::FocusGained: AppLifecycle::reportFocus(true); break;
      case ScriptAction::Minimise: AppLifecycle::reportBackground(true); break;
      // Focus does not come back with this; a script needs focus-gained for that, which alone also
      // ends the minimised state.
      case ScriptAction::Restore: AppLifecycle::reportBackground(false); break;
      case ScriptAction::Quit: AppLifecycle::reportQuit(); break;
      case ScriptAction::Drop:
        if (drops_) drops_(ev.path);
        break;
      case ScriptAction::Type:
        if (texts_) texts_(ev.path);
        break;
      case ScriptAction::MouseDown:
      case ScriptAction::MouseUp:
        // The same call serves both directions; the flag is true for MouseDown and false for
        // MouseUp.
        controls_(ScriptControl::mouseButton(fromCanvas(ev.canvasPosition)), ev.action == ScriptAction::MouseDown, at,
                  now);
        if (ev.action == ScriptAction::MouseUp) releasedNow = true;
        break;
      case ScriptAction::MouseMove:
        controls_(ScriptControl::mouseMotion(fromCanvas(ev.canvasPosition)), true, at, now);
        break;
    }
  }
}

}  // namespace rb
