// A scroll list over a delegate of numbered rows (each row a card with its number and a
// button), on the UI fixture's 1080 × 1920 canvas where canvas and screen pixels agree, with
// the pointer moves a finger makes.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "ui/ScrollList.h"
#include "ui/kit/Kit.h"

namespace rb::test {

// Rows whose heights the test sets; each row shows "Row <index>" and counts its presses.
class NumberedRows : public ScrollListDelegate {
 public:
  std::vector<float> heights;
  int kind = -1;
  int built = 0;             // row views made
  int bound = 0;             // GetCellView calls
  std::vector<int> presses;  // by row index
  std::string prefix = "Row ";

  void Install(ScrollList& list) {
    kind = list.RegisterCellKind("Row", [this](Node& parent) {
      ++built;
      Node* row = kit::panel(&parent, {.name = "[Row] ", .color = kit::Palette::surfaceRaised, .radius = 12});
      kit::label(row, {.name = "Label", .text = "", .anchor = kit::Anchor::Left, .pos = {30, 0}, .size = {400, 60}});
      // Wired once: a recycled row counts a press for the row it shows then.
      kit::button(row, {.name = "PlayButton",
                        .text = "Play",
                        .anchor = kit::Anchor::Right,
                        .pos = {-20, 0},
                        .size = {200, 60},
                        .onClick = [this, row] {
                          const int index = row->getComponent<ScrollListCell>()->index();
                          if (presses.size() <= static_cast<size_t>(index))
                            presses.resize(static_cast<size_t>(index) + 1);
                          ++presses[static_cast<size_t>(index)];
                        }});
      return row;
    });
    list.SetDelegate(this);
  }
  int GetNumberOfCells(ScrollList&) override { return static_cast<int>(heights.size()); }
  float GetCellViewSize(ScrollList&, int index) override { return heights[static_cast<size_t>(index)]; }
  Node* GetCellView(ScrollList& list, int index) override {
    ++bound;
    Node* row = list.TakeCell(kind);
    row->find("Label")->getComponent<Text>()->text = prefix + std::to_string(index);
    return row;
  }
  int pressesOf(int index) const {
    return static_cast<size_t>(index) < presses.size() ? presses[static_cast<size_t>(index)] : 0;
  }
};

class ListFixture : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Input::reset();
  }
  void TearDown() override {
    UiFixture::TearDown();
    Input::reset();
  }
  // A 1000 × 1200 list in the middle of the screen (its view spans y 360 … 1560).
  ScrollList* makeList(NumberedRows& rows, int count, float height = 200, Node* parent = nullptr) {
    rows.heights.assign(static_cast<size_t>(count), height);
    ScrollList* l = ScrollList::Create(parent ? parent : canvasNode,
                                       {.name = "List", .anchor = kit::Anchor::Center, .size = {1000, 1200}});
    rows.Install(*l);
    l->ReloadData(ScrollList::Reload::ToTop);
    frames(1);
    return l;
  }
  // A finger pressed at `from`, moved by `by` in `steps` frames, held still for `rest` frames
  // and lifted.
  void drag(Vec2 from, Vec2 by, int steps, int rest = 0) {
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
  void tap(Vec2 at) {
    Input::press(at);
    frames(1);
    Input::release(at);
    frames(1);
  }
  void wheel(Vec2 at, Vec2 notches) {
    Input::setPointer(at);
    Input::wheel(notches);
    frames(1);
  }
  // Every live row shows its own number and sits at its own place.
  static void expectRowsInPlace(const ScrollList& l, const NumberedRows& rows) {
    for (const ScrollList::LiveCell& c : l.liveCells()) {
      SCOPED_TRACE("row " + std::to_string(c.index));
      EXPECT_EQ(c.node->find("Label")->getComponent<Text>()->text, rows.prefix + std::to_string(c.index));
      EXPECT_EQ(c.node->getComponent<ScrollListCell>()->index(), c.index);
      EXPECT_FLOAT_EQ(c.node->rectTransform()->anchoredPosition.y, -l.CellTop(c.index));
      EXPECT_FLOAT_EQ(c.node->rectTransform()->size().y, l.CellSize(c.index));
      EXPECT_TRUE(c.node->activeSelf());
    }
  }
  // Row views under the content, live or pooled.
  static int rowNodes(const ScrollList& l) {
    int n = 0;
    for (const auto& c : l.content->node()->children())
      if (c->getComponent<ScrollListCell>()) ++n;
    return n;
  }
  static constexpr Vec2 kMiddle{540, 960};
};

}  // namespace rb::test
