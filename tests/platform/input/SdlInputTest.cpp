// SDL events as the game sees them: events are pushed into SDL's own queue and pumped.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Input.h"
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
  for (ScriptControl c : {ScriptControl::Space, ScriptControl::Enter, ScriptControl::South}) {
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
  // Escape is a key and nothing more.
  ASSERT_TRUE(SdlInput::push(ScriptControl::Escape, true));
  input->pump();
  EXPECT_TRUE(Input::keyPressed(Key::Escape));
  EXPECT_FALSE(Input::pointerPressedThisFrame());
  Input::endFrame();
}

TEST_F(SdlInputTest, FocusAndQuitReachTheLifeCycle) {
  std::vector<std::string> heard;
  AppLifecycle::onFocusChanged().add([&](bool f) { heard.push_back(f ? "gained" : "lost"); });
  AppLifecycle::onQuit().add([&] { heard.push_back("quit"); });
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
      {"hidden and shown without focus events", {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
       {"focus lost", "background", "foreground"}},
      {"restored straight into maximised", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MAXIMIZED},
       {"focus lost", "background", "foreground"}},
      {"focus back without a restore", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_GAINED},
       {"focus lost", "background", "foreground", "focus gained"}},
      {"minimised twice", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN}, {"focus lost", "background"}},
      {"restore and maximise in sight", {SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_MAXIMIZED, SDL_WINDOWEVENT_SHOWN}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppLifecycle::reset();
    std::vector<std::string> heard;
    AppLifecycle::onFocusChanged().add([&](bool f) { heard.push_back(f ? "focus gained" : "focus lost"); });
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

}  // namespace
}  // namespace rb::test
