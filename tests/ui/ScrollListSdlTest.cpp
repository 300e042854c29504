// The scroll list fed by the real SDL input backend: keyboard events move its selection and
// Enter starts the selected row, the mouse wheel scrolls the list under the mouse, and a drag
// scrolls it the same way whether a mouse or a finger makes it.
#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "ListFixture.h"
#include "platform/input/AppLifecycle.h"
#include "platform/input/SdlInput.h"
#include "ui/Focus.h"

namespace rb::test {
namespace {

class ScrollListSdlTest : public ListFixture {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ListFixture::SetUp();
    AppLifecycle::reset();
    input = std::make_unique<SdlInput>();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    screen = kit::box(canvasNode, "Songs");
    kit::panel(screen, {.name = "Ground", .color = Color{0, 0, 0, 0}, .radius = 0});
    list = makeList(rows, 1000, 200, screen);
    starting = list->onCellActivated.add([this](int i) { started.push_back(i); });
    screen->addComponent<FocusScope>()->add(list).defaults({list->node()});
    frame();
  }
  void TearDown() override {
    input.reset();
    ListFixture::TearDown();
    AppLifecycle::reset();
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      input->pump();
      frames(1);
    }
  }
  static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static void keyEvent(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    push(e);
  }
  void key(SDL_Keycode k) {
    keyEvent(SDL_KEYDOWN, k);
    frame();
    keyEvent(SDL_KEYUP, k);
    frame(20);
  }
  // Window pixels: origin at the top-left, y down (the screen is 1080 × 1920).
  static void mouse(Uint32 type, int x, int y) {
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
  static void finger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 1;
    e.tfinger.x = x / 1080.f;
    e.tfinger.y = y / 1920.f;
    push(e);
  }
  std::unique_ptr<SdlInput> input;
  Node* screen = nullptr;
  NumberedRows rows;
  ScrollList* list = nullptr;
  std::vector<int> started;
  Connection starting;
};

TEST_F(ScrollListSdlTest, TheKeyboardMovesTheSelectionAndEnterStartsTheRow) {
  key(SDLK_DOWN);  // shows the ring
  key(SDLK_DOWN);
  EXPECT_EQ(list->selectedIndex(), 1);
  key(SDLK_PAGEDOWN);
  EXPECT_EQ(list->selectedIndex(), 6) << "the last row within a view's height below row 1's top";
  key(SDLK_END);
  EXPECT_EQ(list->selectedIndex(), 999);
  EXPECT_FLOAT_EQ(list->offset().y, list->maxOffset().y);
  key(SDLK_PAGEUP);
  EXPECT_EQ(list->selectedIndex(), 994);
  key(SDLK_HOME);
  EXPECT_EQ(list->selectedIndex(), 0);
  EXPECT_FLOAT_EQ(list->offset().y, 0);
  // Held down (SDL's own repeats are not keys), the list repeats the key itself.
  keyEvent(SDL_KEYDOWN, SDLK_DOWN);
  frame(45);
  keyEvent(SDL_KEYUP, SDLK_DOWN);
  frame(20);
  // The press, then after 0.4 s a step every 0.06 s: 0.75 s held makes about 7.
  EXPECT_GE(list->selectedIndex(), 6);
  EXPECT_LE(list->selectedIndex(), 8);
  const int chosen = list->selectedIndex();
  key(SDLK_RETURN);
  EXPECT_EQ(started, std::vector<int>{chosen});
  key(SDLK_ESCAPE);
  EXPECT_EQ(started.size(), 1u) << "Escape is the screen's";
  EXPECT_EQ(list->selectedIndex(), chosen);
}

TEST_F(ScrollListSdlTest, TheWheelScrollsTheListUnderTheMouseAndMouseAndFingerDragAlike) {
  mouse(SDL_MOUSEMOTION, 540, 960);
  SDL_Event w{};
  w.type = SDL_MOUSEWHEEL;
  w.wheel.y = -2;
  w.wheel.preciseY = -2;
  push(w);
  frame(30);
  EXPECT_FLOAT_EQ(list->offset().y, 2 * list->wheelStep);
  mouse(SDL_MOUSEMOTION, 540, 100);  // above the list
  w.wheel.y = 3;
  w.wheel.preciseY = 3;
  push(w);
  frame(30);
  EXPECT_FLOAT_EQ(list->offset().y, 2 * list->wheelStep) << "the wheel turned over no list";

  // The same drag, 500 px up and held before letting go, by the mouse and by a finger.
  auto dragBy = [this](bool byFinger) {
    const float before = list->offset().y;
    if (byFinger)
      finger(SDL_FINGERDOWN, 540, 1300);
    else
      mouse(SDL_MOUSEBUTTONDOWN, 540, 1300);
    frame();
    for (int i = 1; i <= 5; ++i) {
      const int y = 1300 - 100 * i;
      if (byFinger)
        finger(SDL_FINGERMOTION, 540, static_cast<float>(y));
      else
        mouse(SDL_MOUSEMOTION, 540, y);
      frame();
    }
    frame(10);
    if (byFinger)
      finger(SDL_FINGERUP, 540, 800);
    else
      mouse(SDL_MOUSEBUTTONUP, 540, 800);
    frame(30);
    return list->offset().y - before;
  };
  const float byMouse = dragBy(false);
  const float byFinger = dragBy(true);
  EXPECT_NEAR(byMouse, 400, 1) << "from where the drag began, 100 px after the press";
  EXPECT_FLOAT_EQ(byFinger, byMouse);
}

}  // namespace
}  // namespace rb::test
