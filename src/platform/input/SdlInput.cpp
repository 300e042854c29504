/*
 * Translates SDL's event queue into calls on Input, AppLifecycle and the public signals, and
 * writes a script's input into that same queue so that it takes the same way. Once per frame
 * pump() drains the queue, puts each event's stamp on the game's clock and keeps the result in
 * eventAt_ for the calls that follow. Keys and controller buttons go through keys_, which calls
 * back into tapKey() when one of them counts as a tap. The pointer has one owner at a time: while
 * finger_ names a touch, the mouse is ignored. The static push functions run before pump() in a
 * frame and share with it the ticks their stamps are measured from.
 */
#include "platform/input/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/AppLifecycle.h"
#include "platform/input/InputScript.h"
#include "platform/render/Haptics.h"

namespace rb {
namespace {

// Haptics' way to the controllers: a soft impact becomes a 40 ms rumble, the low-frequency motor
// at about 19 % of its range and the high-frequency one at about 9 %. It holds a reference to the
// SdlInput, so it must be uninstalled before that object goes.
class RumbleHaptics final : public HapticsBackend {
 public:
  explicit RumbleHaptics(SdlInput& in) : in_(in) {}
  bool softImpact() override { return in_.rumble(0x3000, 0x1800, 40); }

 private:
  SdlInput& in_;
};

// Window coordinates (origin top-left, y down) to screen pixels (origin bottom-left, y up).
Vec2 fromWindow(int x, int y) {
  // A scale of zero or less counts as 1, so positions do not collapse to a single point. With
  // scale 2 and a screen 1920 pixels high, window (270, 510) becomes screen (540, 900).
  float r = Screen::dpiScale() > 0 ? Screen::dpiScale() : 1.f;
  return {static_cast<float>(x) * r, static_cast<float>(Screen::height()) - static_cast<float>(y) * r};
}

// SDL gives touches as fractions of the window, so no dpi scale comes in. On a screen 1920 pixels
// high, ny 0.25 is y 1440 from the bottom.
Vec2 fromTouch(float nx, float ny) {
  return {nx * static_cast<float>(Screen::width()), (1.f - ny) * static_cast<float>(Screen::height())};
}

// False for a key the game has no use for, and `out` is then left unset. Both Enter keys and both
// Shift keys fold into one Key each, so the game cannot tell them apart.
bool keyOf(SDL_Keycode k, Key& out) {
  switch (k) {
    case SDLK_SPACE: out = Key::Space; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = Key::Enter; return true;
    case SDLK_ESCAPE: out = Key::Escape; return true;
    case SDLK_a: out = Key::A; return true;
    case SDLK_LEFT: out = Key::Left; return true;
    case SDLK_RIGHT: out = Key::Right; return true;
    case SDLK_UP: out = Key::Up; return true;
    case SDLK_DOWN: out = Key::Down; return true;
    case SDLK_TAB: out = Key::Tab; return true;
    case SDLK_BACKSPACE: out = Key::Backspace; return true;
    case SDLK_F1: out = Key::F1; return true;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: out = Key::Shift; return true;
    case SDLK_PAGEUP: out = Key::PageUp; return true;
    case SDLK_PAGEDOWN: out = Key::PageDown; return true;
    case SDLK_HOME: out = Key::Home; return true;
    case SDLK_END: out = Key::End; return true;
    case SDLK_F11: out = Key::F11; return true;
    default: return false;
  }
}

// The way back for scripted keys. Where keyOf() folds two keycodes into one Key, this picks one
// (the main Enter, the left Shift), and keyOf() must turn each result into the same Key again. A
// new Key needs an entry in both.
SDL_Keycode keycodeFor(Key k) {
  switch (k) {
    case Key::Space: return SDLK_SPACE;
    case Key::Enter: return SDLK_RETURN;
    case Key::Escape: return SDLK_ESCAPE;
    case Key::A: return SDLK_a;
    case Key::Left: return SDLK_LEFT;
    case Key::Right: return SDLK_RIGHT;
    case Key::Up: return SDLK_UP;
    case Key::Down: return SDLK_DOWN;
    case Key::Tab: return SDLK_TAB;
    case Key::Backspace: return SDLK_BACKSPACE;
    case Key::F1: return SDLK_F1;
    case Key::Shift: return SDLK_LSHIFT;
    case Key::PageUp: return SDLK_PAGEUP;
    case Key::PageDown: return SDLK_PAGEDOWN;
    case Key::Home: return SDLK_HOME;
    case Key::End: return SDLK_END;
    case Key::F11: return SDLK_F11;
    case Key::Count: break;
  }
  return SDLK_UNKNOWN;
}

SDL_GameControllerButton buttonFor(PadButton b) {
  switch (b) {
    case PadButton::South: return SDL_CONTROLLER_BUTTON_A;
    case PadButton::Up: return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case PadButton::Down: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case PadButton::Left: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case PadButton::Right: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
  }
  return SDL_CONTROLLER_BUTTON_INVALID;
}

}  // namespace

SdlInput::SdlInput() {
  // The flag is static and outlives an instance; a leftover true would make the first pump measure
  // its events from old ticks.
  pushedThisFrame_ = false;
  // Touches are handled as fingers; SDL's copies of them as mouse events would count twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // The other way round as well: a mouse turned into touches would claim finger_ and shut out the
  // real mouse events.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    log::warn("SDL input: ", SDL_GetError(), "; game controllers unavailable");
    SDL_InitSubSystem(SDL_INIT_EVENTS);
  } else {
    // Set only when the controller part started too, so the destructor quits just what was begun.
    started_ = true;
  }
  Haptics::setBackend(std::make_unique<RumbleHaptics>(*this));
}

