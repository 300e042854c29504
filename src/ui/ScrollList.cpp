/*
 * Shows a long column of rows while keeping nodes only for those in or near the viewport, taken
 * from one pool per cell kind. A reload asks the delegate for the row count and heights and turns
 * them into running tops; layout, scroll targets and keys all read those stored numbers, so
 * changed data shows only after another reload. When the content moves, the window of rows is
 * worked out again: rows that left go back to their pools, and the delegate fills each row that
 * came in with a cell it takes from the list. Cell kinds therefore have to be registered before
 * the first load. The selection is just an index, with one rectangle placed over its row for the
 * focus ring.
 */
#include "ui/ScrollList.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "ui/kit/Widgets.h"

namespace rb {

namespace {

// A held arrow or paging key repeats after this long, this often.
constexpr float kRepeatDelay = 0.4f;
// At most one repeat is sent per frame, so this gives about 16 rows a second only when frames are
// shorter than 0.06 s.
constexpr float kRepeatEvery = 0.06f;
constexpr float kPageRepeatEvery = 0.2f;
// The focus ring's outline stands this far outside what it goes round; the selection keeps
// that far inside the list's sides so the clip does not cut it.
constexpr float kRingReach = kit::FocusRing::kMargin + kit::FocusRing::kWidth;

}  // namespace

// Room is set aside up front so that ordinary scrolling does not allocate; the lists still grow
// past these sizes when a view needs more rows.
ScrollList::ScrollList() {
  live_.reserve(64);
  next_.reserve(64);
  outstanding_.reserve(4);
}

ScrollList::~ScrollList() = default;

// The nodes come from BuildFrame, because the component added to them has to be a ScrollList and
// not a plain ScrollArea.
ScrollList* ScrollList::Create(Node* parent, const ScrollListDesc& d) {
  RectTransform *content = nullptr, *handle = nullptr;
  Node* n = BuildFrame(parent,
                       {.name = d.name,
                        .anchor = d.anchor,
                        .pos = d.pos,
                        .size = d.size,
                        .horizontal = false,
                        .vertical = true,
                        .scrollbar = d.scrollbar},
                       content, handle);
  // Where the focus ring goes: a rectangle over the selected row, drawn after the rows.
  Node* sel = content->node()->createChild("Selection");
  // Hung from the content's top edge like the rows in place(), so a row's top and height can be
  // used for it directly.
  auto* sr = sel->addComponent<RectTransform>();
  sr->anchorMin = {0, 1};
  sr->anchorMax = {1, 1};
  sr->pivot = {0.5f, 1};
  sr->sizeDelta = {};
  auto* l = n->addComponent<ScrollList>();
  l->content = content;
  l->scrollbarHandle = handle;
  l->selection_ = sr;
  l->spacing = d.spacing;
  l->paddingTop = d.paddingTop;
  l->paddingBottom = d.paddingBottom;
  l->paddingSide = d.paddingSide;
  return l;
}

// ---- content --------------------------------------------------------------------------------

void ScrollList::SetDelegate(ScrollListDelegate* d) {
  // Setting a delegate loads nothing by itself. One that is also an Object is tracked through
  // delegateObject_, so delegate() answers null once that object is gone; any other delegate is a
  // bare pointer and must outlive its use here or be replaced first.
  delegate_ = d;
  auto* obj = dynamic_cast<Object*>(d);
  delegateObject_ = obj;
  delegateIsObject_ = obj != nullptr;
}

ScrollListDelegate* ScrollList::delegate() const {
  if (delegateIsObject_ && !delegateObject_.get()) return nullptr;
  return delegate_;
}

// The returned number is the kind's place in kinds_, and cells carry it to find their way back to
// the right pool. Names are not checked for duplicates; CellKind finds the first.
int ScrollList::RegisterCellKind(std::string name, CellBuilder build) {
  const int kind = static_cast<int>(kinds_.size());
  Kind k;
  k.name = std::move(name);
  k.build = std::move(build);
  k.pool = std::make_unique<XObjectPool<Ref<Node>>>();
  k.pool->onGetEvent = [](Ref<Node>& r) {
    if (Node* n = r.get()) n->setActive(true);
  };
  k.pool->onRecyleEvent = [](Ref<Node>& r) {
    if (Node* n = r.get()) n->setActive(false);
  };
  // Runs when the pool needs a new cell. It looks the kind up by number each time, since `k` is a
  // local that is moved away below.
  k.pool->factory = [this, kind]() -> Ref<Node> {
    if (!content) return {};
    Kind& me = kinds_[static_cast<size_t>(kind)];
    Node* n = me.build ? me.build(*content->node()) : nullptr;
    if (!n) {
      log::error("scroll list ", node()->name(), ": the builder of cell kind '", me.name, "' made nothing");
      return {};
    }
    // place() positions rows in the content's space, so a cell built under another parent is moved
    // there.
    if (n->parent() != content->node()) n->setParent(content->node());
    if (!n->rectTransform()) n->addComponent<RectTransform>();
    auto* cell = n->getOrAddComponent<ScrollListCell>();
    cell->kind_ = kind;
    cell->owner_ = this;
    // A new node lands after the selection's rectangle among the children; layout() sees this flag
    // and puts the rectangle last again.
    builtCells_ = true;
    return Ref<Node>(n);
  };
  kinds_.push_back(std::move(k));
  return kind;
}

int ScrollList::CellKind(std::string_view name) const {
  for (size_t i = 0; i < kinds_.size(); ++i)
    if (kinds_[i].name == name) return static_cast<int>(i);
  // TakeCell refuses -1 with a logged error, so an unknown name may be passed straight on.
  return -1;
}

// For the delegate to call inside GetCellView. The out_ mark and the entry in outstanding_ let
// bind() recognise the cell and give back any that was taken but not returned.
Node* ScrollList::TakeCell(int kind) {
  if (kind < 0 || kind >= static_cast<int>(kinds_.size())) {
    log::error("scroll list ", node()->name(), ": no cell kind ", kind, " is registered");
    return nullptr;
  }
  Node* n = kinds_[static_cast<size_t>(kind)].pool->GetObject().get();
  if (!n) return nullptr;
  auto* cell = n->getComponent<ScrollListCell>();
  cell->out_ = true;
  cell->index_ = -1;
  outstanding_.push_back(n);
  return n;
}

// Stacks the rows from the top. With paddingTop 10, spacing 5 and heights 40 and 60, the tops are
// 10 and 55 and y ends at 120; the length is 115 plus paddingBottom.
void ScrollList::measure() {
  ScrollListDelegate* d = delegate();
  const int n = d ? std::max(0, d->GetNumberOfCells(*this)) : 0;
  sizes_.resize(static_cast<size_t>(n));
  tops_.resize(static_cast<size_t>(n));
  float y = paddingTop;
  bool bad = false;
  for (int i = 0; i < n; ++i) {
    float s = d->GetCellViewSize(*this, i);
    // One NaN would spoil every top after it, and a negative height could put the tops out of
    // order, which the binary search in CellIndexAt relies on.
    if (!std::isfinite(s) || s < 0) {
      bad = true;
      s = 0;
    }
    sizes_[static_cast<size_t>(i)] = s;
    tops_[static_cast<size_t>(i)] = y;
    y += s + spacing;
  }
  if (bad)
    log::error("scroll list ", node()->name(),
               ": the delegate gave cells a negative or unknown height; they take no room");
  // The spacing added after the last row is taken off again. An empty list has no length at all,
  // not even its paddings.
  length_ = n > 0 ? y - spacing + paddingBottom : 0.f;
  if (content) content->sizeDelta.y = length_;
}

// Every row is bound afresh, even one that stays in view. The selection is reset or clamped
// without onSelectionChanged being sent, so a listener that needs it must read it after a reload.
void ScrollList::ReloadData(Reload how) {
  loaded_ = true;
  StopMovement();
  // Has to come before the offset is clamped, as maxOffset() depends on the new content height.
  measure();
  const int n = NumberOfCells();
  const Vec2 o = offset();
  if (how == Reload::ToTop) {
    placeAt({o.x, 0});
    selected_ = n > 0 ? 0 : -1;
  } else {
    placeAt({o.x, std::clamp(o.y, 0.f, maxOffset().y)});
    selected_ = n > 0 ? std::clamp(selected_, 0, n - 1) : -1;
  }
  layout(true);
  notifyIfMoved();
}

// ---- geometry ---------------------------------------------------------------------------------

float ScrollList::CellSize(int index) const {
  // An index out of range gives 0 here, whereas CellTop clamps it to the nearest row.
  return index >= 0 && index < NumberOfCells() ? sizes_[static_cast<size_t>(index)] : 0.f;
}

float ScrollList::CellTop(int index) const {
  if (sizes_.empty()) return 0;
  return tops_[static_cast<size_t>(std::clamp(index, 0, NumberOfCells() - 1))];
}

int ScrollList::CellIndexAt(float y) const {
  if (tops_.empty()) return -1;
  // Finds the first top beyond y and steps back one. With tops 10 and 55 and a first row 40 high,
  // y = 30 gives row 0, and so does 52 in the gap below it; y = 3 gives -1, clamped to 0.
  const auto it = std::upper_bound(tops_.begin(), tops_.end(), y);
  const int i = static_cast<int>(it - tops_.begin()) - 1;
  return std::clamp(i, 0, NumberOfCells() - 1);
}

// ---- live cells -----------------------------------------------------------------------------

void ScrollList::place(Node* cell, int index) const {
  RectTransform* r = cell->rectTransform();
  r->anchorMin = {0, 1};
  r->anchorMax = {1, 1};
  r->pivot = {0.5f, 1};
  // The anchors stretch across the content, so the width is a difference: a paddingSide of 12
  // makes the row 24 narrower, 12 on each side. The y axis points up, hence the negated top below.
  r->sizeDelta = {-2 * paddingSide, sizes_[static_cast<size_t>(index)]};
  r->anchoredPosition = {0, -tops_[static_cast<size_t>(index)]};
}

void ScrollList::recycle(const LiveCell& c) {
  auto* cell = c.node->getComponent<ScrollListCell>();
  cell->index_ = -1;
  cell->out_ = false;
  kinds_[static_cast<size_t>(cell->kind_)].pool->RecycleObject(Ref<Node>(c.node));
}

Node* ScrollList::bind(int index) {
  ScrollListDelegate* d = delegate();
  if (!d) return nullptr;
  // Starts a fresh record, so only cells taken during this one GetCellView call are settled below.
  outstanding_.clear();
  Node* v = d->GetCellView(*this, index);
  ScrollListCell* cell = v ? v->getComponent<ScrollListCell>() : nullptr;
  // out_ is true only from TakeCell until this call ends, so a node the delegate kept from an
  // earlier row and returns without taking it again is refused.
  const bool ours = cell && cell->owner_ == this && cell->out_;
  // Cells taken but not given back go back to their pools.
  for (Node* taken : outstanding_)
    if (taken != v || !ours) {
      auto* t = taken->getComponent<ScrollListCell>();
      t->out_ = false;
      kinds_[static_cast<size_t>(t->kind_)].pool->RecycleObject(Ref<Node>(taken));
    }
  outstanding_.clear();
  // Logged once per list, as it could otherwise repeat for every row scrolled in. A null view is
  // accepted silently and leaves the row empty.
  if (v && !ours && !loggedStrayCell_) {
    loggedStrayCell_ = true;
    log::error("scroll list ", node()->name(), ": the delegate's view for cell ", index,
               " was not taken from the list (TakeCell); the cell is left empty");
  }
  if (!ours) return nullptr;
  cell->out_ = false;
  cell->index_ = index;
  place(v, index);
  return v;
}

void ScrollList::layout(bool rebind) {
  if (!content) return;
  const int n = NumberOfCells();
  const float off = offset().y, view = viewSize().y;
  // This empty window stands when there are no rows: every live cell is then outside it and gets
  // recycled, and the binding loop does not run.
  int first = 0, last = -1;
  if (n > 0) {
    // The margin binds rows before they show. With rows 100 high and no gaps, offset 250, view 300
    // and margin 50, the range 200 to 600 gives rows 2 to 6.
    first = CellIndexAt(off - margin);
    last = CellIndexAt(off + view + margin);
  }
  // The same window as last time: nothing comes or goes (a cell the delegate gave no view
  // stays empty until it comes into the window again).
  if (!rebind && first == laidFirst_ && last == laidLast_) return;
  laidFirst_ = first;
  laidLast_ = last;
  // Cells that leave go back first, so the ones coming in can reuse them.
  for (LiveCell& c : live_)
    if (rebind || c.index < first || c.index > last) {
      recycle(c);
      // Marks the entry as given back. On a rebind its index may still lie in the window, so the
      // index alone would not tell the merge below to skip it.
      c.node = nullptr;
    }
  next_.clear();
  // live_ is in index order, so one pass over it pairs kept cells with their rows and binds the
  // rest, leaving next_ in order too.
  size_t j = 0;
  for (int i = first; i <= last; ++i) {
    while (j < live_.size() && (live_[j].index < i || !live_[j].node)) ++j;
    if (j < live_.size() && live_[j].index == i) {
      next_.push_back(live_[j++]);
    } else if (Node* v = bind(i)) {
      next_.push_back({i, v});
    }
  }
  live_.swap(next_);
  next_.clear();
  if (builtCells_ && selection_) {
    // New rows were added after the selection's rectangle: it stays drawn over them.
    builtCells_ = false;
    selection_->node()->setAsLastSibling();
  }
  placeSelection();
}

void ScrollList::positionChanged() {
  layout(false);
  // Needed even when layout() returns early: with the selected row out of sight the rectangle goes
  // round the view and must follow every change of offset.
  placeSelection();
}

Node* ScrollList::LiveCellView(int index) const {
  for (const LiveCell& c : live_)
    if (c.index == index) return c.node;
  // Null also for a row inside the window that the delegate gave no view.
  return nullptr;
}

size_t ScrollList::pooledCount() const {
  size_t n = 0;
  for (const Kind& k : kinds_) n += k.pool->Count();
  return n;
}

// ---- scrolling ------------------------------------------------------------------------------

float ScrollList::OffsetForCell(int index, Align align) const {
  const int n = NumberOfCells();
  if (n == 0) return 0;
  index = std::clamp(index, 0, n - 1);
  const float top = tops_[static_cast<size_t>(index)], size = sizes_[static_cast<size_t>(index)];
  const float view = viewSize().y, cur = offset().y;
  float o = top;
  switch (align) {
    case Align::Top: o = top; break;
    case Align::Center: o = top + size / 2 - view / 2; break;
    case Align::Bottom: o = top + size - view; break;
    // Moves as little as needed to show the row with keyMargin to spare. With offset 100, view 300
    // and keyMargin 20, a row from 380 to 430 passes the limit of 380, so the offset becomes 430 -
    // 300 + 20 = 150.
    case Align::Nearest:
      // A row taller than the view shows its top.
      if (top < cur + keyMargin || size + 2 * keyMargin > view)
        o = top - keyMargin;
      else if (top + size > cur + view - keyMargin)
        o = top + size - view + keyMargin;
      else
        o = cur;
      break;
  }
  // Near the ends a row may not reach the asked alignment, since the view stays within the
  // content.
  return std::clamp(o, 0.f, maxOffset().y);
}

void ScrollList::JumpToCell(int index, Align align) {
  if (NumberOfCells() == 0) return;
  setOffset({offset().x, OffsetForCell(index, align)});
  // Brings the rows in at once, so LiveCellView can find the target right after the jump.
  notifyIfMoved();
}

void ScrollList::ScrollToCell(int index, float seconds, Align align, Ease ease) {
  if (NumberOfCells() == 0) return;
  ScrollTo({offset().x, OffsetForCell(index, align)}, seconds, ease);
  if (seconds <= 0) notifyIfMoved();
}

// ---- selection and keys ---------------------------------------------------------------------

void ScrollList::Select(int index, bool scrollIntoView) {
  const int n = NumberOfCells();
  if (n == 0) return;
  index = std::clamp(index, 0, n - 1);
  // Selecting the same row again still scrolls it into view but sends no signal. The signal goes
  // last, when the new selection and its rectangle are already in place.
  const bool changed = index != selected_;
  selected_ = index;
  if (scrollIntoView) ScrollToCell(index, keyScrollTime, Align::Nearest);
  placeSelection();
  if (changed) onSelectionChanged.invoke(index);
}

bool ScrollList::inView(int index) const {
  if (index < 0 || index >= NumberOfCells()) return false;
  const float off = offset().y, view = viewSize().y;
  const float top = tops_[static_cast<size_t>(index)], bottom = top + sizes_[static_cast<size_t>(index)];
  // More than a pixel has to show, so a row that merely touches the edge of the view counts as out
  // of sight.
  return bottom > off + 1 && top < off + view - 1;
}

bool ScrollList::fullyVisible(int index) const {
  // The index must be valid, as it is not checked here. Half a pixel of slack absorbs rounding in
  // the offset.
  const float off = offset().y, view = viewSize().y;
  const float top = tops_[static_cast<size_t>(index)], bottom = top + sizes_[static_cast<size_t>(index)];
  return top >= off - 0.5f && bottom <= off + view + 0.5f;
}

int ScrollList::firstFullyVisible() const {
  const int i = CellIndexAt(offset().y);
  // Only one step is tried, so among rows taller than the view the result can still be cut off.
  return i + 1 < NumberOfCells() && !fullyVisible(i) ? i + 1 : i;
}

int ScrollList::lastFullyVisible() const {
  const int i = CellIndexAt(offset().y + viewSize().y - 0.5f);
  return i > 0 && !fullyVisible(i) ? i - 1 : i;
}

bool ScrollList::FocusKey(Key key) {
  const int n = NumberOfCells();
  // False means the key did nothing here, as with Up on the first row or Down on the last; the
  // paging keys, Home and End return true whenever there are rows.
  if (n == 0) return false;
  const int sel = std::clamp(selected_, 0, n - 1);
  const float view = viewSize().y;
  // Scrolled away from the selection (by the wheel or a drag): the keys pick up in view.
  const bool away = !inView(sel);
  switch (key) {
    case Key::Up:
      if (away)
        Select(lastFullyVisible());
      else if (sel == 0)
        return false;
      else
        Select(sel - 1);
      return true;
    case Key::Down:
      if (away)
        Select(firstFullyVisible());
      else if (sel == n - 1)
        return false;
      else
        Select(sel + 1);
      return true;
    case Key::PageUp: {
      // The furthest row up that still lies within a view's height of the selection's bottom.
      const float reach = tops_[static_cast<size_t>(sel)] + sizes_[static_cast<size_t>(sel)] - view;
      // With rows 100 high, a view of 300 and row 5 selected, reach is 600 - 300 = 300, which
      // gives row 3: rows 3 to 5 just fill the view. A view of 250 gives reach 350, which cuts row
      // 3, so row 4 is taken.
      int i = CellIndexAt(std::max(0.f, reach));
      if (tops_[static_cast<size_t>(i)] < reach - 0.5f) ++i;
      // Moves at least one row, even when the neighbour is too tall to fit in the page.
      Select(std::max(0, std::min(i, sel - 1)));
      return true;
    }
    case Key::PageDown: {
      const float reach = tops_[static_cast<size_t>(sel)] + view;
      // The mirror of PageUp: from row 2 at top 200, reach is 500; row 5 ends at 600, past it, so
      // row 4 is chosen.
      int i = CellIndexAt(reach);
      if (tops_[static_cast<size_t>(i)] + sizes_[static_cast<size_t>(i)] > reach + 0.5f) --i;
      Select(std::min(n - 1, std::max(i, sel + 1)));
      return true;
    }
    case Key::Home: Select(0); return true;
    case Key::End: Select(n - 1); return true;
    default: return false;
  }
}

void ScrollList::FocusPress() {
  const int n = NumberOfCells();
  if (n == 0) return;
  // A selection out of sight is not started blind: the press brings the keys back into view.
  if (!inView(selected_)) {
    Select(firstFullyVisible());
    return;
  }
  onCellActivated.invoke(selected_);
}

Node* ScrollList::FocusRingTarget() const { return selection_ ? selection_->node() : nullptr; }

void ScrollList::placeSelection() {
  if (!selection_) return;
  RectTransform* r = selection_;
  // Drawn in from the row's sides by kRingReach, so the ring's outline, which stands that far out,
  // ends level with them.
  const float side = -2 * (paddingSide + kRingReach);
  if (inView(selected_)) {
    r->sizeDelta = {side, sizes_[static_cast<size_t>(selected_)]};
    r->anchoredPosition = {0, -tops_[static_cast<size_t>(selected_)]};
  } else {
    // No selected row in sight: the ring goes round the view.
    const float view = viewSize().y;
    r->sizeDelta = {side, std::max(0.f, view - 2 * kRingReach)};
    // The rectangle is a child of the content and moves with it; adding the offset keeps it still
    // in the view.
    r->anchoredPosition = {0, -(offset().y + kRingReach)};
  }
}

// Makes only the repeats: the frame of the press itself just arms the timer and moves nothing.
void ScrollList::keyRepeat() {
  Key held = Key::Count;
  // The first key held in this order wins, so Up beats Down when both are down.
  for (Key k : {Key::Up, Key::Down, Key::PageUp, Key::PageDown})
    if (Input::keyHeld(k)) {
      held = k;
      break;
    }
  if (held == Key::Count) {
    heldKey_ = Key::Count;
    return;
  }
  if (held != heldKey_ || Input::keyPressed(held)) {
    heldKey_ = held;
    repeatIn_ = kRepeatDelay;
    return;
  }
  repeatIn_ -= Time::unscaledDeltaTime();
  if (repeatIn_ > 0) return;
  // Added rather than set, so a late frame's overshoot shortens the next wait: from -0.01 an arrow
  // waits 0.05 s. The timer runs on while focus is elsewhere; only the step is withheld.
  repeatIn_ += held == Key::PageUp || held == Key::PageDown ? kPageRepeatEvery : kRepeatEvery;
  if (focus::Focused() != node() || !focus::RingShown()) return;
  FocusKey(held);
}

void ScrollList::start() {
  // Skipped when the owner has already reloaded. If no delegate is set by now, the owner has to
  // call ReloadData after setting one.
  if (!loaded_ && delegate()) ReloadData(Reload::ToTop);
}

void ScrollList::update() {
  keyRepeat();
  ScrollArea::update();
}

}  // namespace rb
