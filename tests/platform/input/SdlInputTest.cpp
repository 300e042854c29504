// SDL events as the game sees them: events are pushed into SDL's own queue and pumped.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/input/AppLifecycle.h"
#include "platform/input/InputScript.h"
#include "platform/input/SdlInput.h"
#include "platform/render/Haptics.h"

namespace rb::test {
namespace {

class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Input::reset();
    AppLifecycle::reset();
    Screen::set(540, 960, 1.f);
    input = std::make_unique<SdlInput>();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    input.reset();
    AppLifecycle::reset();
    Input::reset();
  }
  // Pumps, then ends the frame the way the engine does, returning what the frame saw.
  struct Frame {
    bool pressed, released, held, tapKey;
    Vec2 at;
  };
  Frame frame() {
    input->pump();
    Frame f{Input::pointerPressedThisFrame(), Input::pointerReleasedThisFrame(), Input::pointerHeld(),
            Input::tapKeyPressed(), Input::pointerPosition()};
    Input::endFrame();
    return f;
  }
  static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static void mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    push(e);
  }
  static void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    push(e);
  }
  static void key(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    push(e);
  }
  std::unique_ptr<SdlInput> input;
};

TEST_F(SdlInputTest, TheMouseIsThePointerWithTheOriginAtTheBottomLeft) {
  mouse(SDL_MOUSEBUTTONDOWN, 100, 60);
  Frame f = frame();
  EXPECT_TRUE(f.pressed);
  EXPECT_EQ(f.at, Vec2(100, 900));
  mouse(SDL_MOUSEBUTTONUP, 110, 70);
  f = frame();
  EXPECT_TRUE(f.released);
  EXPECT_FALSE(f.held);
  EXPECT_EQ(f.at, Vec2(110, 890));
  // SDL's mouse copies of touches are not a second pointer.
  mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID);
  EXPECT_FALSE(frame().pressed);
}

// A script's mouse is pumped as the real one: the press, the drag and the release land where
// the script put them (screen pixels, origin bottom-left), at a high-DPI ratio too.
TEST_F(SdlInputTest, AScriptsMouseArrivesAsTheMousesEvents) {
  for (float ratio : {1.f, 2.f}) {
    SCOPED_TRACE(ratio);
    Screen::set(540, 960, ratio);
    ASSERT_TRUE(SdlInput::push(ScriptControl::mouseButton({100, 900}), true));
    Frame f = frame();
    EXPECT_TRUE(f.pressed);
    EXPECT_EQ(f.at, Vec2(100, 900));
    ASSERT_TRUE(SdlInput::push(ScriptControl::mouseMotion({300, 500}), true));
    f = frame();
    EXPECT_TRUE(f.held);
    EXPECT_FALSE(f.pressed);
    EXPECT_EQ(f.at, Vec2(300, 500));
    ASSERT_TRUE(SdlInput::push(ScriptControl::mouseButton({320, 480}), false));
    f = frame();
    EXPECT_TRUE(f.released);
    EXPECT_FALSE(f.held);
    EXPECT_EQ(f.at, Vec2(320, 480));
  }
}

// F11 asks for full screen once a press: not on its key repeats nor on its release, and from a
// script as from a keyboard.
TEST_F(SdlInputTest, F11AsksForFullScreenOnceAPress) {
  int asked = 0;
  Connection c = input->onToggleFullscreen.add([&] { ++asked; });
  key(SDL_KEYDOWN, SDLK_F11);
  SDL_Event repeat{};
  repeat.type = SDL_KEYDOWN;
  repeat.key.keysym.sym = SDLK_F11;
  repeat.key.repeat = 1;
  push(repeat);
  key(SDL_KEYUP, SDLK_F11);
  key(SDL_KEYDOWN, SDLK_F1);
  frame();
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(SdlInput::push(ScriptControl::keyboard(Key::F11), true));
  ASSERT_TRUE(SdlInput::push(ScriptControl::keyboard(Key::F11), false));
  frame();
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(Input::tapKeyPressed()) << "and it taps nothing";
}

