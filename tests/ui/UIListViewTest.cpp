// The list view: items made or recycled through the pool named after it (past its reserve), the
// order rules, the content growing by rows and shrinking back, clearing, the listeners of the
// scroll position and the drags, the refusal of what is no UI rectangle, and moving the list.
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/scene/RectTransform.h"
#include "ui/LayoutGroup.h"
#include "ui/ScrollArea.h"
#include "ui/UIListView.h"
#include "ui/kit/Kit.h"

namespace rb::test {
namespace {

using Order = UIListView::ChildOrderEnum;

// An item that hears the list's scroll position.
class Probe : public Behaviour, public IOnScrollChangeListener {
 public:
  std::vector<std::string> heard;
  // Keeps y as text with the six decimals of std::to_string, so a test can compare whole sequences
  // of calls; x is ignored.
  void OnScrollChange(float, float y) override { heard.push_back("change " + std::to_string(y)); }
  void OnScrollDragBegin(float, float) override { heard.push_back("begin"); }
  void OnScrollDrag(float, float) override { heard.push_back("drag"); }
  void OnScrollDragEnd(float, float) override { heard.push_back("end"); }
};

// Makes lists whose template counts each item it builds. A test sees that an item came from the
// pool when an add leaves that count unchanged.
class UIListViewTest : public UiFixture {
 protected:
  // An 800 × `height` list in the middle of the screen whose items are 800 × 150 with 10 px
  // between them; `name` names its pool.
  UIListView* makeList(const std::string& name, Order order = Order::BottomToUp, float height = 1000, int columns = 1) {
    UIListView* l = UIListView::Create(canvasNode, {.name = name,
                                                    .anchor = kit::Anchor::Center,
                                                    .size = {800, height},
                                                    .childOrder = order,
                                                    .spacing = 10,
                                                    .arrayCount = columns,
                                                    .cellSize = {250, 150},
                                                    .item = {.size = {800, 150}, .build = [this](Node& parent) {
                                                               ++built;
                                                               Node* n = kit::panel(
                                                                   &parent, {.name = "Item" + std::to_string(built),
                                                                             .anchor = kit::Anchor::TopLeft,
                                                                             .size = {800, 150}});
                                                               // Every item carries a Probe, but only those added
                                                               // through the generic add are registered as
                                                               // listeners.
                                                               n->addComponent<Probe>();
                                                               return n;
                                                             }}});
    frames(1);
    return l;
  }
  // The height of the scrolled content, not of the list's own window.
  static float height(const UIListView* l) { return l->contentRect->size().y; }
  int built = 0;
};

TEST_F(UIListViewTest, ThePoolHandsOutARecycledItemOnlyPastItsReserveOfTwo) {
  UIListView* l = makeList("PoolList");
  // Instance follows the list made last, as the twin below shows again.
  EXPECT_EQ(UIListView::Instance, l);
  Node* a = l->AddItem(0, false);
  Node* b = l->AddItem(0, false);
  Node* c = l->AddItem(0, false);
  l->RemoveItem(a);
  l->RemoveItem(b);
  EXPECT_FALSE(a->activeSelf()) << "a recycled item is hidden";
  ASSERT_EQ(built, 3);
  Node* d = l->AddItem(0, false);  // two in the pool: a new one
  EXPECT_EQ(built, 4);
  EXPECT_NE(d, a);
  l->RemoveItem(c);  // three in the pool: the oldest comes back
  Node* e = l->AddItem(0, false);
  EXPECT_EQ(built, 4);
  EXPECT_EQ(e, a);
  EXPECT_TRUE(a->activeSelf());
  // A reused item joins at the end like a new one, whatever place it had before.
  EXPECT_EQ(l->Tolist(), (std::vector<Node*>{d, e}));

  // A list of the same name shares the pool: it takes the items this one gave back.
  l->RemoveItem(d);
  l->RemoveItem(e);
  UIListView* twin = makeList("PoolList");
  EXPECT_EQ(UIListView::Instance, twin);
  // The shared pool now holds b, c, d and a in that order, so the twin gets b, moved under its own
  // content.
  Node* f = twin->AddItem(0, false);
  EXPECT_EQ(built, 4);
  EXPECT_EQ(f->parent(), twin->contentRect->node());
}

TEST_F(UIListViewTest, TheOrderRulePlacesANewItem) {
  UIListView* up = makeList("BottomToUpList");
  for (int i = 0; i < 3; ++i) up->AddItem(0, false);
  Node* last = up->AddItem(0, false);
  EXPECT_EQ(last->siblingIndex(), static_cast<int>(up->contentRect->node()->childCount()) - 1);
  frames(1);
  EXPECT_LT(up->GetItem(0)->rectTransform()->anchoredPosition.y, 1.f);
  // Each row takes 150 px and 10 of spacing, so the fourth starts three rows of 160 down.
  EXPECT_FLOAT_EQ(last->rectTransform()->anchoredPosition.y, -3 * 160) << "laid out below the others";

  UIListView* down = makeList("UpToBottomList", Order::UpToBottom);
  for (int i = 0; i < 3; ++i) down->AddItem(0, false);
  frames(1);
  Node* first = down->AddItem(0, false);
  // The move to the front waits for the next frame, so code that needs the index must let one pass
  // first.
  EXPECT_NE(first->siblingIndex(), 0) << "not yet";
  frames(1);
  EXPECT_EQ(first->siblingIndex(), 0) << "first, a frame later";

  UIListView* custom = makeList("CustomList", Order::Custom);
  for (int i = 0; i < 3; ++i) custom->AddItem(0, false);
  // The third argument is the index wanted; a negative one lands at 0.
  EXPECT_EQ(custom->AddItem(0, false, 1)->siblingIndex(), 1);
  EXPECT_EQ(custom->AddItem(0, false, -1)->siblingIndex(), 0);
  Node* probe = custom->AddItem<Probe>(0, false)->node();
  frames(1);
  EXPECT_EQ(probe->siblingIndex(), 0) << "the generic add puts it first a frame later";
  // Insert makes a new item and gives it the index of the one passed in, which moves down by one.
  Node* put = custom->Insert(custom->GetItem(2));
  EXPECT_EQ(put->siblingIndex(), 2) << "at the index of the item given";
  // Three from the loop, two placed by index, the Probe and the inserted one.
  EXPECT_EQ(custom->GetLength(), 7);
}

TEST_F(UIListViewTest, TheContentGrowsByRowsAndShrinksBack) {
  UIListView* l = makeList("GrowList");
  for (int i = 0; i < 6; ++i) l->AddItem(0, false);
  // They need 960 px, less than the 1000 of the window, and the content is never shorter than the
  // window here.
  EXPECT_FLOAT_EQ(height(l), 1000) << "six rows of 160 fit";
  l->AddItem(1, false);
  EXPECT_FLOAT_EQ(height(l), 7 * 160);
  // The shift is the item's 150 px without its spacing, though the height grew by the full 160.
  EXPECT_FLOAT_EQ(l->contentRect->anchoredPosition.y, 150) << "sort 1 moves on by an item";
  l->AddItem(-1, false);
  EXPECT_FLOAT_EQ(height(l), 8 * 160);
  EXPECT_FLOAT_EQ(l->contentRect->anchoredPosition.y, 0) << "sort -1 moves back";
  l->AddItem(0, true);  // aligned by the caller: no growth
  EXPECT_FLOAT_EQ(height(l), 8 * 160);
  l->RemoveItemAt(0);
  l->RemoveItemAt(0);
  // Nine items are left with eight rows of height. The first removal leaves eight, which need just
  // that, so only the second takes a row off and moves the content back by 150.
  EXPECT_FLOAT_EQ(height(l), 7 * 160) << "back to what the seven left need";
  EXPECT_FLOAT_EQ(l->contentRect->anchoredPosition.y, -150);
  l->AlignVertical(0);
  // Aligning records the height that the rows need, where the content's own size may be larger.
  EXPECT_FLOAT_EQ(l->contentHeight, 7 * 160);
  EXPECT_FLOAT_EQ(height(l), 7 * 160);
  l->ClearItems();
  EXPECT_EQ(l->GetLength(), 0);
  EXPECT_FLOAT_EQ(height(l), 1000);
  EXPECT_FLOAT_EQ(l->contentRect->anchoredPosition.y, 0);
  EXPECT_FLOAT_EQ(l->contentHeight, 0);
  // The seven cleared and the two removed: clearing hands items to the pool and destroys none.
  EXPECT_EQ(l->objectPool->Count(), 9u);

  // Three to a row: seven items make three rows of the grid's cells.
  UIListView* grid = makeList("GridList", Order::BottomToUp, 300, 3);
  for (int i = 0; i < 7; ++i) grid->AddItem(0, false);
  // Seven items at three to a row round up to three rows, 480 px against a window of 300.
  EXPECT_FLOAT_EQ(height(grid), 3 * 160);
  frames(1);
  const Vec2 seventh = grid->GetItem(6)->rectTransform()->anchoredPosition;
  // Index 6 is the first cell of the third row, hence x 0 and two rows of 160 down.
  EXPECT_FLOAT_EQ(seventh.x, 0);
  EXPECT_FLOAT_EQ(seventh.y, -2 * 160);

  UIListView* gone = makeList("DestroyList");
  Node* x = gone->AddItem(0, false);
  gone->DestroyAllItems();
  EXPECT_TRUE(x->isDestroyed());
  // Unlike clearing, this bypasses the pool, so nothing is left to reuse.
  EXPECT_EQ(gone->objectPool->Count(), 0u);
}

TEST_F(UIListViewTest, ListenersHearThePositionAndTheDrags) {
  UIListView* l = makeList("ListenList");
  // The generic add returns the component and registers it as a listener for as long as the item
  // is in the list.
  Probe* item = l->AddItem<Probe>(0, false);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(l->scrollchangelistenergroup.size(), 1u);
  Probe main;
  l->SetOnScrollChangeListener(&main);
  for (int i = 0; i < 20; ++i) l->AddItem(0, false);
  frames(1);
  // Filling the list may already have sent positions; only what MoveEnd causes should count.
  item->heard.clear();
  main.heard.clear();
  l->MoveEnd();
  frames(1);
  // Position 0 is the end of the list and 1 its top, and a single move is told once.
  EXPECT_EQ(main.heard, std::vector<std::string>{"change 0.000000"});
  EXPECT_EQ(item->heard, main.heard);
  // A finger drags the list up 300 px (the list spans y 460 … 1460).
  Input::press({540, 900});
  frames(1);
  for (int i = 1; i <= 3; ++i) {
    // One move of 100 px a frame, so the drag is seen as several steps between the press and the
    // release.
    Input::setPointer({540, 900 - 100.f * static_cast<float>(i)});
    frames(1);
  }
  Input::release({540, 600});
  frames(1);
  // The flag is still set a frame after the release, so it does not mean that a finger is down.
  EXPECT_TRUE(l->isDrag);
  auto has = [](const std::vector<std::string>& h, const std::string& what) {
    return std::find(h.begin(), h.end(), what) != h.end();
  };
  for (const char* what : {"begin", "drag", "end"})
    EXPECT_TRUE(has(main.heard, what) && has(item->heard, what)) << what;
  l->RemoveItem(item->node());
  // The other twenty items carry a Probe too but were added plainly, so removing this one empties
  // the group.
  EXPECT_TRUE(l->scrollchangelistenergroup.empty());
  item->heard.clear();
  l->MoveTop();
  frames(1);
  EXPECT_TRUE(item->heard.empty()) << "a removed item hears nothing";
  EXPECT_EQ(main.heard.back(), "change 1.000000");
  // The list lives on in the scene while main is a local of this test, so its pointer has to be
  // withdrawn before main goes.
  l->SetOnScrollChangeListener(nullptr);
}

TEST_F(UIListViewTest, AnItemThatIsNoUIRectangleIsRefused) {
  UIListView* l = makeList("RefuseList");
  Node* made = nullptr;
  // Builds a node through plain createChild, without a UI rectangle, and keeps its pointer so that
  // its fate can be checked after the refusal.
  l->listItem.build = [&made](Node& parent) {
    made = parent.createChild("Plain");
    made->addComponent<Probe>();
    return made;
  };
  EXPECT_EQ(l->AddItem(0, false), nullptr);
  EXPECT_EQ(l->AddItem<Probe>(0, false), nullptr);
  EXPECT_EQ(l->GetLength(), 0);
  // The list destroys what it refuses, so a template must not hold on to the node.
  EXPECT_TRUE(made->isDestroyed());
  EXPECT_TRUE(l->scrollchangelistenergroup.empty()) << "the refused item's listener goes with it";
  l->listItem.build = nullptr;
  EXPECT_EQ(l->AddItem(0, false), nullptr) << "no template";
}

TEST_F(UIListViewTest, TheListMovesByPositionAndByItem) {
  UIListView* l = makeList("MoveList");
  for (int i = 0; i < 20; ++i) l->AddItem(0, false);  // 3200 px in 1000
  // Called after the items are in: it remembers the present content size, 3200 px, which
  // InitContent brings back at the end.
  l->Init();
  l->MoveTop();
  EXPECT_FLOAT_EQ(l->scrollRect->verticalNormalizedPosition(), 1);
  l->MoveEnd();
  EXPECT_FLOAT_EQ(l->scrollRect->verticalNormalizedPosition(), 0);
  // An int picks an item: 5 of 20 gives 0.25. A float, as below, is the position itself, so the
  // argument's type decides the meaning.
  l->MoveTo(5);
  EXPECT_FLOAT_EQ(l->scrollRect->verticalNormalizedPosition(), 0.25f);
  l->MoveTo(0.3f);
  EXPECT_FLOAT_EQ(l->scrollRect->verticalNormalizedPosition(), 0.3f);
  // Brings currentPosition up to date with where the list stands now.
  l->UpdateScrollValue();
  EXPECT_FLOAT_EQ(l->currentPosition, 0.3f);
  l->ItemMoveTo(3);
  // Three items and the two gaps between them, 470 px; the gap after the third is not counted.
  EXPECT_FLOAT_EQ(l->contentRect->anchoredPosition.y, 150 * 3 + 10 * 2);
  // Item 30 would lie at 4790 px by the same sum, but the content can move no further than 3200 -
  // 1000 = 2200. The second argument makes the move gradual.
  l->ItemMoveTo(30, 0.3f);  // beyond the content: no further than its end
  frames(10);
  EXPECT_GT(l->contentRect->anchoredPosition.y, 470);
  EXPECT_LT(l->contentRect->anchoredPosition.y, 2200);
  for (int f = 0; f < 20; ++f) {
    frames(1);
    // Checked after each frame, because an overshoot that springs back would not show in the final
    // position.
    ASSERT_LE(l->contentRect->anchoredPosition.y, 2200) << "never shown past the end";
  }
  EXPECT_FLOAT_EQ(l->contentRect->anchoredPosition.y, 2200);
  l->InitContent();
  EXPECT_FLOAT_EQ(l->contentRect->size().y, 3200) << "the size remembered by Init";
  EXPECT_FLOAT_EQ(l->scrollRect->verticalNormalizedPosition(), 0);
}

}  // namespace
}  // namespace rb::test
