// A recycling scroll list: a vertical scroll area whose rows come from a content delegate.
// The delegate answers how many cells there are, how tall each one is and which view shows a
// cell; only the cells in view, plus `margin` pixels above and below, exist as live nodes.
// A cell leaving that window goes back to the pool of its kind and the next cell coming in
// takes one from there, so scrolling a thousand rows builds none once the pools have filled.
//
//   list->RegisterCellKind("Row", [](Node& parent) { return BuildSongRow(parent); });
//   list->SetDelegate(this);  // GetNumberOfCells, GetCellViewSize, GetCellView
//   list->ReloadData(ScrollList::Reload::ToTop);
//
//   Node* MyDelegate::GetCellView(ScrollList& list, int index) {
//     Node* row = list.TakeCell(rowKind);   // a recycled row, or a fresh one
//     row->getComponent<SongRow>()->SetData(entries[index], index);
//     return row;
//   }
//
// The list places each cell across its width at the cell's place; a cell learns its index
// from its ScrollListCell. With the keyboard focus (FocusScope::add) the list keeps a
// selected row: Up and Down move it, Page Up and Page Down by a view's height, Home and End to
// the ends, and the view follows; Enter reports onCellActivated. Up on the first row and Down
// on the last let the focus move on to the controls around the list; Escape is the screen's.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Object.h"
#include "ui/Focus.h"
#include "ui/ScrollArea.h"
#include "ui/XObjectPool.h"

namespace rb {

class ScrollList;

class ScrollListDelegate {
 public:
  virtual ~ScrollListDelegate() = default;
  virtual int GetNumberOfCells(ScrollList& list) = 0;
  // The height of cell `index` in canvas pixels.
  virtual float GetCellViewSize(ScrollList& list, int index) = 0;
  // The view that shows cell `index`: one taken from list.TakeCell and bound to the cell.
  virtual Node* GetCellView(ScrollList& list, int index) = 0;
};

// Marks the root of a cell view: the kind of pool it belongs to and the cell it shows now
// (−1 while it waits in the pool).
class ScrollListCell final : public Component {
 public:
  int kind() const { return kind_; }
  int index() const { return index_; }

 private:
  friend class ScrollList;
  int kind_ = -1;
  int index_ = -1;
  const ScrollList* owner_ = nullptr;
  bool out_ = false;  // handed out by TakeCell and not yet placed
};

struct ScrollListDesc {
  std::string name = "ScrollList";
  kit::Anchor anchor = kit::Anchor::Fill;
  Vec2 pos{};
  Vec2 size{};
  float spacing = 0;
  float paddingTop = 0, paddingBottom = 0, paddingSide = 0;
  bool scrollbar = true;
};

class ScrollList : public ScrollArea, public FocusKeys {
 public:
  using CellBuilder = std::function<Node*(Node& parent)>;
  enum class Reload { KeepPosition, ToTop };
  enum class Align { Top, Center, Bottom, Nearest };

  ScrollList();
  ~ScrollList() override;

  float spacing = 0;  // between cells
  float paddingTop = 0, paddingBottom = 0;
  float paddingSide = 0;       // left and right of every cell
  float margin = 240;          // pixels above and below the view whose cells stay live
  float keyScrollTime = 0.2f;  // seconds the view takes to follow the selection
  float keyMargin = 24;        // room kept between the selected row and the view's edges

  // Enter on the selected row (its index).
  Signal<int> onCellActivated;
  Signal<int> onSelectionChanged;

  static ScrollList* Create(Node* parent, const ScrollListDesc& d);

  // ---- content
  // The delegate asked for cells from now on (an Object delegate that dies counts as none).
  void SetDelegate(ScrollListDelegate* d);
  // A kind of cell view with the builder of a fresh one (made under `parent`, the content);
  // returns the kind's number for TakeCell.
  int RegisterCellKind(std::string name, CellBuilder build);
  // The number of a kind by its name; −1 when there is none.
  int CellKind(std::string_view name) const;
  // A cell view of `kind` from its pool, or a new one; the delegate binds it and returns it
  // from GetCellView. Null for an unknown kind (logged).
  Node* TakeCell(int kind);
  Node* TakeCell(std::string_view kindName) { return TakeCell(CellKind(kindName)); }
  // Asks the delegate again for the count and the heights, and rebinds the cells in view.
  // Keeping the position keeps the pixel offset (within the new length) and the selection's
  // index (within the new count).
  void ReloadData(Reload how = Reload::KeepPosition);

  // ---- geometry (canvas pixels, from the top of the content)
  int NumberOfCells() const { return static_cast<int>(sizes_.size()); }
  float CellSize(int index) const;
  float CellTop(int index) const;
  float ContentLength() const { return length_; }
  // The cell at `y` pixels below the top of the content (the nearest end outside); −1 for
  // an empty list.
  int CellIndexAt(float y) const;

  // ---- scrolling
  // Puts cell `index` at the top (centre, bottom, or the nearest edge it is past) of the view,
  // at once or in a glide of `seconds`.
  void JumpToCell(int index, Align align = Align::Top);
  void ScrollToCell(int index, float seconds = 0.3f, Align align = Align::Top, Ease ease = Ease::OutCubic);
  // The offset that shows cell `index` as `align` says (within range).
  float OffsetForCell(int index, Align align) const;

  // ---- selection
  int selectedIndex() const { return selected_; }
  // Selects cell `index` (clamped into range) and, when asked, glides it into view.
  void Select(int index, bool scrollIntoView = true);

  // ---- live cells
  struct LiveCell {
    int index = -1;
    Node* node = nullptr;
  };
  // The cells that exist as nodes now, by index.
  const std::vector<LiveCell>& liveCells() const { return live_; }
  // The live view of cell `index`, or null.
  Node* LiveCellView(int index) const;
  // Cell views waiting in the pools, of every kind.
  size_t pooledCount() const;

  // ---- focus
  bool FocusAvailable() const override { return NumberOfCells() > 0; }
  bool FocusKey(Key key) override;
  void FocusPress() override;
  Node* FocusRingTarget() const override;

  void start() override;
  void update() override;

 protected:
  void positionChanged() override;

 private:
  struct Kind {
    std::string name;
    CellBuilder build;
    std::unique_ptr<XObjectPool<Ref<Node>>> pool;
  };
  ScrollListDelegate* delegate() const;
  void measure();
  void layout(bool rebind);
  void recycle(const LiveCell& c);
  Node* bind(int index);
  void place(Node* cell, int index) const;
  bool inView(int index) const;
  bool fullyVisible(int index) const;
  int firstFullyVisible() const;
  int lastFullyVisible() const;
  void placeSelection();
  void keyRepeat();

  ScrollListDelegate* delegate_ = nullptr;
  Ref<Object> delegateObject_;  // set when the delegate is an Object
  bool delegateIsObject_ = false;
  std::vector<Kind> kinds_;
  std::vector<float> sizes_;  // each cell's height
  std::vector<float> tops_;   // each cell's top, from the content's top
  float length_ = 0;
  std::vector<LiveCell> live_, next_;
  std::vector<Node*> outstanding_;     // taken by the delegate while it makes one cell's view
  int laidFirst_ = 0, laidLast_ = -1;  // the window of cells laid out last
  int selected_ = -1;
  RectTransform* selection_ = nullptr;  // where the focus ring goes: the selected row, over the rows
  bool loaded_ = false;
  bool builtCells_ = false;
  bool loggedStrayCell_ = false;
  Key heldKey_ = Key::Count;
  float repeatIn_ = 0;
};

}  // namespace rb
