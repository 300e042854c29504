// A list of item objects under a scroll area's content rectangle: items are made from the
// list's template or recycled through the pool named after the list's node (lists with the same
// name share it), ordered among their siblings by a chosen rule, laid out by the content's
// layout group, and the content grows as items are added so the scroll area can reach them.
// The list forwards the scroll area's position changes and drags to its listeners. For long
// lists built on demand use ScrollList, which keeps only the rows in view alive.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Instance.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/scene/Object.h"
#include "ui/XObjectPool.h"
#include "ui/kit/Kit.h"

namespace rb {

class ScrollArea;
class RectTransform;
class GridLayoutGroup;
struct PointerEvent;
struct UIListViewDesc;

// Hears a list's scroll position (horizontal and vertical, normalized) as it changes and as
// the list is dragged.
class IOnScrollChangeListener {
 public:
  virtual ~IOnScrollChangeListener() = default;
  virtual void OnScrollChange(float /*x*/, float /*y*/) {}
  virtual void OnScrollDragBegin(float /*x*/, float /*y*/) {}
  virtual void OnScrollDrag(float /*x*/, float /*y*/) {}
  virtual void OnScrollDragEnd(float /*x*/, float /*y*/) {}
};

class UIListView : public Behaviour, public InstanceSlot<UIListView> {
 public:
  enum class ArrayDirectionEnum { Vertical = 0, Horizontal = 1 };
  enum class ChildOrderEnum { BottomToUp = 0, UpToBottom = 1, Custom = 2 };
  // What an item is made from: the builder of one item under `parent` and the item's size.
  struct ItemTemplate {
    Vec2 size{};
    std::function<Node*(Node& parent)> build;
  };

  UIListView();
  ~UIListView() override;

  ItemTemplate listItem;
  int ArrayCount = 1;  // items per row (a grid's columns)
  ArrayDirectionEnum direction = ArrayDirectionEnum::Vertical;
  ChildOrderEnum childOrder = ChildOrderEnum::BottomToUp;
  bool isAutoAlign = true;
  bool isDrag = false;  // set once a drag has ended
  // The list view made last (Instance): the newest takes the slot.
  ScrollArea* scrollRect = nullptr;
  RectTransform* contentRect = nullptr;
  float currentPosition = 0;  // the vertical normalized position UpdateScrollValue saw
  std::vector<Ref<Node>> items;
  Vec2 defaultSize{}, defaultPos{};
  float contentHeight = 0;  // the running height of manual alignment
  XObjectPool<Ref<Node>>* objectPool = nullptr;
  IOnScrollChangeListener* onScrollChangeListener = nullptr;
  // Listener components of items, by the item's hash (filled by AddItem<T>).
  std::map<size_t, IOnScrollChangeListener*> scrollchangelistenergroup;

  // A scroll area with the list on it and a content rectangle with the layout group the
  // description asks for (a column, a row, or a grid of `arrayCount` columns).
  static UIListView* Create(Node* parent, const UIListViewDesc& d);

  // Remembers the content's size and place as its defaults.
  void Init();
  void SetAutoAlign(bool on) { isAutoAlign = on; }

  // ---- scrolling (normalized positions of the list's axis: vertical 1 is the top)
  void MoveEnd();
  void MoveTop();
  void MoveTo(int index);
  void MoveTo(float offset);
  void ItemMoveTo(int index);
  void ItemMoveTo(int index, float time);
  // The content back to its default size and place, the position to 0.
  void InitContent();
  void UpdateScrollValue();

  // ---- items
  // A new item (pooled or made), placed by the list's order; null when refused (an object
  // that is no UI rectangle) or when the list has no template.
  Node* AddItem(int sort, bool isAlign, int index = -1);
  // The same, returning the item's component T; an IOnScrollChangeListener T joins the
  // list's listeners.
  template <typename T>
  T* AddItem(int sort, bool isAlign);
  void AddItem(Node* item);
  Node* Insert(Node* item);
  Node* Insert(int index);
  void Insert(Node* item, int index);
  void AlignVertical(float height, int sort);
  void AlignVertical(int sort);
  void AlignHorizontal(float width, int sort);
  void RemoveItemAt(int index);
  void RemoveItem(Node* item);
  void ClearItems();
  void DestroyAllItems();
  std::vector<Node*> Tolist() const;
  int GetLength() const { return static_cast<int>(items.size()); }
  int indexOfItem(const Node* item) const;
  Node* GetItem(int index) const;
  void SetOnScrollChangeListener(IOnScrollChangeListener* l) { onScrollChangeListener = l; }

  void OnBeginDrag(const PointerEvent& e);
  void OnDrag(const PointerEvent& e);
  void OnEndDrag(const PointerEvent& e);

  void awake() override;
  void onDestroy() override;

 private:
  // Steps 1 and 2 of adding: a pooled or new object (shown to `found` before the test), or
  // null when it is refused.
  Node* takeItem(const std::function<void(Node*)>& found);
  // Steps 3 to 5.
  void addTaken(Node* obj, int sort, bool isAlign, int index, bool generic);
  void parentToContent(Node* item);
  void HorizontalArray(int sort);
  void VerticalArray(int sort, Node* item);
  GridLayoutGroup* grid() const;
  float layoutSpacing() const;
  float axisPosition() const;
  void setAxisPosition(float p);
  void setContentLength(float length);
  void rebuildLayoutNextFrame();
  void forward(void (IOnScrollChangeListener::*fn)(float, float));
  void hook();
  static size_t hashOf(const Node* n) { return std::hash<const Node*>{}(n); }

  bool hooked_ = false;
  Ref<ScrollArea> hookedTo_;
  ConnectionList areaListeners_;  // on hookedTo_
};

struct UIListViewDesc {
  std::string name = "ListView";
  kit::Anchor anchor = kit::Anchor::Fill;
  Vec2 pos{};
  Vec2 size{};
  UIListView::ArrayDirectionEnum direction = UIListView::ArrayDirectionEnum::Vertical;
  UIListView::ChildOrderEnum childOrder = UIListView::ChildOrderEnum::BottomToUp;
  float spacing = 0;
  int arrayCount = 1;  // above 1: a grid of that many columns of `cellSize`
  Vec2 cellSize{100, 100};
  UIListView::ItemTemplate item;
};

template <typename T>
T* UIListView::AddItem(int sort, bool isAlign) {
  T* component = nullptr;
  Node* obj = takeItem([this, &component](Node* n) {
    component = n->getComponent<T>();
    IOnScrollChangeListener* l = nullptr;
    if constexpr (std::is_base_of_v<IOnScrollChangeListener, T>)
      l = component;
    else if constexpr (std::is_polymorphic_v<T>)
      l = dynamic_cast<IOnScrollChangeListener*>(component);
    if (l) scrollchangelistenergroup[hashOf(n)] = l;
  });
  if (!obj) return nullptr;
  addTaken(obj, sort, isAlign, -1, true);
  return component;
}

}  // namespace rb
