/*
 * Moves a scroll area between the stops in points and reports pages on the way. start hooks the
 * area's drags and wheel and fills the stops; a released drag, a wheel notch, a key or Move then
 * leads to glideTo, and update carries the glide until endGlide settles it, while Jump goes
 * straight there. Two numberings meet here: Move, targetPage, the wheel and the keys count pages,
 * while points, currentIndex, glideStop_ and the callbacks count stops, with stopOf between them.
 * The area is held while a glide runs, so whatever ends a glide must release it.
 */
#include "ui/UIViewPager.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "ui/LayoutGroup.h"
#include "ui/ScrollArea.h"
#include "ui/UIToggleRoot.h"
#include "ui/XUIUtils.h"
#include "ui/kit/Widgets.h"

namespace rb {

namespace {
// A glide this close to its stop has arrived.
constexpr float kArrived = 0.003f;
}  // namespace

UIViewPager::UIViewPager() { wantUpdate(); }

UIViewPager* UIViewPager::Create(Node* parent, const UIViewPagerDesc& d) {
  const bool horizontal = d.direction == MoveDirection::Horizontal;
  RectTransform *content = nullptr, *handle = nullptr;
  Node* n = ScrollArea::BuildFrame(parent,
                                   {.name = d.name,
                                    .anchor = d.anchor,
                                    .pos = d.pos,
                                    .size = d.size,
                                    .horizontal = horizontal,
                                    .vertical = !horizontal,
                                    .scrollbar = false},
                                   content, handle);
  auto* area = n->addComponent<ScrollArea>();
  area->content = content;
  area->horizontal = horizontal;
  area->vertical = !horizontal;
  HorizontalOrVerticalLayoutGroup* layout = nullptr;
  if (horizontal)
    layout = content->node()->addComponent<HorizontalLayoutGroup>();
  else
    layout = content->node()->addComponent<VerticalLayoutGroup>();
  layout->spacing = d.spacing;
  layout->expandChildren = true;
  // The focus ring's frame: the middle cell of the view, kept inside the clip.
  Node* frame = n->createChild("FocusFrame");
  auto* fr = frame->addComponent<RectTransform>();
  const float inset = kit::FocusRing::kMargin + kit::FocusRing::kWidth;
  // The share of the view one cell takes, centred: with three cells to a view the frame's anchors
  // run from about 0.333 to 0.667 along the axis.
  const float share = 1.f / static_cast<float>(std::max(1, d.singlePageCount));
  if (horizontal) {
    fr->anchorMin = {0.5f - share / 2, 0};
    fr->anchorMax = {0.5f + share / 2, 1};
  } else {
    fr->anchorMin = {0, 0.5f - share / 2};
    fr->anchorMax = {1, 0.5f + share / 2};
  }
  // Shrinks the frame by the ring's margin and width on both sides, hence twice the inset, so the
  // ring drawn around it is not cut off by the clip.
  fr->sizeDelta = {-2 * inset, -2 * inset};
  auto* p = n->addComponent<UIViewPager>();
  p->direction = d.direction;
  p->layoutMode = d.layoutMode;
  p->scrollView = area;
  p->contentRect = content;
  p->singlePageCount = std::max(1, d.singlePageCount);
  p->focusFrame_ = frame;
  return p;
}

// ---- stops and pages ------------------------------------------------------------------------

void UIViewPager::hook() {
  // Both start and InitViews come through here, so the flag keeps the listeners from being added
  // twice. It is set only once an area is found, which lets a later call try again.
  if (hooked_) return;
  if (!scrollView) scrollView = node()->getComponent<ScrollArea>();
  if (!scrollView) return;
  if (!contentRect) contentRect = scrollView->content;
  hooked_ = true;
  hookedTo_ = scrollView;
  // The pager glides to its stops itself; the area only follows the finger.
  scrollView->inertia = false;
  areaListeners_ += scrollView->onDragBegan.add([this](const PointerEvent& e) { OnBeginDrag(e); });
  areaListeners_ += scrollView->onDragged.add([this](const PointerEvent& e) { OnDrag(e); });
  areaListeners_ += scrollView->onDragEnded.add([this](const PointerEvent& e) { OnEndDrag(e); });
  // This handler holds a bare this and is not part of areaListeners_, so onDestroy has to clear it
  // separately.
  scrollView->wheelHandler = [this](Vec2 n) { return onWheel(n); };
}

void UIViewPager::start() {
  hook();
  if (layoutMode == LayoutMode::Switch)
    points = {0.f, 1.f};
  else if (autoSplit)
    InitViews();
  // A toggle's index is taken as a page in Move's numbering.
  if (uiToggleRoot) uiToggleRoot->SetToggleSelect([this](int i) { Move(i); });
}

void UIViewPager::onDestroy() {
  areaListeners_.clear();
  // The weak link is empty if the area died first, in which case there is no handler left to
  // clear.
  if (ScrollArea* area = hookedTo_.get()) area->wheelHandler = nullptr;
}

void UIViewPager::InitViews() {
  hook();
  if (!contentRect) return;
  // Pages destroyed this frame are gone for the player already, though their nodes last
  // to the frame's end.
  int children = 0;
  for (const auto& c : contentRect->node()->children())
    if (!c->isDestroyed()) ++children;
  // In the carousel modes the two spacers are not pages: seven children give five.
  const int pages = layoutMode == LayoutMode::FullPage ? children : children - 2;
  points = XUIUtils::SplitNumToRange(pages);
  if (autoContent && scrollView) {
    const bool horizontal = direction == MoveDirection::Horizontal;
    const Vec2 view = scrollView->viewSize();
    // With a view 900 wide, three cells to a view and no spacing, a cell is 300 and seven children
    // make the content 2100 long. The 1200 left to scroll is then four steps of 300, which matches
    // the five evenly spaced stops of a Grid pager.
    const float cell = (horizontal ? view.x : view.y) / static_cast<float>(std::max(1, singlePageCount));
    if (horizontal)
      contentRect->sizeDelta.x = cell * static_cast<float>(children);
    else
      contentRect->sizeDelta.y = cell * static_cast<float>(children);
    // Goes to page 0, which is the left end horizontally and the top, position 1, vertically.
    setAxisPosition(horizontal ? 0.f : 1.f);
  }
  // A glide still running was aimed at the old stops, so it is dropped without a report and the
  // area is released.
  gliding_ = false;
  isScrollEnd = true;
  if (scrollView) scrollView->setHeld(false);
  currentIndex = points.empty() ? 0 : GetLimitPage(axisPosition());
}

int UIViewPager::GetLimitPage(float value) const {
  // As LimitDistence: the first stop wins a tie, and none nearer than 1.0 gives the first.
  int best = 0;
  float bestDistance = 1.0f;
  for (size_t i = 0; i < points.size(); ++i) {
    const float d = std::fabs(value - points[i]);
    // The strict comparison makes the earlier stop win: with stops 0, 0.5 and 1, the value 0.25 is
    // equally far from the first two and gives 0.
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

std::array<int, 2> UIViewPager::GetAdjoinPage(float value) const {
  const int i = GetLimitPage(value);
  return {i, i};
}

int UIViewPager::stopOf(int page) const {
  // With four vertical pages, page 0 is stop 3 and page 3 is stop 0. The mapping is its own
  // inverse, so targetPage uses it to turn a stop back into a page.
  return direction == MoveDirection::Horizontal ? page : pageCount() - 1 - page;
}

int UIViewPager::targetPage() const { return stopOf(gliding_ ? glideStop_ : currentIndex); }

float UIViewPager::axisPosition() const {
  if (!scrollView) return 0;
  return direction == MoveDirection::Horizontal ? scrollView->horizontalNormalizedPosition()
                                                : scrollView->verticalNormalizedPosition();
}

void UIViewPager::setAxisPosition(float p) {
  if (!scrollView) return;
  if (direction == MoveDirection::Horizontal)
    scrollView->setHorizontalNormalizedPosition(p);
  else
    scrollView->setVerticalNormalizedPosition(p);
}

UIViewPager::Position UIViewPager::position() const {
  if (!scrollView) return {};
  const Vec2 p = scrollView->normalizedPosition();
  return {p.x, p.y};
}

// ---- moving ---------------------------------------------------------------------------------

void UIViewPager::Move(int index) {
  if (index < 0 || index >= pageCount()) return;
  glideTo(stopOf(index));
}

void UIViewPager::Jump(int index) {
  if (index < 0 || index >= pageCount()) return;
  // The glide is cancelled before the position is set, or the next update would pull the view back
  // onto its path.
  gliding_ = false;
  isScrollEnd = true;
  if (scrollView) scrollView->setHeld(false);
  setAxisPosition(points[static_cast<size_t>(stopOf(index))]);
  OnPageMoveEnd(stopOf(index));
}

void UIViewPager::MoveTop() {
  if (scrollView) scrollView->setNormalizedPosition({1, 1});
}

void UIViewPager::glideTo(int stop) {
  if (!scrollView || points.empty()) return;
  stop = std::clamp(stop, 0, pageCount() - 1);
  glideStop_ = stop;
  glideTarget_ = points[static_cast<size_t>(stop)];
  // Starts from where the view stands now, so a new target given in the middle of a glide bends it
  // without a jump.
  glideFrom_ = axisPosition();
  // Unscaled time keeps the pager moving at its own pace when the game's time is slowed or paused.
  glideStart_ = Time::unscaledTime();
  gliding_ = true;
  isScrollEnd = false;
  scrollView->setHeld(true);
  // Already there (or no speed to get there with): the glide ends at once, so the pager
  // does not wait for ever on a move that has nothing to do.
  if (std::fabs(glideFrom_ - glideTarget_) < kArrived || moveSpeed <= 0) {
    setAxisPosition(glideTarget_);
    endGlide(GetLimitPage(glideTarget_));
  }
}

void UIViewPager::endGlide(int page) {
  // The state is cleared before the report, so a listener may call Move from onPageMoveEnd and its
  // new glide is not wiped out here.
  gliding_ = false;
  isScrollEnd = true;
  if (scrollView) scrollView->setHeld(false);
  OnPageMoveEnd(page);
}

void UIViewPager::update() {
  if (!gliding_) return;
  // The elapsed fraction of the glide: at moveSpeed 0.8, half a second gives 0.4. OutCubic turns
  // that into 0.784, so a glide from 0 to 0.5 stands at 0.392.
  const float f = std::clamp(static_cast<float>(Time::unscaledTime() - glideStart_) * moveSpeed, 0.f, 1.f);
  const float p = glideFrom_ + (glideTarget_ - glideFrom_) * evaluateEase(settleEase, f);
  setAxisPosition(p);
  const int page = GetLimitPage(p);
  OnPageMove(page, position());
  // An easing that slows towards its end gets this close before the full time is up; the last step
  // then puts the view exactly on the stop.
  if (std::fabs(p - glideTarget_) < kArrived) {
    setAxisPosition(glideTarget_);
    endGlide(page);
  }
}

void UIViewPager::SetViewPagerEvent(std::function<void(int, Position)> move, std::function<void(int)> moveEnd) {
  onPageMove = std::move(move);
  onPageMoveEnd = std::move(moveEnd);
}

void UIViewPager::OnPageMove(int page, Position p) {
  if (onPageMove) onPageMove(page, p);
}

void UIViewPager::OnPageMoveEnd(int page) {
  // Set before the toggles and the listener hear of it, so they already find the new stop in
  // currentIndex.
  currentIndex = page;
  // SetToggleIndex does not call onToggleSelect. SelectToggle would, and the callback set in start
  // would answer with another Move.
  if (uiToggleRoot) uiToggleRoot->SetToggleIndex(page);
  if (onPageMoveEnd) onPageMoveEnd(page);
}

// ---- the pointer, the wheel and the keys ----------------------------------------------------

void UIViewPager::OnBeginDrag(const PointerEvent&) {
  // The finger catches a glide where it stands.
  if (gliding_) {
    // Nothing is reported, since the pager has not come to rest; currentIndex stays at the last
    // stop it rested on, and OnEndDrag measures from there.
    gliding_ = false;
    isScrollEnd = true;
    if (scrollView) scrollView->setHeld(false);
  }
}

void UIViewPager::OnDrag(const PointerEvent&) {
  if (points.empty()) return;
  OnPageMove(GetLimitPage(axisPosition()), position());
}

void UIViewPager::OnEndDrag(const PointerEvent&) {
  if (gliding_ || points.empty() || !scrollView) return;
  const bool horizontal = direction == MoveDirection::Horizontal;
  // points can be replaced from outside, so the index is brought back into range before it is
  // used.
  currentIndex = std::clamp(currentIndex, 0, pageCount() - 1);
  const float c = points[static_cast<size_t>(currentIndex)];
  const float p = axisPosition();
  const bool forward = horizontal ? p >= c : p > c;
  // Damping scales the position before the nearest stop is sought. Resting at 0.5 among stops 0,
  // 0.5 and 1 with damping 0.1, a release at 0.8 counts as 0.72 and falls back to 0.5, where no
  // damping would give 1.
  const float factor = forward ? 1 - damping : 1 + damping;
  int stop = GetLimitPage(XUIUtils::LimitDistence(p * factor, points));
  // A flick turns a page however short it was: towards higher stops when the view moved to
  // the right (horizontally) or up towards the top (vertically).
  const Vec2 v = scrollView->releaseVelocity();
  const float speed = horizontal ? v.x : -v.y;
  // Counts from the stop the drag started at, not from where the view was let go, so a fast drag
  // turns one page even when it was a long one. The clamp keeps a flick at either end on the last
  // stop there.
  if (flickSpeed > 0 && std::fabs(speed) >= flickSpeed)
    stop = std::clamp(currentIndex + (speed > 0 ? 1 : -1), 0, pageCount() - 1);
  glideTo(stop);
}

bool UIViewPager::onWheel(Vec2 notches) {
  if (points.empty()) return true;
  // One page a notch; a touchpad's fractions add up to a notch first.
  const float turn = direction == MoveDirection::Horizontal ? notches.x - notches.y : -notches.y;
  // Turning the other way discards the unfinished part of a notch, so the new direction does not
  // have to work it off first.
  if (wheelTurn_ * turn < 0) wheelTurn_ = 0;
  wheelTurn_ += turn;
  // Three moves of 0.4 add up to 1.2: one page turns and 0.2 stays for the next move.
  const int steps = static_cast<int>(wheelTurn_);  // whole notches, towards zero
  if (steps == 0) return true;
  wheelTurn_ -= static_cast<float>(steps);
  // Steps from the page being glided to, so quick notches add up: one more notch during a glide
  // from page 1 to 2 leads to 3.
  const int page = std::clamp(targetPage() + steps, 0, pageCount() - 1);
  if (page != targetPage()) Move(page);
  return true;
}

bool UIViewPager::FocusKey(Key key) {
  if (points.empty()) return false;
  const bool horizontal = direction == MoveDirection::Horizontal;
  const int page = targetPage(), last = pageCount() - 1;
  int to = page;
  if (key == (horizontal ? Key::Left : Key::Up))
    to = page - 1;
  else if (key == (horizontal ? Key::Right : Key::Down))
    to = page + 1;
  else if (key == Key::Home)
    to = 0;
  else if (key == Key::End)
    to = last;
  else
    return false;
  // Past an end the focus moves on to what lies beyond the pager.
  if (to < 0 || to > last) return false;
  // Home on the first page or End on the last is still taken as handled, but starts no glide.
  if (to != page) Move(to);
  return true;
}

void UIViewPager::FocusPress() {
  if (!points.empty()) onPageActivated.invoke(targetPage());
}

Node* UIViewPager::FocusRingTarget() const { return focusFrame_; }

}  // namespace rb
