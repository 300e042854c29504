// The kit's slider fed by the real SDL input backend: a mouse drag and a finger drag move it
// along with the pointer from the press on, held to its ends; with the focus on it Left and
// Right (keys or the d-pad) step it and Home and End jump to its ends, while Up and Down move
// the focus on; a slider that cannot be used takes neither.
#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "UiFixture.h"
#include "platform/input/AppLifecycle.h"
#include "platform/input/SdlInput.h"
#include "ui/Focus.h"
#include "ui/kit/Kit.h"
#include "ui/kit/Slider.h"

namespace rb::test {
namespace {

class SliderSdlTest : public UiFixture {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    UiFixture::SetUp();
    Input::reset();
    AppLifecycle::reset();
    input = std::make_unique<SdlInput>();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    screen = kit::box(canvasNode, "Settings");
    kit::panel(screen, {.name = "Ground", .color = Color{0, 0, 0, 0}, .radius = 0});
    // 564 px wide at the middle of the 1080-wide screen: its 64 px handle's middle runs from
    // x = 290 (0) to x = 790 (100), 5 px a step.
    slider = kit::slider(screen, {.name = "MusicVolume", .value = 40, .size = {564, 96}, .onChange = [this](int v) {
                                    told.push_back(v);
                                  }});
    below = kit::button(screen, {.name = "Done", .pos = {0, -300}});
    screen->addComponent<FocusScope>()->add(slider).add(below).defaults({slider->node()});
    frame();
  }
  void TearDown() override {
    input.reset();
    UiFixture::TearDown();
    AppLifecycle::reset();
    Input::reset();
  }
  void frame() {
    input->pump();
    frames(1);
  }
  static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // Window pixels: origin top-left, y down; the slider's middle is at y = 960.
  static void mouse(Uint32 type, int x, int y = 960) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    push(e);
  }
  static void finger(Uint32 type, float x, float y = 960) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 3;
    e.tfinger.x = x / 1080.f;
    e.tfinger.y = y / 1920.f;
    push(e);
  }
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
  Node* screen = nullptr;
  kit::Slider* slider = nullptr;
  Button* below = nullptr;
  std::vector<int> told;
};

TEST_F(SliderSdlTest, AMouseOrFingerDragMovesItWithThePointerHeldToItsEnds) {
  struct Drag {
    bool finger;
    std::vector<int> xs;  // press, then each move
    std::vector<int> values;
  };
  const Drag drags[] = {
      {false, {540, 590, 900, 100}, {50, 60, 100, 0}},  // past either end: held there
      {true, {340, 410, 415, 417}, {10, 24, 25}},       // 417 rounds to 25 too: told once
  };
  for (const Drag& d : drags) {
    told.clear();
    for (size_t i = 0; i < d.xs.size(); ++i) {
      const int x = d.xs[i];
      if (d.finger)
        finger(i == 0 ? SDL_FINGERDOWN : SDL_FINGERMOTION, float(x));
      else
        mouse(i == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEMOTION, x);
      frame();
    }
    if (d.finger)
      finger(SDL_FINGERUP, float(d.xs.back()));
    else
      mouse(SDL_MOUSEBUTTONUP, d.xs.back());
    frame();
    EXPECT_EQ(told, d.values) << (d.finger ? "finger" : "mouse");
    EXPECT_EQ(slider->value(), d.values.back());
  }
  // After the drag a move of the free mouse changes nothing.
  told.clear();
  mouse(SDL_MOUSEMOTION, 700);
  frame();
  EXPECT_TRUE(told.empty());
  // The handle stands where the value says: its middle at 290 + 5 px a step.
  const Rect h = slider->handle->rectTransform()->canvasRect();
  EXPECT_NEAR(h.x + h.w / 2, 290 + 5 * 25, 0.5);
  EXPECT_NEAR(slider->fill->fillAmount, 0.25f, 1e-6);
}

TEST_F(SliderSdlTest, ArrowsAndTheDpadStepItHomeAndEndJumpUpAndDownMoveTheFocus) {
  key(SDLK_RIGHT);  // the first key only shows where the focus is
  EXPECT_EQ(focus::Focused(), slider->node());
  EXPECT_EQ(slider->value(), 40);
  key(SDLK_RIGHT);
  pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  key(SDLK_LEFT);
  pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  EXPECT_EQ(told, (std::vector<int>{45, 50, 45, 40, 35}));
  key(SDLK_END);
  key(SDLK_RIGHT);  // at the end: nothing to tell
  key(SDLK_HOME);
  key(SDLK_LEFT);
  EXPECT_EQ(told, (std::vector<int>{45, 50, 45, 40, 35, 100, 0}));
  key(SDLK_DOWN);
  EXPECT_EQ(focus::Focused(), below->node()) << "Down leaves the slider for the control below";
  key(SDLK_LEFT);
  EXPECT_EQ(slider->value(), 0);
}

TEST_F(SliderSdlTest, ASliderThatCannotBeUsedTakesNeitherPointerNorFocus) {
  slider->interactable = false;
  mouse(SDL_MOUSEBUTTONDOWN, 700);
  frame();
  mouse(SDL_MOUSEBUTTONUP, 700);
  frame();
  key(SDLK_RIGHT);
  key(SDLK_RIGHT);
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(slider->value(), 40);
  EXPECT_EQ(focus::Focused(), below->node()) << "the focus skips it";
  // Values from code are held to the range and told to no one.
  slider->SetValue(250);
  EXPECT_EQ(slider->value(), 100);
  slider->SetValue(-3);
  EXPECT_EQ(slider->value(), 0);
  EXPECT_TRUE(told.empty());
}

}  // namespace
}  // namespace rb::test