TEST_F(SdlInputTest, OnlyTheFirstFingerIsThePointer) {
  finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f);
  finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f);
  Frame f = frame();
  EXPECT_TRUE(f.pressed);
  EXPECT_EQ(f.at, Vec2(270, 720));
  finger(SDL_FINGERUP, 2, 0.9f, 0.9f);  // the second finger lifts: nothing happens
  f = frame();
  EXPECT_FALSE(f.released);
  EXPECT_TRUE(f.held);
  finger(SDL_FINGERMOTION, 1, 0.25f, 0.5f);
  EXPECT_EQ(frame().at, Vec2(135, 480));
  finger(SDL_FINGERUP, 1, 0.25f, 0.5f);
  EXPECT_TRUE(frame().released);
  // Once it is up, the next finger down is the pointer.
  finger(SDL_FINGERDOWN, 3, 0.1f, 0.1f);
  EXPECT_TRUE(frame().pressed);
}

TEST_F(SdlInputTest, SpaceEnterAndTheSouthButtonTapAtTheLowerMiddle) {
  for (SDL_Keycode k : {SDLK_SPACE, SDLK_RETURN}) {
    key(SDL_KEYDOWN, k);
    Frame f = frame();
    EXPECT_TRUE(f.pressed);
    EXPECT_TRUE(f.tapKey);
    EXPECT_EQ(f.at, tapPoint());
    EXPECT_EQ(f.at, Vec2(270, 192));
    key(SDL_KEYUP, k);
    EXPECT_TRUE(frame().released);
  }
  // Two tap keys held together are one finger: one press, one release.
  key(SDL_KEYDOWN, SDLK_SPACE);
  key(SDL_KEYDOWN, SDLK_RETURN);
  EXPECT_TRUE(frame().pressed);
  key(SDL_KEYUP, SDLK_SPACE);
  EXPECT_FALSE(frame().released);
  key(SDL_KEYUP, SDLK_RETURN);
  EXPECT_TRUE(frame().released);

  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  push(e);
  EXPECT_TRUE(frame().pressed);
  e.type = SDL_CONTROLLERBUTTONUP;
  push(e);
  EXPECT_TRUE(frame().released);
  // Without a controller attached a haptic pulse is only counted.
  Haptics::reset();
  Haptics::softImpact();
  EXPECT_EQ(Haptics::pulseCount(), 1);
  EXPECT_EQ(Haptics::playedCount(), 0);
}

TEST_F(SdlInputTest, AScriptsKeysArriveAsAKeyboardsAndAControllersEvents) {
  // What push() queues is pumped like the real thing: each control presses and releases the
  // pointer at the tap point, as a key or the south button does.
  for (ScriptControl c : {ScriptControl::keyboard(Key::Space), ScriptControl::keyboard(Key::Enter),
                          ScriptControl::gamepad(PadButton::South)}) {
    ASSERT_TRUE(SdlInput::push(c, true));
    Frame f = frame();
    EXPECT_TRUE(f.pressed);
    EXPECT_TRUE(f.tapKey);
    EXPECT_EQ(f.at, tapPoint());
    ASSERT_TRUE(SdlInput::push(c, false));
    f = frame();
    EXPECT_TRUE(f.released);
    EXPECT_FALSE(f.held);
  }
  // The other keys and the d-pad are keys and nothing more; Shift is held round its key.
  struct Case {
    const char* what;
    ScriptControl control;
    Key key;
  };
  for (const Case& c : {Case{"escape", ScriptControl::keyboard(Key::Escape), Key::Escape},
                        Case{"shift+tab", ScriptControl::keyboard(Key::Tab, true), Key::Tab},
                        Case{"backspace", ScriptControl::keyboard(Key::Backspace), Key::Backspace},
                        Case{"the d-pad's left", ScriptControl::gamepad(PadButton::Left), Key::Left},
                        Case{"page up", ScriptControl::keyboard(Key::PageUp), Key::PageUp},
                        Case{"page down", ScriptControl::keyboard(Key::PageDown), Key::PageDown},
                        Case{"home", ScriptControl::keyboard(Key::Home), Key::Home},
                        Case{"shift+end", ScriptControl::keyboard(Key::End, true), Key::End}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SdlInput::push(c.control, true));
    input->pump();
    EXPECT_TRUE(Input::keyPressed(c.key));
    EXPECT_EQ(Input::keyHeld(Key::Shift), c.control.shift);
    EXPECT_FALSE(Input::pointerPressedThisFrame() || Input::tapKeyPressed());
    Input::endFrame();
    ASSERT_TRUE(SdlInput::push(c.control, false));
    input->pump();
    EXPECT_FALSE(Input::keyHeld(c.key));
    EXPECT_FALSE(Input::keyHeld(Key::Shift));
    Input::endFrame();
  }
}

