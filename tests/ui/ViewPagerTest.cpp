// The view pager: its stops by mode, the snap after a drag (nearest stop, damping, a flick),
// the eased glide and the pages it reports, Move and Jump in both directions, the wheel, the
// keys with the focus, and the toggle row that mirrors it.
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/core/Json.h"
#include "ui/Focus.h"
#include "ui/ScrollArea.h"
#include "ui/UIToggleRoot.h"
#include "ui/UIViewPager.h"
#include "ui/UiDump.h"
#include "ui/kit/Kit.h"

namespace rb::test {
namespace {

using Mode = UIViewPager::LayoutMode;
using Dir = UIViewPager::MoveDirection;

class ViewPagerTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Input::reset();
  }
  void TearDown() override {
    UiFixture::TearDown();
    Input::reset();
  }
  // A 900 × 600 pager in the middle of the screen (x 90 … 990, y 660 … 1260) with `children`
  // pages, reporting into moves and ends.
  UIViewPager* makePager(int children, Mode mode = Mode::FullPage, Dir dir = Dir::Horizontal, int perView = 1) {
    UIViewPager* p = UIViewPager::Create(
        canvasNode,
        {.name = "Pager", .size = {900, 600}, .direction = dir, .layoutMode = mode, .singlePageCount = perView});
    for (int i = 0; i < children; ++i)
      kit::panel(p->contentRect->node(), {.name = "Page" + std::to_string(i), .color = kit::Palette::surfaceRaised});
    p->SetViewPagerEvent([this](int page, UIViewPager::Position) { moves.push_back(page); },
                         [this](int page) { ends.push_back(page); });
    frames(1);
    return p;
  }
  float at(const UIViewPager* p) const { return p->scrollView->horizontalNormalizedPosition(); }
  void drag(Vec2 from, Vec2 by, int steps, int rest) {
    Input::press(from);
    frames(1);
    for (int i = 1; i <= steps; ++i) {
      Input::setPointer(from + by * (static_cast<float>(i) / static_cast<float>(steps)));
      frames(1);
    }
    frames(rest);
    Input::release(from + by);
    frames(1);
  }
  std::vector<int> moves, ends;
};

