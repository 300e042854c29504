// SDL events as the game sees them: events are pushed into SDL's own queue and pumped.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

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

TEST_F(SdlInputTest, LosingFocusLetsGoOfAHeldPress) {
  finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
  EXPECT_TRUE(frame().held);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(e);
  Frame f = frame();
  EXPECT_TRUE(f.released);
  EXPECT_FALSE(f.held);
  // A new finger is the pointer again, though the old one never came up.
  finger(SDL_FINGERDOWN, 8, 0.2f, 0.2f);
  EXPECT_TRUE(frame().pressed);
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
    Seen s{Input::pointerPressedThisFrame() || Input::pointerHeld(), Input::tapKeyPressed(), Input::keyPressed(Key::Space),
           Input::keyPressed(Key::Enter), Input::keyPressed(Key::Up), Input::keyHeld(Key::Shift)};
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

}  // namespace
}  // namespace rb::test
