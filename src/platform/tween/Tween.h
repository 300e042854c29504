// Tweens: value, position, local path (straight segments or Catmull-Rom), rotation, scale,
// colour, alpha and fill tweens with easing or a keyframed curve, a delay, loops, start /
// update / completion actions, pause, resume, kill and complete, on scaled or unscaled time,
// and sequences of them. Built from small option structs:
//
//   tween::localMove(node, {0, 0, 5}, {.duration = 0.3f, .ease = Ease::OutQuint,
//                                      .onComplete = [this] { Landed(); }});
//
// A tween captures its start value when it starts (after its delay), not when it is made.
// It is linked to its target (or to `link`): once that object dies the tween is dropped and
// none of its actions run. A tween made during a frame advances in that frame's tween pass.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Routine.h"
#include "platform/tween/Ease.h"

namespace rb {

class Node;
class RectTransform;
class Graphic;
class Image;
class CanvasGroup;

enum class LoopType { Restart, Yoyo };
enum class PathType { Linear, CatmullRom };

struct TweenOptions {
  float duration = 0.3f;
  float delay = 0;
  Ease ease = Ease::OutQuad;
  std::shared_ptr<const AnimationCurve> curve;  // when set, replaces `ease`
  TimeMode timeMode = TimeMode::Scaled;
  int loops = 1;  // -1 repeats forever
  LoopType loopType = LoopType::Restart;
  // An endless decoration (loops -1) that only idles, as a hint breathing on a menu: once
  // started it moves only on frames of the idle beat (Time::idleStep); its clock runs on.
  bool idle = false;
  const Object* link = nullptr;  // defaults to the tween's target
  std::function<void()> onStart;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;
  std::function<void()> onKill;
};

struct TweenState;

class Tween {
 public:
  Tween() = default;
  bool isActive() const;   // not killed and not complete
  bool isPlaying() const;  // active and not paused
  bool isComplete() const;
  explicit operator bool() const { return isActive(); }

  void pause();
  void play();  // resumes a paused tween
  // Stops it where it stands; with complete = true it first jumps to the end and completes.
  void kill(bool complete = false);
  // Jumps to the end, runs the completion action and ends.
  void complete();
  // Seconds run so far, delay included.
  float elapsed() const;
  float duration() const;

 private:
  friend struct TweenRunnerAccess;
  friend class Sequence;
  explicit Tween(std::shared_ptr<TweenState> s) : s_(std::move(s)) {}
  std::shared_ptr<TweenState> s_;
};

// Tweens and callbacks placed on a timeline that plays as one tween.
class Sequence {
 public:
  explicit Sequence(const Object* link = nullptr, TimeMode mode = TimeMode::Scaled);
  // After everything added so far.
  Sequence& append(Tween t);
  // At the start of the last appended item.
  Sequence& join(Tween t);
  Sequence& insert(float at, Tween t);
  Sequence& appendInterval(float seconds);
  Sequence& appendCallback(std::function<void()> fn);
  Sequence& insertCallback(float at, std::function<void()> fn);
  Sequence& onComplete(std::function<void()> fn);
  Sequence& setDelay(float seconds);
  Sequence& setLoops(int loops);
  // Starts it (sequences wait for play() so they can be filled first).
  Tween play();
  Tween handle() const { return Tween{s_}; }
  float duration() const;

 private:
  std::shared_ptr<TweenState> s_;
  float lastStart_ = 0;
};

namespace tween {

Tween value(float from, float to, std::function<void(float)> setter, TweenOptions o = {});
Tween floatTo(std::function<float()> getter, std::function<void(float)> setter, float to, TweenOptions o = {});
Tween vec2To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to, TweenOptions o = {});
Tween vec3To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to, TweenOptions o = {});
Tween colorTo(std::function<Color()> getter, std::function<void(Color)> setter, Color to, TweenOptions o = {});

Tween move(Node* n, Vec3 to, TweenOptions o = {});
Tween localMove(Node* n, Vec3 to, TweenOptions o = {});
Tween localMoveX(Node* n, float to, TweenOptions o = {});
Tween localMoveY(Node* n, float to, TweenOptions o = {});
Tween localMoveZ(Node* n, float to, TweenOptions o = {});
// Euler angles in degrees; turns the short way (quaternion slerp).
Tween localRotate(Node* n, Vec3 toEuler, TweenOptions o = {});
Tween localRotate(Node* n, Quat to, TweenOptions o = {});
Tween scale(Node* n, Vec3 to, TweenOptions o = {});
inline Tween scale(Node* n, float to, TweenOptions o = {}) { return scale(n, Vec3{to, to, to}, std::move(o)); }
// The node's local position runs from where it stands through `waypoints`; progress is
// measured along the path's length (so the ease shapes distance, not segment count).
// Catmull-Rom curves are measured with `resolution` samples per segment.
Tween localPath(Node* n, std::vector<Vec3> waypoints, PathType type = PathType::Linear, int resolution = 10,
                TweenOptions o = {});

Tween anchorPos(RectTransform* r, Vec2 to, TweenOptions o = {});
Tween sizeDelta(RectTransform* r, Vec2 to, TweenOptions o = {});
Tween color(Graphic* g, Color to, TweenOptions o = {});
Tween fade(Graphic* g, float alpha, TweenOptions o = {});
Tween fade(CanvasGroup* g, float alpha, TweenOptions o = {});
Tween fill(Image* img, float amount, TweenOptions o = {});

// Kills every tween whose target is `target` (optionally completing them first).
int kill(const Object* target, bool complete = false);
int activeCount();
// Evaluates a path the way localPath does (for tests and previews): t in [0, 1] of length.
Vec3 evaluatePath(const std::vector<Vec3>& points, PathType type, int resolution, float t);

}  // namespace tween
}  // namespace rb