TEST_F(ViewPagerTest, TheStopsComeFromThePagesByMode) {
  struct Case {
    const char* what;
    Mode mode;
    int children, perView;
    std::vector<float> stops;
    float contentWidth;
  };
  const Case cases[] = {
      {"five full pages", Mode::FullPage, 5, 1, {0, 0.25f, 0.5f, 0.75f, 1}, 4500},
      {"a carousel of five cells between two spacers, three in view",
       Mode::Grid,
       7,
       3,
       {0, 0.25f, 0.5f, 0.75f, 1},
       2100},
      {"a switch", Mode::Switch, 4, 2, {0, 1}, 900},
      {"one page", Mode::FullPage, 1, 1, {0}, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UIViewPager* p = makePager(c.children, c.mode, Dir::Horizontal, c.perView);
    EXPECT_EQ(p->points, c.stops);
    if (c.mode != Mode::Switch) {
      EXPECT_FLOAT_EQ(p->contentRect->size().x, c.contentWidth);
      EXPECT_FLOAT_EQ(at(p), 0) << "on the first page";
    }
    EXPECT_EQ(p->currentIndex, 0);
    p->node()->destroy();
    frames(1);
  }
  UIViewPager* p = makePager(5);
  frames(1);
  EXPECT_FLOAT_EQ(p->contentRect->node()->child(3)->rectTransform()->anchoredPosition.x, 3 * 900)
      << "laid out in a row";
  for (auto [v, page] : {std::pair{0.6f, 2}, {0.625f, 2}, {0.63f, 3}, {-3.f, 0}, {1.2f, 4}})
    EXPECT_EQ(p->GetLimitPage(v), page) << v;  // a tie goes to the first stop
  EXPECT_EQ(p->GetAdjoinPage(0.6f), (std::array<int, 2>{2, 2}));
  // New pages in place of old ones in the same frame (a screen refilling its carousel).
  for (int i = 0; i < 3; ++i) p->contentRect->node()->child(static_cast<size_t>(i))->destroy();
  kit::panel(p->contentRect->node(), {.name = "Page5"});
  p->InitViews();
  EXPECT_EQ(p->points, (std::vector<float>{0, 0.5f, 1}));
  EXPECT_FLOAT_EQ(p->contentRect->size().x, 3 * 900);
}

TEST_F(ViewPagerTest, ADragLetGoGlidesEasedToTheNearestPageAndReportsIt) {
  UIViewPager* p = makePager(5);
  // 300 px to the left, held, let go: less than half a page, so back to page 0.
  drag({800, 960}, {-300, 0}, 6, 10);
  EXPECT_GT(moves.size(), 3u) << "pages reported while dragged";
  frames(80);
  EXPECT_FLOAT_EQ(at(p), 0);
  EXPECT_EQ(ends, std::vector<int>{0});
  // 700 px: more than half a page; the glide is eased and lasts at most 1 / moveSpeed s.
  moves.clear();
  ends.clear();
  drag({900, 960}, {-700, 0}, 10, 10);
  ASSERT_FALSE(p->isScrollEnd) << "a glide runs";
  const float from = at(p);
  EXPECT_LT(from, 0.2f);
  frames(38);  // half of 1.25 s
  EXPECT_GT((at(p) - from) / (0.25f - from), 0.75f) << "most of the way at half the time";
  EXPECT_TRUE(ends.empty());
  frames(40);
  EXPECT_TRUE(p->isScrollEnd);
  EXPECT_FLOAT_EQ(at(p), 0.25f);
  EXPECT_EQ(ends, std::vector<int>{1});
  EXPECT_EQ(p->currentIndex, 1);
  EXPECT_EQ(moves.back(), 1);
  // Caught by a drag during a glide, it stays under the finger and snaps from there.
  p->Move(4);
  frames(10);
  drag({500, 960}, {-60, 0}, 3, 10);
  const float caught = at(p);
  frames(60);
  EXPECT_GT(caught, 0.25f);
  EXPECT_NE(p->currentIndex, 4) << "the glide was dropped; the snap takes the nearest stop";
}

TEST_F(ViewPagerTest, AFlickTurnsOnePageAndDampingHoldsThePage) {
  UIViewPager* p = makePager(5);
  drag({800, 960}, {-150, 0}, 3, 0);  // 50 px a frame: 3000 px/s
  frames(80);
  EXPECT_EQ(ends, std::vector<int>{1});
  drag({300, 960}, {150, 0}, 3, 0);
  frames(80);
  EXPECT_EQ(ends, (std::vector<int>{1, 0}));

  // Let go without speed at `p` from page `from`: where the snap goes.
  p->flickSpeed = 0;
  struct Case {
    int from;
    float position, damping;
    int to;
  };
  for (const Case& c :
       {Case{0, 0.14f, 0, 1}, Case{0, 0.14f, 0.2f, 0}, Case{2, 0.62f, 0.2f, 2}, Case{2, 0.38f, 0.2f, 2},
        Case{2, 0.38f, 0, 2}, Case{2, 0.37f, 0, 1}, Case{2, 0.6f, 0, 2}, Case{2, 0.625f, 0, 2}, Case{2, 0.63f, 0, 3}}) {
    SCOPED_TRACE(std::to_string(c.position) + " with damping " + std::to_string(c.damping));
    p->Jump(c.from);
    p->damping = c.damping;
    p->scrollView->setHorizontalNormalizedPosition(c.position);
    p->OnEndDrag(PointerEvent{});
    frames(80);
    EXPECT_EQ(p->currentIndex, c.to);
    EXPECT_FLOAT_EQ(at(p), p->points[static_cast<size_t>(c.to)]);
  }
}

TEST_F(ViewPagerTest, MoveAndJumpGoToAPageAndAVerticalPagerCountsFromTheTop) {
  UIViewPager* p = makePager(5);
  p->Move(3);
  frames(80);
  EXPECT_FLOAT_EQ(at(p), 0.75f);
  EXPECT_EQ(ends, std::vector<int>{3});
  // A glide with nothing to do ends at once, and the pager takes the next drag.
  p->Move(3);
  EXPECT_EQ(ends, (std::vector<int>{3, 3}));
  EXPECT_TRUE(p->isScrollEnd);
  p->Move(9);
  p->Move(-1);
  frames(80);
  EXPECT_EQ(ends.size(), 2u) << "no such page";
  p->Jump(1);
  EXPECT_FLOAT_EQ(at(p), 0.25f);
  EXPECT_EQ(ends.back(), 1);
  drag({800, 960}, {-700, 0}, 10, 10);
  frames(80);
  EXPECT_EQ(p->currentIndex, 2);

  ends.clear();
  UIViewPager* v = makePager(4, Mode::FullPage, Dir::Vertical);
  EXPECT_FLOAT_EQ(v->scrollView->verticalNormalizedPosition(), 1) << "starts at the top";
  EXPECT_EQ(v->currentIndex, 3) << "whose stop is the last";
  v->Move(1);
  frames(80);
  EXPECT_FLOAT_EQ(v->scrollView->verticalNormalizedPosition(), 2.f / 3);
  EXPECT_EQ(ends, std::vector<int>{2});
  EXPECT_EQ(v->targetPage(), 1);
  v->Move(3);
  frames(80);
  EXPECT_FLOAT_EQ(v->scrollView->verticalNormalizedPosition(), 0);
  v->MoveTop();
  EXPECT_FLOAT_EQ(v->scrollView->verticalNormalizedPosition(), 1);
}

TEST_F(ViewPagerTest, TheWheelTurnsAPageANotchAndTheArrowsDoWithTheFocus) {
  Node* screen = kit::box(canvasNode, "Screen");
  kit::panel(screen, {.name = "Ground", .color = Color{0, 0, 0, 0}, .radius = 0});
  int presses = 0;
  Button* left = kit::button(screen, {.name = "Prev",
                                      .text = "Prev",
                                      .anchor = kit::Anchor::Left,
                                      .pos = {0, 0},
                                      .size = {80, 120},
                                      .onClick = [&presses] { ++presses; }});
  UIViewPager* p = makePager(5);
  p->node()->setParent(screen);
  std::vector<int> activated;
  Connection activating = p->onPageActivated.add([&activated](int page) { activated.push_back(page); });
  screen->addComponent<FocusScope>()->add(left).add(p).defaults({p->node()});
  frames(1);

  auto wheel = [this](Vec2 n) {
    Input::setPointer({540, 960});
    Input::wheel(n);
    frames(1);
  };
  wheel({0, -1});  // towards the player: on
  frames(80);
  EXPECT_EQ(p->currentIndex, 1);
  wheel({0, -1});
  wheel({0, -1});
  frames(80);
  EXPECT_EQ(p->currentIndex, 3) << "notches in quick succession add up";
  wheel({0, -0.4f});
  wheel({0, -0.4f});
  frames(80);
  EXPECT_EQ(p->currentIndex, 3) << "a touchpad's fractions wait for a whole notch";
  wheel({0, -0.4f});
  frames(80);
  EXPECT_EQ(p->currentIndex, 4);
  wheel({0, -3});
  frames(80);
  EXPECT_EQ(p->currentIndex, 4) << "never past the last page";
  wheel({0, 3});  // three notches in one turn: three pages
  frames(80);
  EXPECT_EQ(p->currentIndex, 1);

  auto key = [this](Key k) {
    Input::key(k, true);
    frames(1);
    Input::key(k, false);
    frames(80);
  };
  key(Key::Home);  // shows the ring round the frame in the middle of the view
  ASSERT_TRUE(focus::RingShown());
  EXPECT_EQ(focus::Focused(), p->node());
  Node* ring = p->node()->find("FocusFrame/FocusRing");
  ASSERT_TRUE(ring && ring->activeInHierarchy());
  key(Key::Home);
  EXPECT_EQ(p->currentIndex, 0);
  key(Key::Right);
  key(Key::Right);
  EXPECT_EQ(p->currentIndex, 2);
  key(Key::Enter);
  EXPECT_EQ(activated, std::vector<int>{2});
  key(Key::End);
  EXPECT_EQ(p->currentIndex, 4);
  key(Key::Right);
  EXPECT_EQ(focus::Focused(), p->node()) << "nothing to the right";
  key(Key::Home);
  key(Key::Left);
  EXPECT_EQ(focus::Focused(), left->node()) << "past the first page the focus moves on";
  EXPECT_EQ(p->currentIndex, 0);
  EXPECT_EQ(presses, 0);

  const Json dump = DumpUiJson(*entry);
  bool found = false;
  for (const Json& w : dump["widgets"])
    if (w["kind"] == "Pager") {
      found = true;
      EXPECT_EQ(w["page"], 0);
      EXPECT_EQ(w["pages"], 5);
    }
  EXPECT_TRUE(found);
}

TEST_F(ViewPagerTest, AToggleRowFollowsThePagesAndTurnsThem) {
  UIToggleRoot* row = kit::toggleRow(
      canvasNode,
      {.name = "Dots", .labels = {"1", "2", "3", "4", "5"}, .anchor = kit::Anchor::Bottom, .pos = {0, 100}});
  UIViewPager* p = UIViewPager::Create(canvasNode, {.name = "Pager", .size = {900, 600}});
  for (int i = 0; i < 5; ++i) kit::panel(p->contentRect->node(), {.name = "Page" + std::to_string(i)});
  p->uiToggleRoot = row;
  p->onPageMoveEnd = [this](int page) { ends.push_back(page); };
  frames(1);
  p->Move(2);
  frames(80);
  EXPECT_EQ(row->GetSelectIndex(), 2);
  EXPECT_EQ(ends, std::vector<int>{2}) << "setting the row does not turn the pager again";
  row->SelectToggle(4);
  frames(80);
  EXPECT_EQ(p->currentIndex, 4);
  EXPECT_FLOAT_EQ(at(p), 1);
  EXPECT_EQ(ends, (std::vector<int>{2, 4}));
}

}  // namespace
}  // namespace rb::test