// A script's typed line arrives as SDL's text events, cut between characters where it is
// longer than one event holds, and is the frame's typed text whole; the next frame has none.
TEST_F(SdlInputTest, AScriptsTextArrivesWholeAsTheFramesTypedText) {
  auto s = InputScript::parse("at 0.1 type  Caf\xC3\xA9 on the rails, \xE2\x99\xAA again and again \n");
  ASSERT_TRUE(s) << s.error();
  ASSERT_EQ(s->events.size(), 1u);
  const std::string line = s->events[0].path;
  EXPECT_EQ(line, "Caf\xC3\xA9 on the rails, \xE2\x99\xAA again and again") << "inner spaces kept, ends trimmed";
  EXPECT_TRUE(s->usesControls());
  ASSERT_TRUE(SdlInput::pushText(line));
  input->pump();
  EXPECT_EQ(Input::typedText(), line);
  Input::endFrame();
  input->pump();
  EXPECT_EQ(Input::typedText(), "");
}

TEST_F(SdlInputTest, TheWheelIsAPerFrameTurnInNotches) {
  auto wheel = [](float x, float y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = which;
    e.wheel.direction = direction;
    e.wheel.preciseX = x;
    e.wheel.preciseY = y;
    e.wheel.x = static_cast<Sint32>(x);
    e.wheel.y = static_cast<Sint32>(y);
    push(e);
  };
  // Two turns in one frame add up (a touchpad's fractions too), and the turn lasts one frame.
  wheel(0, 1);
  wheel(0.5f, 1.25f);
  input->pump();
  EXPECT_EQ(Input::wheelDelta(), Vec2(0.5f, 2.25f));
  Input::endFrame();
  input->pump();
  EXPECT_EQ(Input::wheelDelta(), Vec2());
  // A system with "natural" scrolling flips the turn; SDL's copies of touches are not a wheel.
  wheel(0, 2, SDL_MOUSEWHEEL_FLIPPED);
  wheel(0, 5, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID);
  input->pump();
  EXPECT_EQ(Input::wheelDelta(), Vec2(0, -2));
  Input::endFrame();
  // A script's turn is queued as the mouse's; it presses nothing.
  ASSERT_TRUE(SdlInput::push(ScriptControl::mouseWheel({0, -3}), true));
  ASSERT_TRUE(SdlInput::push(ScriptControl::mouseWheel({0, -3}), false));
  input->pump();
  EXPECT_EQ(Input::wheelDelta(), Vec2(0, -3)) << "once: nothing comes on the way up";
  EXPECT_FALSE(Input::pointerPressedThisFrame() || Input::pointerHeld() || Input::tapKeyPressed());
  Input::endFrame();
}

