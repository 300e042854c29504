// A tween-free panel animation: moves, scales or fades a rectangle between two poses over
// `time` seconds of unscaled time, so it also plays while the level is paused.
//
// Mode 0 plays forward (origin to final), mode 1 backward (final to origin). The play modes
// carry the game's own quirks on purpose, and screens rely on them:
//   - a `Once` or `StartPlay` Move/Scale played backward only runs its action;
//   - `EndPlay` forward jumps to the final pose (Move) or just runs the action (Scale);
//   - an `Alpha` animation played forward with `EndPlay` does nothing at all, not even its
//     action; played backward with `Once`/`StartPlay` it drops to alpha 0 at once;
//   - Scale writes z = 0 into the local scale;
//   - `Rotation` does nothing.
#pragma once

#include <functional>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scheduler.h"
#include "platform/tween/Ease.h"

namespace rb {

class RectTransform;
class CanvasGroup;

class UIAnimation : public Behaviour {
 public:
  enum class AnimatonModeEnum { Nothing = 0, Move = 1, Scale = 2, Alpha = 3, Rotation = 4 };
  enum class PlayMode { Once = 0, PingPong = 1, StartPlay = 2, EndPlay = 3 };

  AnimatonModeEnum animationMode = AnimatonModeEnum::Nothing;
  RectTransform* targetRect = nullptr;
  PlayMode playMode = PlayMode::Once;
  bool independence = false;  // kept for templates; the animation always runs on unscaled time
  bool isCurve = false;
  AnimationCurve curve;
  float time = 0.3f;  // seconds
  float delayTime = 0;
  float targetAplha = 0;
  Vec2 originPos{}, finalPos{};
  Vec2 originSize{1, 1}, finalSize{1, 1};

  // Per step: elapsed seconds and the unscaled time the run started at.
  std::function<void(float t, float delta)> onPlayEvent;
  std::function<void()> onPlayEnd;

  // Prepares the step and end callbacks for `mode` and starts the run unless `isEditor`
  // (Alpha always starts). `action` runs when the animation ends, or at once when there is
  // nothing to animate.
  void Play(std::function<void()> action = {}, int mode = 0, bool isEditor = false);
  // Cancels a running animation and leaves the target in its resting pose.
  void Stop();
  // Puts the target in the starting pose of `mode`.
  void Resume(int mode);
  bool isPlaying() const { return run_.active(); }

  void awake() override;

 private:
  float progress(float elapsed) const;
  void run(int mode);
  CanvasGroup* fader();
  void setPos(Vec2 p);
  void setScale(Vec2 s);
  void setAlpha(float a);

  TaskHandle run_;
};

}  // namespace rb