SdlInput::~SdlInput() {
  // First of all, since the backend refers to this object and its controllers.
  Haptics::setBackend(nullptr);
  for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void SdlInput::waitForEvent(double seconds) {
  // With a null event SDL leaves what arrived in the queue for pump(). Negative waits become zero,
  // and seconds are rounded to whole milliseconds.
  SDL_WaitEventTimeout(nullptr, static_cast<int>(std::lround(std::max(0.0, seconds) * 1000.0)));
}

bool SdlInput::rumble(uint16_t low, uint16_t high, uint32_t ms) {
  bool any = false;
  // No early exit on success: each attached controller is to rumble, and one success is enough for
  // the result.
  for (void* c : controllers_)
    if (SDL_GameControllerRumble(static_cast<SDL_GameController*>(c), low, high, ms) == 0) any = true;
  return any;
}

double SdlInput::eventTime(uint32_t stamp, uint32_t ticksNow, double frameStart, double frameEnd) {
  // Unsigned: SDL's 32-bit ticks wrap after 49 days. A stamp from after the read (a clock
  // step) counts as the read.
  const uint32_t ageMs = ticksNow - stamp;
  // An age in the upper half of the 32-bit range means the stamp is later than the read. Across
  // the wrap the subtraction still holds: stamp 0xFFFFFFF6 read at tick 5 is 15 ms old.
  const double age = ageMs > 0x7fffffffu ? 0.0 : double(ageMs) / 1000.0;
  // With a frame from 4.984 to 5.000, an event 10 ms old lands at 4.990, and one 20 ms old is held
  // at 4.984. The inner min keeps the lower bound from passing the upper one, which std::clamp
  // does not allow.
  return std::clamp(frameEnd - age, std::min(frameStart, frameEnd), frameEnd);
}

bool SdlInput::push(const ScriptControl& control, bool down, double at, double now) {
  // SDL_PushEvent stamps the event with the ticks of now; adding it ourselves keeps the
  // script's moment (milliseconds, as SDL's stamps go).
  // Stamped against the ticks of the frame's first push, which the next pump reads them by: a
  // busy machine that lets SDL's clock move on between the two shifts no scripted moment.
  const bool timed = !std::isnan(at) && !std::isnan(now);
  if (!pushedThisFrame_) {
    pushTicks_ = SDL_GetTicks();
    pushedThisFrame_ = true;
  }
  // With `at` 1.990, `now` 2.000 and base ticks 5000 the stamp is 4990; pump() finds an age of 10
  // ms and gets 1.990 back. An untimed event has age zero and lands at the frame's end.
  const Uint32 stamp = pushTicks_ - (timed ? Uint32(std::lround(std::max(0.0, now - at) * 1000.0)) : Uint32(0));
  auto send = [&](SDL_Event& e) {
    e.common.timestamp = stamp;
    if (SDL_PeepEvents(&e, 1, SDL_ADDEVENT, 0, 0) == 1) return true;
    log::error("SDL input: cannot queue a scripted key: ", SDL_GetError());
    return false;
  };
  if (control.wheel) {
    if (!down) return true;  // a wheel turns; nothing comes up
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.preciseX = control.notches.x;
    e.wheel.preciseY = control.notches.y;
    // The whole-number fields drop the fraction, so half a notch is 0 here; pump() reads the
    // precise ones.
    e.wheel.x = static_cast<Sint32>(control.notches.x);
    e.wheel.y = static_cast<Sint32>(control.notches.y);
    return send(e);
  }
  if (control.mouse) {
    // Screen pixels (origin bottom-left) to the window's coordinates (origin top-left).
    const float r = Screen::dpiScale() > 0 ? Screen::dpiScale() : 1.f;
    // The inverse of fromWindow(), rounded to whole window units: at scale 2 a scripted position
    // can shift by a pixel on the way.
    const auto x = static_cast<Sint32>(std::lround(control.screen.x / r));
    const auto y = static_cast<Sint32>(std::lround((static_cast<float>(Screen::height()) - control.screen.y) / r));
    // The zeroed `which` is not SDL's touch mouse, so pump() does not drop the event as a copy of
    // a touch.
    SDL_Event e{};
    if (control.motion) {
      e.type = SDL_MOUSEMOTION;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
    }
    return send(e);
  }
  if (control.pad) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    // The controller's id stays zero. pump() does not look at it for buttons, so a script can
    // press them with no controller attached.
    e.cbutton.button = static_cast<Uint8>(buttonFor(control.button));
    return send(e);
  }
  auto keyEvent = [down](SDL_Keycode sym, Uint16 mod) {
    SDL_Event k{};
    k.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    k.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    k.key.keysym.sym = sym;
    k.key.keysym.mod = mod;
    return k;
  };
  const Uint16 mod = control.shift ? KMOD_LSHIFT : KMOD_NONE;
  SDL_Event key = keyEvent(keycodeFor(control.key), mod);
  if (!control.shift) return send(key);
  // Shift goes down first and comes up last, as a hand does it.
  SDL_Event shift = keyEvent(SDLK_LSHIFT, down ? KMOD_LSHIFT : KMOD_NONE);
  // For shift+tab the queue gets Shift, Tab on the way down and Tab, Shift on the way up. If SDL
  // refuses the first, the second is not sent.
  return down ? send(shift) && send(key) : send(key) && send(shift);
}