TEST_F(SdlInputTest, FocusAndQuitReachTheLifeCycle) {
  std::vector<std::string> heard;
  Connection heard1 = AppLifecycle::onFocusChanged().add([&](bool f) { heard.push_back(f ? "gained" : "lost"); });
  Connection heard2 = AppLifecycle::onQuit().add([&] { heard.push_back("quit"); });
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(e);
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  push(e);
  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  frame();
  EXPECT_EQ(heard, (std::vector<std::string>{"lost", "gained", "quit"}));
}

// An Alt-Tab only moves the focus; a window out of sight (minimised or hidden) has gone to the
// background, and losing sight loses the focus with it.
TEST_F(SdlInputTest, WindowEventsTellFocusApartFromBackground) {
  struct Case {
    const char* name;
    std::vector<Uint8> events;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"alt-tab", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, {"focus lost", "focus gained"}},
      {"minimise and restore",
       {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED},
       {"focus lost", "background", "foreground", "focus gained"}},
      {"hidden and shown without focus events",
       {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
       {"focus lost", "background", "foreground"}},
      {"restored straight into maximised",
       {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MAXIMIZED},
       {"focus lost", "background", "foreground"}},
      {"focus back without a restore",
       {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_GAINED},
       {"focus lost", "background", "foreground", "focus gained"}},
      {"minimised twice", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN}, {"focus lost", "background"}},
      {"restore and maximise in sight",
       {SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_MAXIMIZED, SDL_WINDOWEVENT_SHOWN},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppLifecycle::reset();
    std::vector<std::string> heard;
    Connection heard3 =
        AppLifecycle::onFocusChanged().add([&](bool f) { heard.push_back(f ? "focus gained" : "focus lost"); });
    Connection heard4 =
        AppLifecycle::onBackgroundChanged().add([&](bool b) { heard.push_back(b ? "background" : "foreground"); });
    for (Uint8 ev : c.events) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = ev;
      push(e);
    }
    frame();
    EXPECT_EQ(heard, c.heard);
  }
}

TEST_F(SdlInputTest, LosingFocusOrSightLetsGoOfAHeldPress) {
  for (Uint8 ev : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN}) {
    SCOPED_TRACE(static_cast<int>(ev));
    AppLifecycle::reset();
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    EXPECT_TRUE(frame().held);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = ev;
    push(e);
    Frame f = frame();
    EXPECT_TRUE(f.released);
    EXPECT_FALSE(f.held);
    // A new finger is the pointer again, though the old one never came up.
    finger(SDL_FINGERDOWN, 8, 0.2f, 0.2f);
    EXPECT_TRUE(frame().pressed);
    finger(SDL_FINGERUP, 8, 0.2f, 0.2f);
    EXPECT_TRUE(frame().released);
  }
}

