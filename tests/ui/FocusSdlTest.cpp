// The focus fed by the real SDL input backend: key and game-controller events pushed into
// SDL's own queue act on the open menu through the focus, never by a press at the tap point,
// and tap the level once no menu is open.
#include <SDL.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "UiFixture.h"
#include "platform/input/AppLifecycle.h"
#include "platform/input/InputScript.h"
#include "platform/input/SdlInput.h"
#include "platform/scene/Engine.h"
#include "platform/scene/EventSystem.h"
#include "ui/Focus.h"
#include "ui/kit/Kit.h"

namespace rb::test {
namespace {

class FocusSdlTest : public UiFixture {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    UiFixture::SetUp();
    Input::reset();
    AppLifecycle::reset();
    input = std::make_unique<SdlInput>();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // A results-like screen: the video button lies right under the tap point, "No thanks"
    // (the default) below it.
    menu = kit::box(canvasNode, "Results");
    kit::panel(menu, {.name = "Ground", .color = Color{0, 0, 0, 0}, .radius = 0});
    const Vec2 tap = canvas->screenToCanvas(tapPoint()) - canvas->canvasSize() * 0.5f;
    Button* claim = button("claim", tap);
    Button* decline = button("decline", tap + Vec2{0, -250});
    menu->addComponent<FocusScope>()->add(claim).add(decline).defaults({decline});
    // What the level takes for a tap: the tap keys' edge, or a press that no control takes.
    canvasNode->createChild("Level")->addComponent<TapProbe>(&taps);
    frame();
  }
  void TearDown() override {
    input.reset();
    UiFixture::TearDown();
    AppLifecycle::reset();
    Input::reset();
  }
  class TapProbe : public Behaviour {
   public:
    explicit TapProbe(int* taps) : taps_(taps) { wantUpdate(); }
    void update() override {
      const bool free = Input::pointerPressedThisFrame() && !Engine::current().events().isPointerOverUI();
      *taps_ += Input::tapKeyPressed() || free ? 1 : 0;
    }

   private:
    int* taps_;
  };
  Button* button(const std::string& name, Vec2 pos) {
    return kit::button(menu, {.name = name, .text = name, .pos = pos, .size = {500, 160}, .onClick = [this, name] {
                                ++presses[name];
                              }});
  }
  void frame() {
    input->pump();
    frames(1);
  }
  static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // A press and its release, each in a frame of its own as a player's would be.
  void key(SDL_Keycode k) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.sym = k;
      push(e);
      frame();
    }
  }
  void pad(Uint8 b) {
    for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.cbutton.button = b;
      push(e);
      frame();
    }
  }

  std::unique_ptr<SdlInput> input;
  Node* menu = nullptr;
  std::map<std::string, int> presses;
  int taps = 0;
};

TEST_F(FocusSdlTest, KeysAndTheGamepadActOnTheMenuThroughItsFocusAndTapOnlyOnceItIsGone) {
  key(SDLK_SPACE);
  EXPECT_EQ(presses["decline"], 1) << "Space presses the focused default";
  EXPECT_EQ(presses["claim"], 0) << "and nothing under the tap point";
  EXPECT_EQ(taps, 0) << "the level hears no tap while the menu is open";
  key(SDLK_RETURN);
  EXPECT_EQ(presses["decline"], 2);

  pad(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(focus::Focused()->name(), "claim");
  pad(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(presses["claim"], 1) << "the south button presses the focused control";
  key(SDLK_TAB);
  EXPECT_EQ(focus::Focused()->name(), "decline");
  EXPECT_EQ(taps, 0);

  menu->setActive(false);
  frame();
  EXPECT_FALSE(Input::menuKeys());
  key(SDLK_SPACE);
  pad(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(taps, 2) << "during play the keys tap, once a press";
  EXPECT_EQ(presses["claim"] + presses["decline"], 3) << "and press nothing of the closed menu";
}

}  // namespace
}  // namespace rb::test