bool SdlInput::pushText(const std::string& text) {
  SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
  // One event holds up to 31 bytes; the text is cut between characters, as SDL cuts it.
  size_t at = 0;
  while (at < text.size()) {
    // One byte is kept for the terminating zero, which the zeroed event supplies. Forty ASCII
    // bytes go as 31 and 9; when a two-byte character would straddle the cut, the first piece is
    // 30 bytes.
    size_t n = std::min<size_t>(text.size() - at, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
    while (n > 0 && at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) --n;
    // Nothing can be cut off here without splitting a character, and going on with n at 0 would
    // loop for ever.
    if (n == 0) break;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::memcpy(e.text.text, text.data() + at, n);
    if (SDL_PushEvent(&e) != 1) {
      log::error("SDL input: cannot queue scripted text: ", SDL_GetError());
      return false;
    }
    at += n;
  }
  return true;
}

bool SdlInput::pushDrop(const std::string& path) {
  SDL_Event e{};
  e.type = SDL_DROPFILE;
  e.drop.file = SDL_strdup(path.c_str());  // the receiver frees it, as SDL's own drops
  if (SDL_PushEvent(&e) == 1) return true;
  // The string changes hands only when the event is queued; otherwise it is still ours to free.
  SDL_free(e.drop.file);
  log::error("SDL input: cannot queue a scripted drop: ", SDL_GetError());
  return false;
}

void SdlInput::tapKey(bool down) {
  // Several tap keys held together act as one finger.
  if (down) {
    // Space down presses (0 to 1), Enter down only counts (2), Space up counts back (1), and Enter
    // up releases (0). The check for a count above zero ignores an up that comes after the focus
    // loss has cleared the count.
    if (tapKeysDown_++ == 0) {
      Input::press(tapPoint(), eventAt_);
      Input::tapKey();
    }
  } else if (tapKeysDown_ > 0 && --tapKeysDown_ == 0) {
    Input::release(tapPoint(), eventAt_);
  }
}

void SdlInput::pump(double frameEnd) {
  const double frameStart = Time::unscaledTime();
  // Without a time the frame has no length, so eventTime() gives frameStart for each event.
  if (std::isnan(frameEnd)) frameEnd = frameStart;
  SDL_PumpEvents();
  // Read after SDL has gathered its events, so their stamps do not lie ahead of it. With scripted
  // events queued their base is used instead; a real event stamped after that base counts as the
  // frame's end.
  const Uint32 ticks = pushedThisFrame_ ? pushTicks_ : SDL_GetTicks();
  pushedThisFrame_ = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Kept in a member because the tap callback from KeyRouter carries no time, and tapKey() needs
    // one.
    eventAt_ = eventTime(e.common.timestamp, ticks, frameStart, frameEnd);
    switch (e.type) {
      case SDL_QUIT: AppLifecycle::reportQuit(); break;
      case SDL_TEXTINPUT: Input::type(e.text.text); break;
      case SDL_DROPFILE:
        if (e.drop.file) {
          const std::string path = e.drop.file;
          // The path is copied first, so SDL's string is freed before any listener runs.
          SDL_free(e.drop.file);
          onFileDropped.invoke(path);
        }
        break;
      case SDL_WINDOWEVENT: {
        // The release of a press held while the window lost focus or went out of sight may
        // never come: let go now, so the game does not see a finger held down for ever.
        auto letGo = [this] {
          // Let go where the pointer last was, as these window events carry no position. This also
          // ends a tap key's press, so the count is simply cleared and keys_.reset() drops held
          // taps without a second release.
          if (Input::pointerHeld()) Input::release(Input::pointerPosition(), eventAt_);
          finger_ = -1;
          tapKeysDown_ = 0;
          keys_.reset();
        };
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: AppLifecycle::reportFocus(true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // Before the report, so whoever hears of the lost focus comes after the release.
            letGo();
            AppLifecycle::reportFocus(false);
            break;
          // Only a window that can no longer be seen has gone to the background; one that
          // merely lost the focus to another window (an Alt-Tab) has not.
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            letGo();
            AppLifecycle::reportBackground(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN:
            AppLifecycle::reportBackground(false);
            onWindowExposed.invoke();
            break;
          case SDL_WINDOWEVENT_EXPOSED: onWindowExposed.invoke(); break;
          default: break;
        }
        break;
      }
      case SDL_MOUSEMOTION:
        // While a finger is the pointer the mouse may not move it. The id check drops mouse events
        // SDL makes from touches, should any still arrive.
        if (e.motion.which != SDL_TOUCH_MOUSEID && finger_ < 0) Input::setPointer(fromWindow(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && finger_ < 0)
          Input::press(fromWindow(e.button.x, e.button.y), eventAt_);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && finger_ < 0)
          Input::release(fromWindow(e.button.x, e.button.y), eventAt_);
        break;
      case SDL_MOUSEWHEEL:
        if (e.wheel.which != SDL_TOUCH_MOUSEID) {
          // SDL reports the turn as the hand made it; a "natural scrolling" system flips it.
          const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
          Input::wheel(Vec2{e.wheel.preciseX, e.wheel.preciseY} * flip);
        }
        break;
      case SDL_FINGERDOWN:
        // The first finger down owns the pointer until it lifts; others are ignored.
        if (finger_ < 0) {
          finger_ = static_cast<int64_t>(e.tfinger.fingerId);
          Input::press(fromTouch(e.tfinger.x, e.tfinger.y), eventAt_);
        }
        break;
      case SDL_FINGERMOTION:
        if (static_cast<int64_t>(e.tfinger.fingerId) == finger_) Input::setPointer(fromTouch(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        if (static_cast<int64_t>(e.tfinger.fingerId) == finger_) {
          Input::release(fromTouch(e.tfinger.x, e.tfinger.y), eventAt_);
          // A second finger still resting on the screen does not take over, since its down event
          // has passed; only a new touch can.
          finger_ = -1;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        // A held key's repeats would look like new presses.
        if (down && e.key.repeat) break;
        Key k;
        if (keyOf(e.key.keysym.sym, k)) keys_.key(k, down, eventAt_);
        // The desktop's own key for full screen, whatever screen is up.
        if (down && e.key.keysym.sym == SDLK_F11) onToggleFullscreen.invoke();
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        // SDL also sends this event for controllers attached before the start, which is why the
        // constructor opens none. Here `which` is a device index, but on removal it is an instance
        // id.
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
          controllers_.push_back(c);
          log::info("game controller attached: ", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED: {
        SDL_GameController* gone = SDL_GameControllerFromInstanceID(e.cdevice.which);
        auto it = std::find(controllers_.begin(), controllers_.end(), static_cast<void*>(gone));
        // A controller that was never opened gives a null handle, which is never in the list, so
        // nothing is closed.
        if (it != controllers_.end()) {
          SDL_GameControllerClose(gone);
          controllers_.erase(it);
        }
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        switch (e.cbutton.button) {
          case SDL_CONTROLLER_BUTTON_A: keys_.pad(PadButton::South, down, eventAt_); break;
          case SDL_CONTROLLER_BUTTON_DPAD_UP: keys_.pad(PadButton::Up, down, eventAt_); break;
          case SDL_CONTROLLER_BUTTON_DPAD_DOWN: keys_.pad(PadButton::Down, down, eventAt_); break;
          case SDL_CONTROLLER_BUTTON_DPAD_LEFT: keys_.pad(PadButton::Left, down, eventAt_); break;
          case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: keys_.pad(PadButton::Right, down, eventAt_); break;
          default: break;
        }
        break;
      }
      default: break;
    }
  }
}

}  // namespace rb