// While a menu is open (Input::menuKeys) Space, Enter and the south button are the menu's keys:
// they press nothing at the tap point and tap nothing, so a key never both taps the level and
// acts on the menu. The d-pad is the arrows there and the south button Enter. A tap key keeps
// the part it went down with: one held while a menu opens still lets go of its tap.
TEST_F(SdlInputTest, OnAnOpenMenuTheTapKeysAreTheMenusAndTapNothing) {
  auto button = [](Uint32 type, Uint8 b) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = b;
    push(e);
  };
  struct Seen {
    bool pointer, tap, space, enter, up, shift;
  };
  auto pumpFrame = [this] {
    input->pump();
    Seen s{Input::pointerPressedThisFrame() || Input::pointerHeld(),
           Input::tapKeyPressed(),
           Input::keyPressed(Key::Space),
           Input::keyPressed(Key::Enter),
           Input::keyPressed(Key::Up),
           Input::keyHeld(Key::Shift)};
    Input::endFrame();
    return s;
  };
  Input::setMenuKeys(true);
  key(SDL_KEYDOWN, SDLK_SPACE);
  Seen s = pumpFrame();
  EXPECT_TRUE(s.space);
  EXPECT_FALSE(s.pointer || s.tap);
  key(SDL_KEYUP, SDLK_SPACE);
  key(SDL_KEYDOWN, SDLK_RETURN);
  s = pumpFrame();
  EXPECT_TRUE(s.enter);
  EXPECT_FALSE(s.pointer || s.tap);
  key(SDL_KEYUP, SDLK_RETURN);
  pumpFrame();
  button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A);
  s = pumpFrame();
  EXPECT_TRUE(s.enter) << "the south button is Enter on a menu";
  EXPECT_FALSE(s.pointer || s.tap);
  button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A);
  button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP);
  key(SDL_KEYDOWN, SDLK_LSHIFT);
  s = pumpFrame();
  EXPECT_TRUE(s.up) << "the d-pad is the arrows";
  EXPECT_TRUE(s.shift);
  button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_UP);
  key(SDL_KEYUP, SDLK_LSHIFT);
  pumpFrame();

  // Down during play, up once a menu has opened: the tap is let go of.
  Input::setMenuKeys(false);
  key(SDL_KEYDOWN, SDLK_SPACE);
  Frame f = frame();
  EXPECT_TRUE(f.pressed && f.tapKey);
  Input::setMenuKeys(true);
  key(SDL_KEYUP, SDLK_SPACE);
  f = frame();
  EXPECT_TRUE(f.released);
  EXPECT_FALSE(f.held);
  // Down on the menu, up during play: nothing to let go of, and no tap.
  key(SDL_KEYDOWN, SDLK_RETURN);
  frame();
  Input::setMenuKeys(false);
  key(SDL_KEYUP, SDLK_RETURN);
  f = frame();
  EXPECT_FALSE(f.released || f.pressed || f.tapKey);
}

// A script's keys go the way the window's do, through SDL's queue: on an open menu they are the
// menu's keys and nothing taps; during play Space, Enter and the south button tap once each,
// pressing the pointer at the tap point as a keyboard's keys do.
TEST_F(SdlInputTest, AScriptsKeysAreTheMenusWhileOneIsOpenAndTapDuringPlay) {
  struct Seen {
    bool tap, pointer, space, enter, up, tab, shiftHeld;
  };
  auto s =
      InputScript::parse("at 0.1 key space\nat 0.1 key enter\nat 0.5 pad south\nat 0.7 pad up\nat 0.9 key shift+tab\n");
  ASSERT_TRUE(s) << s.error();
  for (bool menu : {true, false}) {
    SCOPED_TRACE(menu ? "menu open" : "playing");
    Input::reset();
    Input::setMenuKeys(menu);
    ScriptPlayer player(
        *s, [](const ScriptControl& c, bool down, double, double) { ASSERT_TRUE(SdlInput::push(c, down)); });
    std::vector<Seen> seen;
    for (int i = 0; i < 11; ++i) {
      // As the app runs a frame: the script, then SDL's queue, then the game reads.
      player.apply(0.1 * (i + 1));
      input->pump();
      seen.push_back({Input::tapKeyPressed(), Input::pointerPressedThisFrame(), Input::keyPressed(Key::Space),
                      Input::keyPressed(Key::Enter), Input::keyPressed(Key::Up), Input::keyPressed(Key::Tab),
                      Input::keyHeld(Key::Shift)});
      Input::endFrame();
    }
    EXPECT_TRUE(player.finished());
    // 0.1 Space; Enter waits a frame for Space to come up.
    EXPECT_TRUE(seen[0].space);
    EXPECT_TRUE(seen[2].enter);
    EXPECT_EQ(seen[0].tap, !menu);
    EXPECT_EQ(seen[2].tap, !menu);
    // The south button is Enter on a menu and a tap in play.
    EXPECT_EQ(seen[4].enter, menu);
    EXPECT_EQ(seen[4].tap, !menu);
    EXPECT_TRUE(seen[6].up);  // the d-pad is the arrows
    EXPECT_TRUE(seen[8].tab);
    EXPECT_TRUE(seen[8].shiftHeld);
    EXPECT_FALSE(seen[9].shiftHeld);  // Shift comes up with its key
    int taps = 0;
    for (const Seen& x : seen) {
      EXPECT_EQ(x.pointer, x.tap) << "a key presses the pointer exactly when it taps";
      taps += x.tap ? 1 : 0;
    }
    EXPECT_EQ(taps, menu ? 0 : 3);
  }
}

