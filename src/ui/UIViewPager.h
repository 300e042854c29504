// Turns a scroll area into pages: evenly spaced stops of the normalized position, one per page;
// a drag let go glides to the nearest stop (a quick flick to the next one) with an eased
// settle, and the pager reports the page as it moves (onPageMove) and where it comes to rest
// (onPageMoveEnd), optionally mirrored on a toggle row. The wheel turns one page a notch, and
// with the keyboard focus the arrows along its axis do (Home and End: the ends).
//
// Modes: FullPage, a page a child of the content; Grid and Switch, a carousel whose first and
// last children are spacers (so the selected cell sits in the middle of the view when
// `singlePageCount` cells fill it), Switch with the two stops 0 and 1 only. A vertical pager's
// page 0 is its top for Move, while the pages it reports count the stops from the bottom.
//
// Build one with Create and put its pages (or cells) under contentRect's node, then InitViews
// (it runs by itself in the pager's first frame).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Signal.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/tween/Ease.h"
#include "ui/Focus.h"
#include "ui/kit/Kit.h"

namespace rb {

class ScrollArea;
class RectTransform;
class UIToggleRoot;
struct PointerEvent;

struct UIViewPagerDesc;

class UIViewPager : public Behaviour, public FocusKeys {
 public:
  enum class MoveDirection { Horizontal = 0, Vertical = 1 };
  enum class LayoutMode { FullPage = 0, Grid = 1, Switch = 2 };
  struct Position {
    float x = 0, y = 0;  // the horizontal and vertical normalized positions
  };

  UIViewPager();

  MoveDirection direction = MoveDirection::Horizontal;
  LayoutMode layoutMode = LayoutMode::FullPage;
  ScrollArea* scrollView = nullptr;  // on this node; it does not coast on its own
  RectTransform* contentRect = nullptr;
  // Makes a let-go drag keep the page it came from unless pulled further (0: the nearest).
  float damping = 0;
  float moveSpeed = 0.8f;   // the glide lasts at most 1 / moveSpeed seconds
  int singlePageCount = 1;  // pages (cells) a view shows
  bool autoSplit = true;
  bool autoContent = true;
  std::vector<float> points;  // the page stops, normalized 0 … 1
  int currentIndex = 0;       // the stop the pager last came to rest at
  bool isScrollEnd = true;    // no glide runs
  std::function<void(int page)> onPageMoveEnd;
  std::function<void(int page, Position position)> onPageMove;
  UIToggleRoot* uiToggleRoot = nullptr;
  // The shape of the glide (its fraction of the way over time).
  Ease settleEase = Ease::OutCubic;
  // A drag let go at least this fast (canvas pixels per second along the axis) turns one page
  // that way, however short it was; 0: never.
  float flickSpeed = 900;
  // Enter on the pager with the keyboard focus, with the page it shows (Move's numbering).
  Signal<int> onPageActivated;

  // A clipped scroll area with the pager, a content rectangle ("Content") whose pages are laid
  // out along the axis, and the focus ring's frame over the selected page ("FocusFrame").
  static UIViewPager* Create(Node* parent, const UIViewPagerDesc& d);

  // The stops from the content's children, the content's length, and the first page.
  void InitViews();
  // Glides to page `index` (a vertical pager counts from the top); ignored out of range.
  void Move(int index);
  // Puts page `index` in view at once and reports it as the page at rest.
  void Jump(int index);
  void MoveTop();
  void SetViewPagerEvent(std::function<void(int, Position)> move, std::function<void(int)> moveEnd);
  void OnPageMove(int page, Position position);
  void OnPageMoveEnd(int page);
  // The stop nearest to `value` (twice: the pages either side of it, which are the same here).
  std::array<int, 2> GetAdjoinPage(float value) const;
  int GetLimitPage(float value) const;
  int pageCount() const { return static_cast<int>(points.size()); }
  // The page shown or being glided to, in Move's numbering.
  int targetPage() const;

  void OnBeginDrag(const PointerEvent& e);
  void OnDrag(const PointerEvent& e);
  void OnEndDrag(const PointerEvent& e);

  // ---- focus
  bool FocusAvailable() const override { return !points.empty(); }
  bool FocusKey(Key key) override;
  void FocusPress() override;
  Node* FocusRingTarget() const override;

  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  float axisPosition() const;
  void setAxisPosition(float p);
  Position position() const;
  void glideTo(int stop);
  void endGlide(int page);
  // Move's numbering and the stops' are the same horizontally and mirrored vertically.
  int stopOf(int page) const;
  bool onWheel(Vec2 notches);
  void hook();

  bool gliding_ = false;
  float glideFrom_ = 0, glideTarget_ = 0;
  int glideStop_ = 0;
  double glideStart_ = 0;
  float wheelTurn_ = 0;
  bool hooked_ = false;
  Ref<ScrollArea> hookedTo_;
  ConnectionList areaListeners_;  // on hookedTo_
  Node* focusFrame_ = nullptr;
};

struct UIViewPagerDesc {
  std::string name = "ViewPager";
  kit::Anchor anchor = kit::Anchor::Center;
  Vec2 pos{};
  Vec2 size{900, 600};
  UIViewPager::MoveDirection direction = UIViewPager::MoveDirection::Horizontal;
  UIViewPager::LayoutMode layoutMode = UIViewPager::LayoutMode::FullPage;
  int singlePageCount = 1;
  float spacing = 0;  // between pages
};

}  // namespace rb
