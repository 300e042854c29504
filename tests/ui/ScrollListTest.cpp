// The recycling scroll list: rows made only for what is in view, recycled through their pools as
// the view moves; the finger, the fling and its eased stop, the springy ends, the wheel, rows of
// their own heights, scrolling to a row, reloads whose count changes, the empty list, the keys
// with the focus, and the widget dump.
#include <algorithm>

#include "ListFixture.h"
#include "platform/core/Json.h"
#include "platform/scene/Engine.h"
#include "ui/Focus.h"
#include "ui/UiDump.h"

namespace rb::test {
namespace {

class ScrollListTest : public ListFixture {};

// Every row that shows any part in the view is live.
void expectViewCovered(const ScrollList& l) {
  const float off = l.offset().y, view = l.viewSize().y;
  for (float y : {off, off + view / 2, off + view - 1}) {
    const int i = l.CellIndexAt(std::clamp(y, 0.f, l.ContentLength() - 1));
    EXPECT_NE(l.LiveCellView(i), nullptr) << "row " << i << " is in view at offset " << off;
  }
}

TEST_F(ScrollListTest, AThousandRowsScrolledEndToEndKeepFewNodesAndEachRowInItsPlace) {
  NumberedRows rows;
  ScrollList* l = makeList(rows, 1000);
  // 1200 px of view and 240 px of margin below it at the top: rows 0 to 7.
  ASSERT_EQ(l->liveCells().size(), 8u);
  EXPECT_EQ(l->liveCells().front().index, 0);
  EXPECT_EQ(l->liveCells().back().index, 7);
  expectRowsInPlace(*l, rows);

  // The view and its margins hold at most 10 rows of 200 px; the pool keeps a reserve of 2.
  constexpr int kMostLive = 10, kMostNodes = kMostLive + 3;
  size_t mostLive = 0;
  auto watch = [&](int frameCount) {
    for (int f = 0; f < frameCount; ++f) {
      frames(1);
      mostLive = std::max(mostLive, l->liveCells().size());
      ASSERT_LE(rowNodes(*l), kMostNodes) << "frame " << f;
      expectViewCovered(*l);
    }
  };
  // A glide to the end moves about 1100 px a frame (every row changes each frame) …
  l->ScrollToCell(999, 3.f, ScrollList::Align::Bottom, Ease::Linear);
  watch(190);
  EXPECT_FLOAT_EQ(l->offset().y, l->maxOffset().y);
  EXPECT_EQ(l->liveCells().back().index, 999);
  // … and flings back up move it a row or two a frame.
  for (int i = 0; i < 6 && l->offset().y > 0; ++i) {
    l->Fling({0, -12000});
    watch(150);
  }
  EXPECT_LE(mostLive, static_cast<size_t>(kMostLive));
  EXPECT_LE(rows.built, kMostNodes) << "recycled rows serve the whole list";
  EXPECT_GT(rows.bound, 1000) << "each row coming into view was bound";
  expectRowsInPlace(*l, rows);
}

TEST_F(ScrollListTest, AFlingCoastsToAnEasedStopAndADragLetGoKeepsItsSpeed) {
  NumberedRows rows;
  ScrollList* l = makeList(rows, 1000);
  l->Fling({0, 4000});
  std::vector<float> at{l->offset().y};
  for (int f = 0; f < 600 && l->isMoving(); ++f) {
    frames(1);
    at.push_back(l->offset().y);
  }
  ASSERT_FALSE(l->isMoving()) << "comes to rest within 10 s";
  // Every frame moves on, each step shorter than the one before: an eased stop. (Positions
  // are floats: 200,000 px of rows hold them to 1/64 px.)
  for (size_t i = 2; i < at.size(); ++i) {
    ASSERT_GE(at[i], at[i - 1]) << "frame " << i;
    ASSERT_LE(at[i] - at[i - 1], at[i - 1] - at[i - 2] + 2.f / 64) << "frame " << i;
  }
  EXPECT_GT(at[1] - at[0], 60.f) << "starts at the flick's speed";
  // 13.5 % of the speed kept each second: the distance is the speed over ln(1 / 0.135).
  EXPECT_NEAR(at.back(), 4000 / std::log(1 / 0.135f), 0.03f * 2000);
  expectRowsInPlace(*l, rows);
  expectViewCovered(*l);
  EXPECT_EQ(l->liveCells().front().index, l->CellIndexAt(l->offset().y - l->margin));

  // A finger moving up 100 px a frame and let go on the move: the view goes on.
  const float before = l->offset().y;
  drag({540, 500}, {0, 600}, 6);
  const float released = l->offset().y;
  EXPECT_GE(released - before, 500) << "the content follows the finger from where the drag began, and on";
  EXPECT_GT(l->velocity().y, 3000);
  frames(30);
  EXPECT_GT(l->offset().y, released + 1000);
  // The same drag held still before letting go stays where it was left.
  frames(600);
  const float still = l->offset().y;
  drag({540, 500}, {0, 600}, 6, 12);
  const float left = l->offset().y;
  frames(30);
  EXPECT_NEAR(left - still, 500, 1);
  EXPECT_FLOAT_EQ(l->offset().y, left);
}

TEST_F(ScrollListTest, PulledPastAnEndItGivesAndSpringsBack) {
  NumberedRows rows;
  ScrollList* l = makeList(rows, 30);
  // The finger goes 400 px down from the top, past 24 px of threshold.
  Input::press({540, 1000});
  frames(1);
  for (int i = 1; i <= 8; ++i) {
    Input::setPointer({540, 1000 - 50.f * static_cast<float>(i)});
    frames(1);
  }
  const float pulled = -l->offset().y;
  EXPECT_GT(pulled, 50);
  EXPECT_LT(pulled, 376 - 100) << "gives less than the finger moved";
  frames(10);  // held still, then let go
  Input::release({540, 600});
  float last = l->offset().y;
  for (int f = 0; f < 40; ++f) {
    frames(1);
    ASSERT_LE(l->offset().y, 0.f) << "never springs past the end";
    ASSERT_GE(l->offset().y, last);
    last = l->offset().y;
  }
  EXPECT_FLOAT_EQ(l->offset().y, 0);
  EXPECT_FALSE(l->isMoving());
}

TEST_F(ScrollListTest, APressStopsAFlingAndPressesNothingWhileATapAtRestPressesTheRow) {
  NumberedRows rows;
  ScrollList* l = makeList(rows, 1000);
  auto buttonOf = [&](int index) {
    return l->LiveCellView(index)->find("PlayButton")->rectTransform()->canvasRect().center();
  };
  l->Fling({0, 6000});
  frames(10);
  ASSERT_TRUE(l->isMoving());
  const int row = l->CellIndexAt(l->offset().y + 600);
  tap(buttonOf(row));
  EXPECT_FALSE(l->isMoving()) << "the finger caught it";
  const float stopped = l->offset().y;
  frames(10);
  EXPECT_FLOAT_EQ(l->offset().y, stopped);
  EXPECT_TRUE(rows.presses.empty()) << "the press that stopped the list pressed no row";
  tap(buttonOf(row));
  EXPECT_EQ(rows.pressesOf(row), 1);
}

TEST_F(ScrollListTest, TheWheelGlidesANotchAtATimeInTheListUnderThePointerOnly) {
  NumberedRows rows;
  ScrollList* l = makeList(rows, 1000);
  const float step = l->wheelStep;
  wheel(kMiddle, {0, -2});  // towards the player: on down the list
  const float first = l->offset().y;
  EXPECT_GT(first, 2 * step / 11) << "an eased glide starts quick";
  frames(30);
  EXPECT_FLOAT_EQ(l->offset().y, 2 * step);
  // Notches in quick succession add up.
  wheel(kMiddle, {0, -1});
  wheel(kMiddle, {0, -1});
  frames(30);
  EXPECT_FLOAT_EQ(l->offset().y, 4 * step);
  // Never past an end.
  wheel(kMiddle, {0, 10});
  frames(30);
  EXPECT_FLOAT_EQ(l->offset().y, 0);
  // Under the pointer only: a list beside it, and no list at all, leave it alone.
  NumberedRows others;
  ScrollList* side = ScrollList::Create(
      canvasNode, {.name = "Side", .anchor = kit::Anchor::BottomLeft, .pos = {0, 0}, .size = {400, 300}});
  others.heights.assign(50, 100);
  others.Install(*side);
  side->ReloadData();
  frames(1);
  wheel({200, 150}, {0, -1});
  frames(30);
  EXPECT_FLOAT_EQ(l->offset().y, 0);
  EXPECT_FLOAT_EQ(side->offset().y, step);
  wheel({1060, 100}, {0, -3});
  frames(30);
  EXPECT_FLOAT_EQ(l->offset().y, 0);
  EXPECT_FLOAT_EQ(side->offset().y, step);
}

TEST_F(ScrollListTest, RowsOfTheirOwnHeightsSitWhereTheHeightsSay) {
  NumberedRows rows;
  ScrollList* l = ScrollList::Create(canvasNode, {.name = "List",
                                                  .anchor = kit::Anchor::Center,
                                                  .size = {1000, 1200},
                                                  .spacing = 10,
                                                  .paddingTop = 20,
                                                  .paddingBottom = 30});
  rows.Install(*l);
  rows.heights = {100, 300, 50, 800, 120};
  rows.heights.resize(40, 60);
  l->ReloadData();
  frames(1);
  float top = 20;
  for (int i = 0; i < l->NumberOfCells(); ++i) {
    ASSERT_FLOAT_EQ(l->CellTop(i), top) << i;
    top += rows.heights[static_cast<size_t>(i)] + 10;
  }
  EXPECT_FLOAT_EQ(l->ContentLength(), top - 10 + 30);
  EXPECT_FLOAT_EQ(l->contentSize().y, l->ContentLength());
  struct At {
    float y;
    int index;
  };
  // Tops: 20, 130, 440, 500, 1310; a gap between rows belongs to the row above it.
  for (const At& a : {At{-50, 0}, At{0, 0}, At{119.9f, 0}, At{129.9f, 0}, At{130, 1}, At{439.9f, 1}, At{440, 2},
                      At{500, 3}, At{1309, 3}, At{1310, 4}, At{99999, 39}}) {
    EXPECT_EQ(l->CellIndexAt(a.y), a.index) << "at " << a.y;
  }
  expectRowsInPlace(*l, rows);

  // Where each alignment puts the 800 px row 3 (top 500) in the 1200 px view.
  struct Case {
    ScrollList::Align align;
    float offset;
  };
  for (const Case& c : {Case{ScrollList::Align::Top, 500}, Case{ScrollList::Align::Center, 500 + 400 - 600},
                        Case{ScrollList::Align::Bottom, 500 + 800 - 1200}}) {
    l->JumpToCell(3, c.align);
    EXPECT_FLOAT_EQ(l->offset().y, c.offset) << static_cast<int>(c.align);
    expectRowsInPlace(*l, rows);
    expectViewCovered(*l);
  }
  // Nearest leaves a row in full view where it is, and brings one below up to the bottom edge.
  l->setOffset({0, 0});
  l->JumpToCell(2, ScrollList::Align::Nearest);
  EXPECT_FLOAT_EQ(l->offset().y, 0);
  l->JumpToCell(4, ScrollList::Align::Nearest);
  EXPECT_FLOAT_EQ(l->offset().y, 1310 + 120 - 1200 + l->keyMargin);
}

TEST_F(ScrollListTest, ScrollingToARowGlidesThereAndAJumpGoesAtOnceWithinTheEnds) {
  NumberedRows rows;
  ScrollList* l = makeList(rows, 1000);
  l->ScrollToCell(500, 0.5f);
  frames(15);
  EXPECT_GT(l->offset().y, 500 * 200 / 2) << "an eased glide is past half way at half time";
  EXPECT_LT(l->offset().y, 500 * 200);
  frames(20);
  EXPECT_FLOAT_EQ(l->offset().y, 500 * 200);
  EXPECT_EQ(l->CellIndexAt(l->offset().y), 500);
  EXPECT_NE(l->LiveCellView(500), nullptr);
  expectRowsInPlace(*l, rows);
  // The last row at the top would leave the view half empty: it stops at the end.
  l->JumpToCell(999);
  EXPECT_FLOAT_EQ(l->offset().y, l->maxOffset().y);
  EXPECT_FLOAT_EQ(l->maxOffset().y, 1000 * 200 - 1200);
  EXPECT_NE(l->LiveCellView(999), nullptr) << "in the same frame";
  l->ScrollToCell(10, 0);
  EXPECT_FLOAT_EQ(l->offset().y, 2000);
  EXPECT_EQ(l->liveCells().front().index, 8) << "240 px of margin above";
}

TEST_F(ScrollListTest, AReloadWhoseCountChangesKeepsASanePosition) {
  NumberedRows rows;
  ScrollList* l = makeList(rows, 1000);
  struct Step {
    const char* what;
    int count;
    ScrollList::Reload how;
    float offsetBefore;  // set before the reload
    int selectBefore;
    float offsetAfter;
    int selectedAfter;
  };
  const Step steps[] = {
      {"fewer rows than the place: back within the end", 100, ScrollList::Reload::KeepPosition, 160000, 800,
       100 * 200 - 1200, 99},
      {"more rows: the place is kept", 1000, ScrollList::Reload::KeepPosition, 5000, 40, 5000, 40},
      {"to the top", 1000, ScrollList::Reload::ToTop, 5000, 40, 0, 0},
      {"rows that fit the view", 3, ScrollList::Reload::KeepPosition, 3000, 2, 0, 2},
      {"none", 0, ScrollList::Reload::KeepPosition, 0, 0, 0, -1},
      {"some again", 20, ScrollList::Reload::KeepPosition, 0, 0, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (l->NumberOfCells() > 0) {
      l->setOffset({0, s.offsetBefore});
      l->Select(s.selectBefore, false);
      frames(1);
    }
    rows.heights.assign(static_cast<size_t>(s.count), 200);
    rows.prefix = std::string(s.what) + " ";
    l->ReloadData(s.how);
    EXPECT_FLOAT_EQ(l->offset().y, s.offsetAfter);
    EXPECT_EQ(l->selectedIndex(), s.selectedAfter);
    EXPECT_EQ(l->NumberOfCells(), s.count);
    for (const auto& c : l->liveCells()) EXPECT_LT(c.index, s.count);
    expectRowsInPlace(*l, rows);  // rebound to the new rows in the same frame
    if (s.count > 0) expectViewCovered(*l);
    frames(20);
    EXPECT_FLOAT_EQ(l->offset().y, s.offsetAfter) << "and it stays there";
    EXPECT_LE(rowNodes(*l), 13);
  }
}

TEST_F(ScrollListTest, AnEmptyListMakesNoRowsTakesNoFocusAndDragsBackToRest) {
  NumberedRows rows;
  ScrollList* l = makeList(rows, 0);
  EXPECT_EQ(rows.built, 0);
  EXPECT_TRUE(l->liveCells().empty());
  EXPECT_FLOAT_EQ(l->ContentLength(), 0);
  EXPECT_EQ(l->selectedIndex(), -1);
  EXPECT_FALSE(l->FocusAvailable());
  EXPECT_FALSE(l->FocusKey(Key::Down));
  l->FocusPress();
  EXPECT_EQ(l->CellIndexAt(100), -1);
  drag({540, 800}, {0, 400}, 8);
  frames(60);
  EXPECT_FLOAT_EQ(l->offset().y, 0);
  EXPECT_FALSE(l->scrollbarHandle->node()->activeSelf()) << "no scroll position to show";
  l->JumpToCell(5);
  l->Select(3);
  EXPECT_EQ(l->selectedIndex(), -1);
}

TEST_F(ScrollListTest, TheScrollBarShowsWhereTheViewIs) {
  NumberedRows rows;
  ScrollList* l = makeList(rows, 60);  // 12000 px of rows in 1200 px of view
  frames(1);
  RectTransform* h = l->scrollbarHandle;
  ASSERT_TRUE(h->node()->activeSelf());
  const float track = h->parentRect()->size().y;
  EXPECT_NEAR(h->size().y, track / 10, 0.5f);
  EXPECT_FLOAT_EQ(h->anchoredPosition.y, 0);
  l->JumpToCell(59);
  frames(1);
  EXPECT_NEAR(-h->anchoredPosition.y, track - h->size().y, 0.5f) << "at the bottom of its track";
}

class ScrollListKeysTest : public ListFixture {
 protected:
  void SetUp() override {
    ListFixture::SetUp();
    screen = kit::box(canvasNode, "Screen");
    kit::panel(screen, {.name = "Ground", .color = Color{0, 0, 0, 0}, .radius = 0});
    back = kit::button(screen, {.name = "Back",
                                .text = "Back",
                                .anchor = kit::Anchor::Top,
                                .pos = {0, -60},
                                .size = {300, 120},
                                .onClick = [this] { ++backs; }});
    list = makeList(rows, 1000, 200, screen);
    activating = list->onCellActivated.add([this](int i) { activated.push_back(i); });
    screen->addComponent<FocusScope>()->add(back).add(list).defaults({list->node()});
    frames(1);
  }
  void key(Key k) {
    Input::key(k, true);
    frames(1);
    Input::key(k, false);
    frames(20);  // the view follows in 0.2 s
  }
  std::string focused() const {
    Node* n = focus::Focused();
    return n ? n->name() : "";
  }
  Node* screen = nullptr;
  Button* back = nullptr;
  NumberedRows rows;
  ScrollList* list = nullptr;
  int backs = 0;
  std::vector<int> activated;
  Connection activating;
};

TEST_F(ScrollListKeysTest, KeysMoveTheSelectionThePageAndTheEndsAndTheViewFollows) {
  ASSERT_EQ(focused(), "List");
  key(Key::Down);  // shows where the focus is
  ASSERT_TRUE(focus::RingShown());
  EXPECT_EQ(list->selectedIndex(), 0);
  struct Step {
    Key key;
    int selected;
    float offset;
  };
  const float km = list->keyMargin, end = 1000 * 200 - 1200;
  const Step steps[] = {
      {Key::Down, 1, 0},
      {Key::Down, 2, 0},
      {Key::End, 999, end},
      {Key::Up, 998, end},
      {Key::Home, 0, 0},
      {Key::PageDown, 5, 24},  // the last row within a view's height, and room below it
      {Key::PageDown, 10, 2200 + km - 1200},
      {Key::PageUp, 5, 1000 - km},
      {Key::PageUp, 0, 0},
      {Key::PageUp, 0, 0},
  };
  for (const Step& s : steps) {
    key(s.key);
    EXPECT_EQ(list->selectedIndex(), s.selected) << static_cast<int>(s.key);
    EXPECT_NEAR(list->offset().y, s.offset, 0.5f) << static_cast<int>(s.key);
    EXPECT_EQ(focused(), "List");
    // The ring goes round the selected row, over the rows.
    Node* ring = list->content->node()->find("Selection/FocusRing");
    ASSERT_TRUE(ring && ring->activeInHierarchy());
    EXPECT_FLOAT_EQ(ring->parent()->rectTransform()->anchoredPosition.y, -list->CellTop(s.selected));
    EXPECT_EQ(ring->parent()->siblingIndex(), static_cast<int>(list->content->node()->childCount()) - 1);
  }
  key(Key::Enter);
  EXPECT_EQ(activated, std::vector<int>{0});
  // Up on the first row leaves the list for the control above it, Down comes back.
  key(Key::Up);
  EXPECT_EQ(focused(), "Back");
  key(Key::Down);
  EXPECT_EQ(focused(), "List");
  EXPECT_EQ(list->selectedIndex(), 0);
  EXPECT_EQ(backs, 0);
}

TEST_F(ScrollListKeysTest, AHeldKeyRepeatsAndKeysPickUpInViewAfterTheWheel) {
  key(Key::Down);  // the ring
  Input::key(Key::Down, true);
  frames(60);  // one second held
  Input::key(Key::Down, false);
  frames(20);
  // The press, then a repeat every 0.06 s after 0.4 s.
  EXPECT_GE(list->selectedIndex(), 9);
  EXPECT_LE(list->selectedIndex(), 12);
  EXPECT_FALSE(list->FocusKey(Key::Left)) << "a column has no sideways keys: the focus moves";

  // The wheel carries the view away from the selection: the keys pick up in view, and Enter
  // on a selection out of sight only brings it back.
  // The first and the last row in full view.
  auto firstInFull = [this] {
    const int i = list->CellIndexAt(list->offset().y);
    return list->CellTop(i) < list->offset().y ? i + 1 : i;
  };
  auto lastInFull = [this] {
    const float bottom = list->offset().y + list->viewSize().y;
    const int i = list->CellIndexAt(bottom - 1);
    return list->CellTop(i) + list->CellSize(i) > bottom ? i - 1 : i;
  };
  for (int i = 0; i < 10; ++i) wheel(kMiddle, {0, -5});
  frames(30);
  const int firstInView = firstInFull();
  ASSERT_GT(firstInView, 40);
  key(Key::Enter);
  EXPECT_TRUE(activated.empty());
  EXPECT_EQ(list->selectedIndex(), firstInView);
  key(Key::Enter);
  EXPECT_EQ(activated, std::vector<int>{firstInView});
  for (int i = 0; i < 10; ++i) wheel(kMiddle, {0, -5});
  frames(30);
  const int lastInView = lastInFull();
  key(Key::Up);
  EXPECT_EQ(list->selectedIndex(), lastInView);
}

TEST_F(ScrollListTest, TheWidgetDumpListsTheLiveRowsWithTheirIndex) {
  NumberedRows rows;
  ScrollList* l = makeList(rows, 1000);
  l->JumpToCell(400);
  frames(1);
  const Json dump = DumpUiJson(*entry);
  const Json* listWidget = nullptr;
  int playButtons = 0;
  for (const Json& w : dump["widgets"]) {
    if (w["kind"] == "List") listWidget = &w;
    if (w["kind"] == "Button" && w["path"].get<std::string>().ends_with("PlayButton")) {
      ++playButtons;
      const int row = w["row"].get<int>();
      EXPECT_GE(row, 400);
      EXPECT_LE(row, 405);
    }
  }
  ASSERT_TRUE(listWidget);
  EXPECT_EQ((*listWidget)["count"], 1000);
  EXPECT_EQ((*listWidget)["selected"], 0);
  // Rows 398 and 399 live in the margin above the view, out of sight: the dump shows those in it.
  std::vector<int> shown;
  for (const Json& r : (*listWidget)["rows"]) shown.push_back(r["index"].get<int>());
  EXPECT_EQ(shown, (std::vector<int>{400, 401, 402, 403, 404, 405}));
  EXPECT_EQ(playButtons, 6);
}

TEST_F(ScrollListTest, ADelegatesMistakesAreLoggedAndCostNoRowsButTheirOwn) {
  // A delegate that hands back views of its own for odd rows and gives row 2 no height.
  class Sloppy : public NumberedRows {
   public:
    Node* stray = nullptr;
    Node* GetCellView(ScrollList& list, int index) override {
      if (index % 2 == 1) {
        ++bound;
        list.TakeCell(kind);  // taken and dropped: it goes back to its pool
        return stray;
      }
      return NumberedRows::GetCellView(list, index);
    }
    float GetCellViewSize(ScrollList& list, int index) override {
      return index == 2 ? -5.f : NumberedRows::GetCellViewSize(list, index);
    }
  } rows;
  rows.stray = kit::box(canvasNode, "Stray");
  ScrollList* l = makeList(rows, 20);
  EXPECT_FLOAT_EQ(l->CellSize(2), 0);
  EXPECT_FLOAT_EQ(l->CellTop(3), l->CellTop(2));
  for (const auto& c : l->liveCells()) EXPECT_EQ(c.index % 2, 0);
  expectRowsInPlace(*l, rows);
  EXPECT_EQ(rows.stray->parent(), canvasNode) << "a view the list did not hand out is left alone";
  EXPECT_EQ(rowNodes(*l), static_cast<int>(l->liveCells().size()) + static_cast<int>(l->pooledCount()));
  for (const auto& c : l->content->node()->children())
    if (auto* cell = c->getComponent<ScrollListCell>(); cell && cell->index() < 0) {
      EXPECT_FALSE(c->activeSelf()) << "a pooled row is hidden";
    }
  // A view left out is asked for again only when its cell comes back into the window, not
  // on every move of the view within it.
  const int asked = rows.bound;
  for (int px = 1; px <= 10; ++px) {
    l->setOffset({0, static_cast<float>(px)});
    frames(1);
  }
  EXPECT_EQ(rows.bound, asked);
  l->JumpToCell(19);
  l->JumpToCell(0);
  EXPECT_GT(rows.bound, asked);
  EXPECT_EQ(l->TakeCell(7), nullptr) << "no such kind";
  EXPECT_EQ(l->TakeCell("Header"), nullptr);
}

}  // namespace
}  // namespace rb::test