// The moment of a press and a release is SDL's stamp on it, on the game's clock: the pump
// stands for the end of the frame it reads for, and nothing is earlier than the frame's start.
TEST_F(SdlInputTest, PressesAndReleasesCarryTheMomentSdlStampedOnThem) {
  auto stamped = [](SDL_Event e, Uint32 ageMs) {
    e.common.timestamp = SDL_GetTicks() - ageMs;
    ASSERT_EQ(SDL_PeepEvents(&e, 1, SDL_ADDEVENT, 0, 0), 1) << SDL_GetError();
  };
  SDL_Event mouseDown{}, fingerDown{}, padDown{}, keyDown{};
  mouseDown.type = SDL_MOUSEBUTTONDOWN;
  mouseDown.button.button = SDL_BUTTON_LEFT;
  fingerDown.type = SDL_FINGERDOWN;
  fingerDown.tfinger.fingerId = 3;
  padDown.type = SDL_CONTROLLERBUTTONDOWN;
  padDown.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  keyDown.type = SDL_KEYDOWN;
  keyDown.key.keysym.sym = SDLK_SPACE;
  auto up = [](SDL_Event e) {
    e.type = e.type == SDL_MOUSEBUTTONDOWN ? SDL_MOUSEBUTTONUP
             : e.type == SDL_FINGERDOWN    ? SDL_FINGERUP
             : e.type == SDL_KEYDOWN       ? SDL_KEYUP
                                           : SDL_CONTROLLERBUTTONUP;
    return e;
  };
  const std::pair<const char*, SDL_Event> sources[] = {
      {"mouse", mouseDown}, {"finger", fingerDown}, {"pad", padDown}, {"key", keyDown}};
  // The frame runs from the game time now to a thirtieth of a second later.
  for (const auto& [name, down] : sources) {
    SCOPED_TRACE(name);
    Input::reset();
    const double start = Time::unscaledTime(), end = start + 1.0 / 30;
    stamped(down, 20);  // 20 ms before the pump
    input->pump(end);
    EXPECT_TRUE(Input::pointerPressedThisFrame());
    // SDL's ticks may move on by a millisecond between the stamp and the pump.
    EXPECT_NEAR(Input::pointerPressTime(), end - 0.020, 0.0011);
    Input::endFrame();
    EXPECT_TRUE(std::isnan(Input::pointerPressTime())) << "the moment goes with the frame's edge";
    stamped(up(down), 500);  // from before the frame: it counts as its start
    input->pump(end);
    EXPECT_TRUE(Input::pointerReleasedThisFrame());
    EXPECT_DOUBLE_EQ(Input::pointerReleaseTime(), start);
    Input::endFrame();
  }
}

TEST(SdlInputEventTime, StampsMapOntoTheFrameAndWrapWithSdlsTicks) {
  struct Case {
    uint32_t stamp, ticks;
    double expected;
  } cases[] = {
      {1000, 1010, 1.99},           // 10 ms before the read, the read standing for 2 s
      {1000, 1000, 2.0},            // at the read
      {1020, 1000, 2.0},            // after the read (a late stamp): the read
      {0xfffffff0u, 0x10u, 1.968},  // across the wrap of the 32-bit ticks: 32 ms
      {0, 5000, 1.9},               // long before the frame: its start
  };
  for (const Case& c : cases) EXPECT_NEAR(SdlInput::eventTime(c.stamp, c.ticks, 1.9, 2.0), c.expected, 1e-9) << c.stamp;
}

}  // namespace
}  // namespace rb::test
