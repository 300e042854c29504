/*
 * Keeps a row, column or grid of item nodes inside a scroll area and reuses removed items through
 * a pool. Create builds the frame and wakes the list, awake sets up the pool and subscribes to the
 * scroll area, and Init records the content's size and position as the baseline for clearing and
 * shrinking. An added item joins items, is parented to the content and may lengthen it. items
 * keeps the order of adding, which can differ from the sibling order. Scroll and drag events pass
 * through forward to the listeners.
 */
#include "ui/UIListView.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/RectTransform.h"
#include "platform/tween/Tween.h"
#include "ui/LayoutGroup.h"
#include "ui/ScrollArea.h"

namespace rb {

UIListView::UIListView() { takeInstance(); }

UIListView::~UIListView() = default;

UIListView* UIListView::Create(Node* parent, const UIListViewDesc& d) {
  const bool horizontal = d.direction == ArrayDirectionEnum::Horizontal;
  RectTransform *content = nullptr, *handle = nullptr;
  Node* n = ScrollArea::BuildFrame(parent,
                                   {.name = d.name,
                                    .anchor = d.anchor,
                                    .pos = d.pos,
                                    .size = d.size,
                                    .horizontal = horizontal,
                                    .vertical = !horizontal,
                                    .scrollbar = true},
                                   content, handle);
  auto* area = n->addComponent<ScrollArea>();
  area->content = content;
  area->horizontal = horizontal;
  area->vertical = !horizontal;
  area->scrollbarHandle = handle;
  if (d.arrayCount > 1) {
    auto* g = content->node()->addComponent<GridLayoutGroup>();
    g->cellSize = d.cellSize;
    g->spacing = {d.spacing, d.spacing};
    g->constraintCount = d.arrayCount;
  } else if (horizontal) {
    content->node()->addComponent<HorizontalLayoutGroup>()->spacing = d.spacing;
  } else {
    content->node()->addComponent<VerticalLayoutGroup>()->spacing = d.spacing;
  }
  // The content starts as long as the view; items grow it from there.
  if (horizontal)
    content->sizeDelta.x = area->viewSize().x;
  else
    content->sizeDelta.y = area->viewSize().y;
  // Built inactive, so the list wakes with its fields set and takes its pool by its name.
  Node* holder = n;
  holder->setActive(false);
  auto* l = holder->addComponent<UIListView>();
  l->listItem = d.item;
  l->ArrayCount = std::max(1, d.arrayCount);
  l->direction = d.direction;
  l->childOrder = d.childOrder;
  l->scrollRect = area;
  l->contentRect = content;
  holder->setActive(true);
  // Init comes after the content has its view-sized length, because that length becomes the
  // default that clearing returns to.
  l->Init();
  return l;
}

// ---- life ------------------------------------------------------------------------------------

void UIListView::awake() {
  objectPool = XBCObjectPool::CreateObjectPool<Ref<Node>>(node()->name());
  // The pool holds refs, and a node can die while it waits, so both hooks test for null before
  // switching it.
  objectPool->SetOnRecycleEvent([](Ref<Node>& r) {
    if (Node* n = r.get()) n->setActive(false);
  });
  objectPool->SetOnGetEvent([](Ref<Node>& r) {
    if (Node* n = r.get()) n->setActive(true);
  });
  hook();
}

void UIListView::hook() {
  // awake and Init both come here, and the flag keeps the listeners from being added twice. It is
  // set only once a scroll area is found, so a list without one at awake can still hook up at
  // Init.
  if (hooked_) return;
  if (!scrollRect) scrollRect = node()->getComponent<ScrollArea>();
  if (!scrollRect) return;
  if (!contentRect) contentRect = scrollRect->content;
  hooked_ = true;
  hookedTo_ = scrollRect;
  areaListeners_ += scrollRect->onValueChanged.add([this](Vec2) { forward(&IOnScrollChangeListener::OnScrollChange); });
  areaListeners_ += scrollRect->onDragBegan.add([this](const PointerEvent& e) { OnBeginDrag(e); });
  areaListeners_ += scrollRect->onDragged.add([this](const PointerEvent& e) { OnDrag(e); });
  areaListeners_ += scrollRect->onDragEnded.add([this](const PointerEvent& e) { OnEndDrag(e); });
}

void UIListView::onDestroy() { areaListeners_.clear(); }

void UIListView::Init() {
  hook();
  if (!contentRect) return;
  // Call this while the content is still empty: a size recorded after items have grown it would
  // become the length that InitContent restores and RemoveItem compares with.
  defaultSize = contentRect->size();
  defaultPos = contentRect->anchoredPosition;
}

void UIListView::forward(void (IOnScrollChangeListener::*fn)(float, float)) {
  if (!scrollRect) return;
  const Vec2 p = scrollRect->normalizedPosition();
  if (onScrollChangeListener) (onScrollChangeListener->*fn)(p.x, p.y);
  for (auto& [hash, l] : scrollchangelistenergroup)
    if (l) (l->*fn)(p.x, p.y);
}

void UIListView::OnBeginDrag(const PointerEvent&) { forward(&IOnScrollChangeListener::OnScrollDragBegin); }
void UIListView::OnDrag(const PointerEvent&) { forward(&IOnScrollChangeListener::OnScrollDrag); }
void UIListView::OnEndDrag(const PointerEvent&) {
  forward(&IOnScrollChangeListener::OnScrollDragEnd);
  isDrag = true;
}

// ---- scrolling ------------------------------------------------------------------------------

float UIListView::axisPosition() const {
  if (!scrollRect) return 0;
  return direction == ArrayDirectionEnum::Vertical ? scrollRect->verticalNormalizedPosition()
                                                   : scrollRect->horizontalNormalizedPosition();
}

void UIListView::setAxisPosition(float p) {
  if (!scrollRect) return;
  if (direction == ArrayDirectionEnum::Vertical)
    scrollRect->setVerticalNormalizedPosition(p);
  else
    scrollRect->setHorizontalNormalizedPosition(p);
}

void UIListView::MoveTop() { setAxisPosition(1); }
void UIListView::MoveEnd() { setAxisPosition(0); }

void UIListView::MoveTo(int index) {
  if (items.empty()) return;
  // Both sides are cast because integer division would give 0 for an index below the count. Index
  // 5 of 10 items gives 0.5, and the last, 9, gives 0.9.
  setAxisPosition(static_cast<float>(index) / static_cast<float>(items.size()));
}

// The argument's type picks the overload: MoveTo(1) means index 1, MoveTo(1.f) the normalized
// position 1.
void UIListView::MoveTo(float offset) { setAxisPosition(offset); }

void UIListView::ItemMoveTo(int index) {
  if (direction != ArrayDirectionEnum::Vertical || !contentRect) return;
  const float h = listItem.size.y, s = layoutSpacing();
  if (scrollRect) scrollRect->StopMovement();
  // With a template height of 100 and spacing 10, index 3 gives 300 + 20 = 320. The sum assumes
  // that items share the template's height, and it isn't limited to the content's end as the timed
  // overload is.
  contentRect->anchoredPosition.y = h * static_cast<float>(index) + s * static_cast<float>(index - 1);
}

void UIListView::ItemMoveTo(int index, float time) {
  if (direction != ArrayDirectionEnum::Vertical || !contentRect) return;
  const float h = listItem.size.y, s = layoutSpacing();
  // Never past the content's end: the furthest the view scrolls shows its last part.
  const float end = scrollRect ? scrollRect->maxOffset().y : contentRect->size().y;
  // The same sum as the instant move, held to the end: 320 with a furthest offset of 250 glides to
  // 250.
  const float y = std::min(h * static_cast<float>(index) + s * static_cast<float>(index - 1), end);
  if (scrollRect) scrollRect->StopMovement();
  tween::anchorPos(contentRect, {contentRect->anchoredPosition.x, y},
                   {.duration = time, .ease = Ease::OutCubic, .timeMode = TimeMode::Unscaled, .link = this});
}

void UIListView::InitContent() {
  if (!contentRect) return;
  // The scroll position is set last, once the size and place are back, so it has the final word on
  // the offset.
  contentRect->setSize(defaultSize);
  contentRect->anchoredPosition = defaultPos;
  setAxisPosition(0);
}

void UIListView::UpdateScrollValue() {
  if (scrollRect) currentPosition = scrollRect->verticalNormalizedPosition();
}

// ---- adding -----------------------------------------------------------------------------------

Node* UIListView::takeItem(const std::function<void(Node*)>& found) {
  if (!contentRect || !objectPool) return nullptr;
  Node* obj = nullptr;
  if (objectPool->HasNext()) {
    // A pooled node that died while waiting comes out null, and the call then returns null instead
    // of building another.
    obj = objectPool->GetObject().get();
  } else {
    if (!listItem.build) {
      log::error("list view ", node()->name(), ": no item template to make an item from");
      return nullptr;
    }
    obj = listItem.build(*contentRect->node());
  }
  if (!obj) return nullptr;
  // found runs before the rectangle test, so it may already have registered a listener for the
  // node; the refusal below erases that entry before destroying the node.
  if (found) found(obj);
  // Only UI rectangles can be items; anything else is refused (and not kept).
  if (!obj->rectTransform()) {
    log::error("list view ", node()->name(), ": refused item '", obj->name(), "', which is no UI rectangle");
    scrollchangelistenergroup.erase(hashOf(obj));
    obj->destroy();
    return nullptr;
  }
  return obj;
}

void UIListView::parentToContent(Node* item) {
  if (item->parent() != contentRect->node()) item->setParent(contentRect->node());
  // A reused item can carry the scale and depth of its last use, so both are reset on every add.
  item->setLocalScale(1.f);
  Vec3 p = item->localPosition();
  p.z = 0;
  item->setLocalPosition(p);
}

void UIListView::addTaken(Node* obj, int sort, bool isAlign, int index, bool generic) {
  items.emplace_back(obj);
  parentToContent(obj);
  const int count = static_cast<int>(items.size());
  if (childOrder == ChildOrderEnum::BottomToUp) {
    obj->setSiblingIndex(count);
  } else if (generic || childOrder == ChildOrderEnum::UpToBottom) {
    // The move to the front waits a frame and holds a Ref, so an item destroyed in the meantime is
    // skipped.
    Ref<Node> item = obj;
    Engine::current().scheduler().nextFrame(this, [item] {
      if (Node* n = item.get()) n->setAsFirstSibling();
    });
  } else {
    // index is a sibling place and counts only for orders not handled above; −1 stands for no
    // place and becomes the front.
    obj->setSiblingIndex(index == -1 ? 0 : index);
  }
  // With isAlign set, the content keeps its length. isAutoAlign holds back only the vertical case.
  if (isAlign) return;
  if (direction == ArrayDirectionEnum::Horizontal)
    HorizontalArray(sort);
  else if (isAutoAlign)
    VerticalArray(sort, obj);
}

Node* UIListView::AddItem(int sort, bool isAlign, int index) {
  Node* obj = takeItem({});
  if (!obj) return nullptr;
  addTaken(obj, sort, isAlign, index, false);
  return obj;
}

void UIListView::AddItem(Node* item) {
  if (!item || !contentRect) return;
  // This node comes from the caller, yet RemoveItem and ClearItems put it in the pool like the
  // others, so a later AddItem may hand it out again.
  items.emplace_back(item);
  parentToContent(item);
  if (childOrder == ChildOrderEnum::UpToBottom)
    item->setAsFirstSibling();
  else if (childOrder == ChildOrderEnum::BottomToUp)
    item->setAsLastSibling();
  if (direction == ArrayDirectionEnum::Horizontal)
    HorizontalArray(-1);
  else
    rebuildLayoutNextFrame();
}

// The given node is a marker, not the thing inserted: a new item is added at the marker's index in
// items. An unlisted marker gives −1, and the BottomToUp and UpToBottom orders ignore the index.
Node* UIListView::Insert(Node* item) { return AddItem(-1, false, indexOfItem(item)); }
Node* UIListView::Insert(int index) { return AddItem(-1, false, index); }

void UIListView::Insert(Node* item, int index) {
  AddItem(item);
  // Runs after AddItem so that the requested place wins over the one childOrder gave. Only the
  // sibling order changes; in items the node stays last.
  if (item && item->parent()) item->setSiblingIndex(index);
}

// ---- growing ----------------------------------------------------------------------------------

GridLayoutGroup* UIListView::grid() const {
  return contentRect ? contentRect->node()->getComponent<GridLayoutGroup>() : nullptr;
}

float UIListView::layoutSpacing() const {
  if (!contentRect) return 0;
  auto* g = contentRect->node()->getComponent<HorizontalOrVerticalLayoutGroup>();
  return g ? g->spacing : 0.f;
}

void UIListView::setContentLength(float length) {
  Vec2 s = contentRect->size();
  if (direction == ArrayDirectionEnum::Vertical)
    s.y = length;
  else
    s.x = length;
  contentRect->setSize(s);
}

void UIListView::VerticalArray(int sort, Node* item) {
  if (!contentRect) return;
  // Rounds up to whole lines: 7 items at 3 per line give 6 / 3 + 1 = 3.
  const int rows = (static_cast<int>(items.size()) - 1) / std::max(1, ArrayCount) + 1;
  float c = 0, s = 0;
  if (GridLayoutGroup* g = grid()) {
    c = g->cellSize.y;
    s = g->spacing.y;
  } else {
    c = item && item->rectTransform() ? item->rectTransform()->size().y : listItem.size.y;
    s = layoutSpacing();
  }
  // Each line counts its spacing, the last included: 3 lines of 100 with spacing 10 need 330. The
  // content only grows here, and it shifts by sort cells only when it did; a sort of 0 leaves it
  // in place.
  const float need = (c + s) * static_cast<float>(rows);
  if (contentRect->size().y < need) {
    Vec2 size = contentRect->size();
    size.y = need;
    contentRect->setSize(size);
    contentRect->anchoredPosition.y += c * static_cast<float>(sort);
  }
}

void UIListView::HorizontalArray(int sort) {
  if (!contentRect) return;
  const int rows = (static_cast<int>(items.size()) - 1) / std::max(1, ArrayCount) + 1;
  float c = 0, s = 0;
  if (GridLayoutGroup* g = grid()) {
    c = g->cellSize.x;
    s = g->spacing.x;
  } else {
    // The width is the template's even if the item added has another, while the vertical case
    // measures the item it is given.
    c = listItem.size.x;
    s = layoutSpacing();
  }
  const float need = (c + s) * static_cast<float>(rows);
  if (contentRect->size().x < need) {
    Vec2 size = contentRect->size();
    size.x = need;
    contentRect->setSize(size);
    contentRect->anchoredPosition.x += c * static_cast<float>(sort);
  }
}

void UIListView::AlignVertical(float height, int sort) {
  if (!contentRect) return;
  const float s = layoutSpacing();
  // contentHeight is a running sum across calls, so call this once per item. Heights 40 and 60
  // with spacing 10 bring it to 50, then 120, and the content follows once the sum passes its
  // present height.
  contentHeight += s + height;
  if (contentRect->size().y < contentHeight) {
    Vec2 size = contentRect->size();
    size.y = contentHeight;
    contentRect->setSize(size);
    contentRect->anchoredPosition.y += (s + height) * static_cast<float>(sort);
  }
}

void UIListView::AlignVertical(int sort) {
  if (!contentRect) return;
  contentRect->setSize(defaultSize);
  contentRect->anchoredPosition = defaultPos;
  // The sum has to restart from zero, or items already counted would be added again.
  contentHeight = 0;
  for (const Ref<Node>& r : items)
    if (Node* n = r.get(); n && n->rectTransform()) AlignVertical(n->rectTransform()->size().y, sort);
  rebuildLayoutNextFrame();
}

void UIListView::AlignHorizontal(float width, int sort) {
  if (!contentRect) return;
  Vec2 size = contentRect->size();
  // Adds the width outright, without spacing or a comparison with what the items need, so repeated
  // calls keep lengthening the content.
  size.x += width;
  contentRect->setSize(size);
  contentRect->anchoredPosition.x += width * static_cast<float>(sort);
}

void UIListView::rebuildLayoutNextFrame() {
  // The layout group places the items again once the frame's changes are in.
  Ref<Node> content = contentRect ? contentRect->node() : nullptr;
  Engine::current().scheduler().nextFrame(this, [content] {
    if (Node* c = content.get())
      if (auto* g = c->getComponent<LayoutGroup>()) g->Rebuild();
  });
}

// ---- removing ---------------------------------------------------------------------------------

void UIListView::RemoveItemAt(int index) {
  if (index < 0 || index >= GetLength()) return;
  RemoveItem(items[static_cast<size_t>(index)].get());
}

void UIListView::RemoveItem(Node* item) {
  if (!item) return;
  const int at = indexOfItem(item);
  if (at < 0) return;
  // The listener entry goes before the node enters the pool, so a waiting item hears no scroll
  // events through it.
  scrollchangelistenergroup.erase(hashOf(item));
  items.erase(items.begin() + at);
  objectPool->RecycleObject(Ref<Node>(item));
  if (!contentRect) return;
  // The array methods only grow the content, so a grid keeps its length when items go.
  if (grid()) {
    if (direction == ArrayDirectionEnum::Vertical)
      VerticalArray(0, item);
    else
      HorizontalArray(0);
    return;
  }
  // The content shrinks back by an item while it is longer than its default and than the
  // items left need.
  const bool vertical = direction == ArrayDirectionEnum::Vertical;
  const float itemLength = item->rectTransform()
                               ? (vertical ? item->rectTransform()->size().y : item->rectTransform()->size().x)
                               : (vertical ? listItem.size.y : listItem.size.x);
  const float length = vertical ? contentRect->size().y : contentRect->size().x;
  const float byDefault = vertical ? defaultSize.y : defaultSize.x;
  // Four items of 100 with spacing 10 make a content of 440. Removing one leaves a need of 330;
  // with a default of 300 the content shrinks to 330 and moves back by 100, the item without its
  // spacing.
  const float need = (itemLength + layoutSpacing()) * static_cast<float>(items.size());
  if (length > byDefault && length > need) {
    setContentLength(need);
    if (vertical)
      contentRect->anchoredPosition.y -= itemLength;
    else
      contentRect->anchoredPosition.x -= itemLength;
  }
}

void UIListView::ClearItems() {
  for (const Ref<Node>& r : items) {
    if (Node* n = r.get()) {
      scrollchangelistenergroup.erase(hashOf(n));
      objectPool->RecycleObject(r);
    }
  }
  InitContent();
  items.clear();
  contentHeight = 0;
}

void UIListView::DestroyAllItems() {
  // Unlike ClearItems, this destroys the listed nodes and gives the pool nothing; nodes already
  // waiting there aren't touched.
  for (const Ref<Node>& r : items) {
    if (Node* n = r.get()) {
      scrollchangelistenergroup.erase(hashOf(n));
      n->destroy();
    }
  }
  InitContent();
  items.clear();
  contentHeight = 0;
}

// ---- reading ----------------------------------------------------------------------------------

std::vector<Node*> UIListView::Tolist() const {
  std::vector<Node*> out;
  out.reserve(items.size());
  // Dead nodes are left out, so a position in the result can differ from the index GetItem takes.
  for (const Ref<Node>& r : items)
    if (Node* n = r.get()) out.push_back(n);
  return out;
}

int UIListView::indexOfItem(const Node* item) const {
  // A null item would match the first slot whose node has died, which is why RemoveItem turns null
  // away beforehand.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == item) return static_cast<int>(i);
  return -1;
}

Node* UIListView::GetItem(int index) const {
  // Null means either an index outside the list or a slot whose node has died.
  return index >= 0 && index < GetLength() ? items[static_cast<size_t>(index)].get() : nullptr;
}

}  // namespace rb
