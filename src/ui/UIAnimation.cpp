/*
 * Moves, scales or fades one rectangle by turning a play request into a step callback and an end
 * callback that a scheduled run then drives. Play picks the callbacks from the animation mode, the
 * direction and the play mode; run cancels the previous run, waits out any delay and feeds elapsed
 * unscaled seconds to the step. The callbacks and the run handle are shared, so an object has one
 * run at a time and a new one replaces it.
 */
#include "ui/UIAnimation.h"

#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "ui/XTimer.h"

namespace rb {

void UIAnimation::awake() {
  if (animationMode == AnimatonModeEnum::Move && targetRect) setPos(finalPos);
}

float UIAnimation::progress(float elapsed) const {
  // A time of zero or less counts as finished, which also avoids the division. The curve gets the
  // raw ratio and the callers clamp the result, so an overshooting curve is cut off at the end
  // pose. With time 0.3, elapsed 0.15 gives 0.5: a Move from x 0 to 100 without a curve stands at
  // 50.
  float t = time > 0 ? elapsed / time : 1.f;
  return isCurve && !curve.empty() ? curve.evaluate(t) : t;
}

CanvasGroup* UIAnimation::fader() { return targetRect->node()->getOrAddComponent<CanvasGroup>(); }
void UIAnimation::setPos(Vec2 p) { targetRect->anchoredPosition = p; }
void UIAnimation::setScale(Vec2 s) { targetRect->node()->setLocalScale(Vec3{s.x, s.y, 0}); }
void UIAnimation::setAlpha(float a) { fader()->alpha = a; }

void UIAnimation::Play(std::function<void()> action, int mode, bool isEditor) {
  // Without a target the action doesn't run either, so callers can't rely on it to continue.
  if (!targetRect) return;
  auto done = [action] {
    if (action) action();
  };
  const bool forward = mode == 0;
  const bool onceLike = playMode == PlayMode::Once || playMode == PlayMode::StartPlay;
  switch (animationMode) {
    case AnimatonModeEnum::Nothing: done(); return;
    case AnimatonModeEnum::Rotation: return;
    case AnimatonModeEnum::Move:
      if (forward) {
        if (playMode == PlayMode::EndPlay) {
          run_.cancel();
          setPos(finalPos);
          done();
          return;
        }
        setPos(originPos);
        onPlayEvent = [this](float t, float) { setPos(Vec2::lerp(originPos, finalPos, clamp01(progress(t)))); };
        onPlayEnd = [this, done] {
          setPos(finalPos);
          done();
        };
      } else {
        if (onceLike) {
          done();
          return;
        }
        setPos(finalPos);
        onPlayEvent = [this](float t, float) { setPos(Vec2::lerp(finalPos, originPos, clamp01(progress(t)))); };
        onPlayEnd = [this, done] {
          setPos(originPos);
          done();
        };
      }
      break;
    case AnimatonModeEnum::Scale:
      if (forward) {
        if (playMode == PlayMode::EndPlay) {
          done();
          return;
        }
        setScale(originSize);
        onPlayEvent = [this](float t, float) { setScale(Vec2::lerp(originSize, finalSize, clamp01(progress(t)))); };
        onPlayEnd = [this, done] {
          setScale(finalSize);
          done();
        };
      } else {
        if (onceLike) {
          done();
          return;
        }
        onPlayEvent = [this](float t, float) { setScale(Vec2::lerp(finalSize, originSize, clamp01(progress(t)))); };
        onPlayEnd = [this, done] {
          setScale(originSize);
          done();
        };
      }
      break;
    case AnimatonModeEnum::Alpha:
      if (forward) {
        if (playMode == PlayMode::EndPlay) return;
        onPlayEvent = [this](float t, float) { setAlpha(lerp(targetAplha, 1.f, clamp01(progress(t)))); };
        onPlayEnd = [this, done] {
          setAlpha(1.f);
          done();
        };
      } else {
        if (onceLike) {
          run_.cancel();
          setAlpha(0.f);
          done();
          return;
        }
        onPlayEvent = [this](float t, float) { setAlpha(lerp(1.f, targetAplha, clamp01(progress(t)))); };
        onPlayEnd = [this, done] {
          setAlpha(targetAplha);
          done();
        };
      }
      run(mode);
      return;
  }
  if (!isEditor) run(mode);
}

void UIAnimation::run(int mode) {
  run_.cancel();
  const float delta = static_cast<float>(Time::unscaledTime());
  // The delay sends no steps, so the pose shown while waiting has to be set here.
  if (delayTime > 0) Resume(mode);
  // The target may live elsewhere in the tree; a run whose target died stops quietly.
  Ref<RectTransform> target = targetRect;
  auto tick = [this, delta, target](float elapsed) {
    // The callbacks write through targetRect, so a run begun for another rectangle is cancelled
    // before it can move the new one.
    if (!target || target.get() != targetRect) return run_.cancel();
    if (onPlayEvent) onPlayEvent(elapsed, delta);
  };
  auto end = [this, target] {
    // The same test guards the end; a run that fails it drops the caller's action.
    if (!target || target.get() != targetRect) return;
    if (onPlayEnd) onPlayEnd();
  };
  Scheduler& s = Engine::current().scheduler();
  if (delayTime > 0) {
    // The values go in as arguments because a coroutine keeps its parameters in its own frame,
    // while captures would die with the lambda object. self->time is read after the wait, so a
    // change made during the delay counts.
    run_ = s.start(
        this, [](UIAnimation* self, float wait, std::function<void(float)> tk, std::function<void()> en) -> Routine {
          co_await wait::seconds(wait, TimeMode::Unscaled);
          co_await XTimer::InTimingPa(self->time, std::move(tk), std::move(en), TimeMode::Unscaled);
        }(this, delayTime, tick, end));
  } else {
    run_ = s.start(this, XTimer::InTimingPa(time, tick, end, TimeMode::Unscaled));
  }
}

void UIAnimation::Resume(int mode) {
  if (!targetRect) return;
  switch (animationMode) {
    case AnimatonModeEnum::Alpha: setAlpha(targetAplha); break;
    case AnimatonModeEnum::Move: setPos(mode == 1 ? finalPos : originPos); break;
    case AnimatonModeEnum::Scale: setScale(mode == 1 ? finalSize : originSize); break;
    default: break;
  }
}

void UIAnimation::Stop() {
  // Cancelling first keeps a later step from overwriting the pose set below. That pose is the end
  // of a forward run, whichever direction was playing, and Stop doesn't call onPlayEnd.
  run_.cancel();
  if (!targetRect) return;
  switch (animationMode) {
    case AnimatonModeEnum::Alpha: setAlpha(1.f); break;
    case AnimatonModeEnum::Scale: setScale(finalSize); break;
    case AnimatonModeEnum::Move: setPos(finalPos); break;
    default: break;
  }
}

}  // namespace rb
