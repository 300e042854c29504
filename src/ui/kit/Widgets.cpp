/*
 * Run-time behaviour of the kit's small widgets. ButtonLook polls its button once a frame, while
 * Badge and Tips show and hide themselves through their node's active state. FocusRing and
 * CountUpNumber animate by tweens, killing the old one before starting another so that two do not
 * write the same value.
 */
#include "ui/kit/Widgets.h"

#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "ui/UIAnimation.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Typography.h"

namespace rb::kit {

// ---------------------------------------------------------------- button look

void ButtonLook::lateUpdate() { refresh(); }

// last_ starts at -1, so the first call with a button applies the look; later calls write the
// alphas only when the state flips.
void ButtonLook::refresh() {
  if (!button) return;
  int state = button->isInteractable() ? 1 : 0;
  if (state == last_) return;
  last_ = state;
  float a = state ? 1.f : disabledAlpha;
  if (label) label->color.a = a;
  if (icon) icon->color.a = a;
}

// ---------------------------------------------------------------- badge

void Badge::SetCount(int count) {
  // count_ keeps the real number even when the label is capped: 100 shows as "99+", 99 as "99".
  count_ = count < 0 ? 0 : count;
  if (label) label->text = count_ > maxShown ? std::to_string(maxShown) + "+" : std::to_string(count_);
  node()->setActive(count_ > 0);
}

// ---------------------------------------------------------------- tips

void Tips::onEnable() {
  ++shown_;
  if (entry) {
    entry->Stop();
    entry->Play({}, 0);
  }
  // A timer left from an earlier showing would hide the tip too soon.
  hide_.cancel();
  if (hideAfter > 0 && Engine::exists())
    hide_ = Engine::current().scheduler().after(
        this, hideAfter, [this] { node()->setActive(false); }, TimeMode::Unscaled);
}

void Tips::onDisable() { hide_.cancel(); }

// The off and on pair runs onDisable() and then onEnable(), which also restarts the hide timer.
void Tips::Replay() {
  node()->setActive(false);
  node()->setActive(true);
}

// ---------------------------------------------------------------- focus ring

void FocusRing::fit(Node* target) {
  if (!target) return;
  if (node()->parent() != target) node()->setParent(target);
  node()->setAsLastSibling();
  if (RectTransform* r = node()->getOrAddComponent<RectTransform>()) {
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->pivot = {0.5f, 0.5f};
    r->anchoredPosition = {};
    // Stretched anchors make this the size beyond the target: 28 in all, 14 on each side.
    r->sizeDelta = {2 * kMargin, 2 * kMargin};
  }
  if (!image) return;
  const Image* own = target->getComponent<Image>();
  // Adding the margin keeps the curves parallel: a corner of 28 gets a ring of 42.
  image->cornerRadius = (own && own->cornerRadius > 0 ? own->cornerRadius : radius::Large) + kMargin;
}

void FocusRing::onEnable() {
  pulse_.kill();
  if (!image) return;
  image->outlineColor = Palette::focus;
  Image* img = image;
  pulse_ = tween::value(1.f, 0.55f, [img](float a) { img->outlineColor.a = a; },
                        {.duration = 0.7f,
                         .ease = Ease::InOutSine,
                         .timeMode = TimeMode::Unscaled,
                         .loops = -1,
                         .loopType = LoopType::Yoyo,
                         .idle = true,
                         .link = this});
}

void FocusRing::onDisable() { pulse_.kill(); }
void FocusRing::onDestroy() { pulse_.kill(); }

// ---------------------------------------------------------------- count-up

std::string numberText(long long v) { return std::to_string(v); }

void CountUpNumber::show(long long v) {
  shown_ = v;
  if (text) text->text = prefix + numberText(v) + suffix;
}

void CountUpNumber::SetValue(long long v) {
  tween_.kill();
  target_ = v;
  show(v);
}

void CountUpNumber::CountTo(long long target, float seconds, std::function<void()> onDone) {
  tween_.kill();
  // Starts from the number on screen, so a new target in mid-count does not make it jump.
  const long long from = shown_;
  target_ = target;
  const float d = seconds >= 0 ? seconds : duration;
  // Here onDone runs before CountTo() returns.
  if (d <= 0 || from == target) {
    show(target);
    if (onDone) onDone();
    return;
  }
  tween_ = tween::value(0.f, 1.f,
                        [this, from, target](float t) {
                          // From 100 to 300, t = 0.25 shows 150; counting down works alike, with a
                          // negative difference.
                          show(from + static_cast<long long>(std::llround(static_cast<double>(target - from) * t)));
                        },
                        {.duration = d,
                         .ease = Ease::OutCubic,
                         .timeMode = TimeMode::Unscaled,
                         .link = this,
                         .onComplete = [this, target, onDone] {
                           // Lands on the exact target before onDone runs.
                           show(target);
                           if (onDone) onDone();
                         }});
}

void CountUpNumber::onDestroy() { tween_.kill(); }

}  // namespace rb::kit
