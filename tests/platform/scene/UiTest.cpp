/*
 * Tests UI layout and pointer handling on a canvas of 1080 × 1920 units shown on a 540 × 960
 * screen. Tests build rectangles with box(), feed pointer state to Input in screen pixels, and
 * step frames so that the event system turns it into hover, click and drag calls. Canvas points go
 * through screen() first, which is right only at that screen size.
 */
#include "SceneFixture.h"
#include "platform/core/Input.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/Ui.h"

namespace rb::test {
namespace {

class UiTest : public SceneFixture {
 protected:
  void SetUp() override {
    // The base must run first, since it creates the engine and the entry scene that the canvas is
    // added to.
    SceneFixture::SetUp();
    Screen::set(540, 960);
    canvasNode = entry->createNode("Canvas");
    canvas = canvasNode->addComponent<Canvas>();
  }
  // The size is added to the span between the anchors: with equal anchors it is the box's own
  // size, with stretched ones a difference, so {} fills the parent and -40 leaves it 40 units
  // narrower.
  Node* box(Node* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size) {
    Node* n = parent->createChild(name);
    auto* r = n->addComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return n;
  }
  // Screen pixels for a canvas point (the canvas is half size at 540 × 960).
  static Vec2 screen(Vec2 canvasPoint) { return canvasPoint * 0.5f; }
  // Press and release each get a frame of their own, so the event system sees the button down
  // before it sees it up.
  void click(Vec2 canvasPoint) {
    Input::press(screen(canvasPoint));
    frames();
    Input::release(screen(canvasPoint));
    frames();
  }
  Node* canvasNode = nullptr;
  Canvas* canvas = nullptr;
};

TEST_F(UiTest, RectanglesFollowAnchorsPivotAndScreenShape) {
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  Node* full = box(canvasNode, "Full", {0, 0}, {1, 1}, {}, {});
  Node* bar = box(full, "Bar", {0, 1}, {1, 1}, {0, -100}, {-40, 200});
  Node* button = box(bar, "Button", {1, 0.5f}, {1, 0.5f}, {-60, 0}, {100, 80});
  EXPECT_EQ(full->rectTransform()->canvasRect(), (Rect{0, 0, 1080, 1920}));
  // Width is 1080 - 40 = 1040, centred on x 540, so the left edge is 20. The centre lies 100 below
  // the top, at y 1820, so a height of 200 starts at 1720.
  EXPECT_EQ(bar->rectTransform()->canvasRect(), (Rect{20, 1720, 1040, 200}));
  // Anchored to the middle of the bar's right edge at (1060, 1820) and moved 60 left, the centre
  // is (1000, 1820); half of 100 × 80 below and left of it gives (950, 1780).
  EXPECT_EQ(button->rectTransform()->canvasRect(), (Rect{950, 1780, 100, 80}));

  // A wider window keeps the reference height and widens the canvas.
  Screen::set(1920, 1080);
  canvas->refresh();
  EXPECT_FLOAT_EQ(canvas->canvasSize().y, 1920);
  // The scale is 1080 / 1920 = 0.5625, and 1920 / 0.5625 = 3413.33.
  EXPECT_NEAR(canvas->canvasSize().x, 3413.33f, 0.1f);
  EXPECT_NEAR(bar->rectTransform()->canvasRect().w, 3413.33f - 40, 0.1f);
  Screen::set(540, 960);
  canvas->refresh();

  RectTransform* r = button->rectTransform();
  r->setOffsets({10, 10}, {30, 50});
  // The button's two anchors coincide, so the size is just the upper offset minus the lower: 30 -
  // 10 and 50 - 10.
  EXPECT_EQ(r->sizeDelta, (Vec2{20, 40}));
  EXPECT_EQ(r->offsetMin(), (Vec2{10, 10}));
  EXPECT_EQ(r->offsetMax(), (Vec2{30, 50}));
}

TEST_F(UiTest, ButtonsClickOnlyWhenPressedAndReleasedOverThem) {
  Node* b = box(canvasNode, "Play", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 120});
  b->addComponent<Image>();
  auto* button = b->addComponent<Button>();
  int clicks = 0;
  Connection clicked = button->onClick.add([&] { ++clicks; });
  frames();
  click({540, 960});
  EXPECT_EQ(clicks, 1);
  // Press on it, release elsewhere: no click.
  Input::press(screen({540, 960}));
  frames();
  EXPECT_TRUE(button->isPressed());
  Input::release(screen({100, 100}));
  frames();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->isPressed());
  // A disabled button swallows the click and tints grey.
  button->interactable = false;
  click({540, 960});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(b->getComponent<Image>()->displayColor(), button->disabledColor);
}

TEST_F(UiTest, TopmostGraphicWinsAndGroupsAndMasksGateHits) {
  Node* back = box(canvasNode, "Back", {0, 0}, {1, 1}, {}, {});
  back->addComponent<Image>();
  Node* front = box(canvasNode, "Front", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {200, 200});
  front->addComponent<Image>();
  Input::setPointer(screen({540, 960}));
  frames();
  // Both images cover the canvas centre; the later sibling is on top and takes the hit.
  EXPECT_EQ(engine->events().hoveredNode(), front);
  EXPECT_TRUE(engine->events().isPointerOverUI());

  auto* group = front->addComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  frames();
  EXPECT_EQ(engine->events().hoveredNode(), back);

  // The front image still lets rays through because of its group, so hiding the back one leaves
  // nothing under the pointer.
  back->setActive(false);
  frames();
  EXPECT_FALSE(engine->events().isPointerOverUI());

  // A child sticking out of a masked parent is not hit outside the mask.
  Node* list = box(canvasNode, "List", {0, 0}, {0, 0}, {200, 200}, {200, 200});
  list->addComponent<RectMask>();
  // The mask spans y 100..300; the row spans y 225..325.
  Node* row = box(list, "Row", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 75}, {200, 100});
  row->addComponent<Image>();
  EXPECT_EQ(engine->events().raycast(screen({200, 260})), row);      // inside the mask
  EXPECT_EQ(engine->events().raycast(screen({200, 320})), nullptr);  // on the row, outside the mask
}

class Dragger : public Behaviour, public DragHandler, public PointerHandler {
 public:
  void onBeginDrag(const PointerEvent&) override { ++begins; }
  void onDrag(const PointerEvent& e) override { moved += e.delta.y; }
  void onEndDrag(const PointerEvent&) override { ++ends; }
  void onPointerClick(const PointerEvent&) override { ++clicks; }
  int begins = 0, ends = 0, clicks = 0;
  float moved = 0;
};

TEST_F(UiTest, ADragPastTheThresholdCancelsTheClick) {
  Node* area = box(canvasNode, "Scroll", {0, 0}, {1, 1}, {}, {});
  area->addComponent<Image>();
  auto* d = area->addComponent<Dragger>();
  Input::press(screen({500, 500}));
  frames();
  // Five moves of 20 canvas units, 10 pixels each. The drag must begin once, not once per move,
  // and the release at the last position adds no further movement.
  for (int i = 1; i <= 5; ++i) {
    Input::setPointer(screen({500, 500.f + i * 20}));
    frames();
  }
  Input::release(screen({500, 600}));
  frames();
  EXPECT_EQ(d->begins, 1);
  EXPECT_EQ(d->ends, 1);
  EXPECT_EQ(d->clicks, 0);
  EXPECT_GT(d->moved, 0);
  // The cancelled click belongs to that one press only: a press and release without movement
  // clicks again.
  click({500, 500});
  EXPECT_EQ(d->clicks, 1);
}

}  // namespace
}  // namespace rb::test
