/*
 * Runs time-based animations from start to finish. A builder packs two closures into a shared
 * TweenState, one that captures the start value and one that applies an eased factor, and launch
 * hands that state to the engine's runner. Once per tween pass the runner advances each running
 * clock, turns it into a factor through evaluateAt and calls the setter. Handles share the same
 * state, so a flag set through a handle is what the runner reads next. A sequence takes its
 * children away from the runner and places them on its own timeline, which moves only after
 * Sequence::play.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"

namespace rb {

struct TweenState {
  TweenOptions o;
  const Object* target = nullptr;
  std::weak_ptr<const char> linkAlive;
  bool hasLink = false;
  const Object* linkObj = nullptr;

  std::function<void()> begin;       // capture start values
  std::function<void(float)> apply;  // apply an eased factor (0 = start, 1 = end)

  bool begun = false, paused = false, killed = false, completed = false;
  bool waitingForPlay = false;  // sequences
  // Seconds on the tween's own clock, delay included; step subtracts the delay before evaluating.
  double elapsed = 0;

  // Sequence timeline.
  struct Item {
    // Seconds from the start of the sequence. An item holds either a tween or a callback, and
    // evaluateSequence tells them apart by whether the callback is set.
    double at = 0;
    std::shared_ptr<TweenState> tween;
    std::function<void()> callback;
    bool fired = false;
  };
  std::vector<Item> items;
  bool isSequence = false;

  // An endless tween gets a length no clock reaches, so taking the minimum against it in step
  // leaves the time unchanged.
  double total() const {
    if (o.loops < 0) return 1e300;
    return o.delay + static_cast<double>(o.duration) * std::max(1, o.loops);
  }
  // The lifetime token is tested first: once it has expired, linkObj may point at freed memory and
  // must not be dereferenced.
  bool linkGone() const {
    if (!hasLink) return false;
    return linkAlive.expired() || !linkObj->isAlive();
  }
  float ease(float t) const { return o.curve ? o.curve->evaluate(t) : evaluateEase(o.ease, t); }

  // The flag goes up before the actions run, so an onStart that calls complete() on its own tween
  // does not capture or start twice. The start value is captured before onStart, which may change
  // the very thing being tweened.
  void startIfNeeded() {
    if (begun) return;
    begun = true;
    if (begin) begin();
    if (o.onStart) o.onStart();
  }

  // Puts the tween at `t` seconds after its delay, within its loops.
  void evaluateAt(double t) {
    if (isSequence) {
      evaluateSequence(t);
      return;
    }
    double d = o.duration;
    float f;
    // No length to divide by: the tween lands on its end value at once, without asking the ease.
    if (d <= 0) {
      f = 1.f;
    } else {
      double loops = o.loops < 0 ? 1e300 : std::max(1, o.loops);
      double k = std::floor(t / d);
      double local = t - k * d;
      // At or past the last loop, stay at the end of that loop instead of the start of the next.
      // With d = 0.5, 2 loops and t = 1.0, k is 2 and local 0; they become k = 1 and local = 0.5,
      // so p = 1. Under Yoyo that loop is odd, so p turns to 0 and the tween ends where it began.
      if (k >= loops) {
        k = loops - 1;
        local = d;
      }
      float p = static_cast<float>(std::clamp(local / d, 0.0, 1.0));
      bool reversed = o.loopType == LoopType::Yoyo && static_cast<long long>(k) % 2 == 1;
      f = ease(reversed ? 1.f - p : p);
    }
    if (apply) apply(f);
  }

  // Items are visited in the order they were added, not by time. A child's clock is the sequence
  // time less its place and its own delay: at 1, delay 0.5 and t = 2 give local 0.5.
  void evaluateSequence(double t) {
    for (auto& it : items) {
      if (it.callback) {
        if (!it.fired && t >= it.at) {
          it.fired = true;
          it.callback();
        }
        continue;
      }
      auto& c = *it.tween;
      if (c.killed) continue;
      double local = t - it.at - c.o.delay;
      if (local < 0) continue;
      // Started only when its place is reached, so the start value reflects what earlier items
      // have written. In this same pass an item added before it has already been put at its end.
      c.startIfNeeded();
      double childDur = static_cast<double>(c.o.duration) * std::max(1, c.o.loops);
      // A finished child is still applied, held at its end; `completed` only keeps its completion
      // action from running twice.
      c.evaluateAt(std::min(local, childDur));
      if (c.o.onUpdate) c.o.onUpdate();
      if (!c.completed && local >= childDur) {
        c.completed = true;
        if (c.o.onComplete) c.o.onComplete();
      }
    }
  }

  // The latest end among the items, without the sequence's own delay. A tween placed at 1 with
  // delay 0.5, duration 2 and 2 loops ends at 5.5. An endless child counts as one pass, and a
  // callback ends at its own moment.
  double sequenceDuration() const {
    double end = 0;
    for (auto& it : items) {
      double e = it.at;
      if (it.tween) e += it.tween->o.delay + static_cast<double>(it.tween->o.duration) * std::max(1, it.tween->o.loops);
      end = std::max(end, e);
    }
    return end;
  }
};

// Tween's constructor is private and its header cannot name a class from this unnamed namespace as
// a friend, so this named struct makes handles on the runner's behalf.
struct TweenRunnerAccess {
  static Tween make(std::shared_ptr<TweenState> s) { return Tween{std::move(s)}; }
};

namespace {

// Owns the list of live tweens and moves them once per frame. The system registered in the
// constructor captures `this`, so the destructor has to remove it.
class TweenRunner final : public EngineService {
 public:
  explicit TweenRunner(Engine& e) : engine_(e) {
    id_ = e.addSystem(FramePhase::Tweens, "tweens", [this] { update(); });
  }
  ~TweenRunner() override { engine_.removeSystem(id_); }

  // The loop in update reads the list size afresh each turn, so a tween pushed there by an action
  // would run in the same pass. It waits in added_ instead and takes its first step in the next
  // one.
  void add(const std::shared_ptr<TweenState>& s) { (running_ ? added_ : tweens_).push_back(s); }

  void update() {
    running_ = true;
    const float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
    for (size_t i = 0; i < tweens_.size(); ++i) {
      TweenState* s = tweens_[i].get();  // the list only grows after the pass
      if (s->killed || s->completed || s->waitingForPlay) continue;
      // Marked killed without onKill, because the tween's actions may use the dead object. This
      // comes before the pause test so that a paused tween is dropped too.
      if (s->linkGone()) {
        s->killed = true;
        continue;
      }
      if (s->paused) continue;
      s->elapsed += s->o.timeMode == TimeMode::Scaled ? scaled : unscaled;
      // The clock has already advanced above, so a skipped frame loses no time and the next idle
      // beat lands where the motion would be. The test on `begun` lets the first step through on
      // an ordinary frame.
      if (s->o.idle && s->o.loops < 0 && s->begun && !Time::idleStep()) continue;
      step(*s);
    }
    running_ = false;
    // Removal waits until the loop is over so its indexes stay valid. A handle still holds the
    // state, so isComplete keeps answering afterwards.
    std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& s) { return s->killed || s->completed; });
    for (auto& s : added_) tweens_.push_back(std::move(s));
    added_.clear();
  }

  // One advance, in fixed order: start, apply, onUpdate, then finish if the time is up. Nothing
  // happens during the delay, not even the capture of the start value.
  static void step(TweenState& s) {
    if (s.elapsed < s.o.delay) return;
    s.startIfNeeded();
    double t = s.elapsed - s.o.delay;
    double total = s.isSequence ? s.sequenceDuration() * std::max(1, s.o.loops) : s.total() - s.o.delay;
    if (s.isSequence) {
      double d = s.sequenceDuration();
      double k = d > 0 ? std::floor(t / d) : 0;
      // Past the end, the timeline is put exactly at its length, so children stop at their ends
      // however far the frame overshot.
      if (s.o.loops >= 0 && t >= total) {
        s.evaluateSequence(d);
      } else {
        // A time right on a loop edge belongs to the end of the pass before it. With d = 2 and t =
        // 4, k drops from 2 to 1 and the sequence is evaluated at 2, not 0.
        if (k > 0 && d > 0 && std::fmod(t, d) < 1e-9) k -= 1;
        s.evaluateSequence(t - k * d);
      }
    } else {
      s.evaluateAt(std::min(t, total));
    }
    if (s.o.onUpdate) s.o.onUpdate();
    if (s.o.loops >= 0 && t >= total) finish(s);
  }

  // `completed` is set before the actions, so one that calls complete() or kill() on this tween
  // finds it inactive. The early return covers an onUpdate that already completed it. onKill also
  // runs on a normal end, after onComplete.
  static void finish(TweenState& s) {
    if (s.completed) return;
    s.completed = true;
    if (s.o.onComplete) s.o.onComplete();
    if (s.o.onKill) s.o.onKill();
  }

  // Code that looks for a tween must search both lists, since one launched during a pass sits in
  // the second until the pass ends.
  std::vector<std::shared_ptr<TweenState>>& all() { return tweens_; }
  std::vector<std::shared_ptr<TweenState>>& pending() { return added_; }

 private:
  Engine& engine_;
  Engine::SystemId id_;
  std::vector<std::shared_ptr<TweenState>> tweens_, added_;
  bool running_ = false;
};

TweenRunner& runner() { return Engine::current().service<TweenRunner>(); }

// An explicit link takes precedence over the target for lifetime, while the target is kept apart
// for tween::kill to match. With neither, the tween is bound to no object and runs until it ends
// or is killed.
Tween launch(std::shared_ptr<TweenState> s, const Object* target) {
  s->target = target;
  const Object* link = s->o.link ? s->o.link : target;
  if (link) {
    s->hasLink = true;
    s->linkObj = link;
    s->linkAlive = link->lifetime();
  }
  runner().add(s);
  return TweenRunnerAccess::make(std::move(s));
}

// Builds the state for tweens that read their start from a getter. `from` is a shared box because
// begin writes it and apply reads it; it holds the real start value only after begin has run.
template <typename V, typename Lerp>
Tween makeTo(const Object* target, std::function<V()> getter, std::function<void(V)> setter, V to, TweenOptions o,
             Lerp lerpFn) {
  auto s = std::make_shared<TweenState>();
  s->o = std::move(o);
  auto from = std::make_shared<V>();
  s->begin = [getter, from] { *from = getter(); };
  s->apply = [setter, from, to, lerpFn](float f) { setter(lerpFn(*from, to, f)); };
  return launch(std::move(s), target);
}

float lerpF(float a, float b, float t) { return a + (b - a) * t; }
Vec2 lerpV2(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
Vec3 lerpV3(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
Color lerpC(Color a, Color b, float t) { return Color::lerp(a, b, t); }

// Arc-length table of a path: cumulative length at each sample.
struct PathTable {
  std::vector<Vec3> samples;
  // Same size as samples, starts at 0 and never decreases, which the binary search in samplePath
  // relies on.
  std::vector<float> cum;
  float length = 0;
};

// The curve goes from p1 at t = 0 to p2 at t = 1; p0 and p3 only shape how it leaves and arrives.
Vec3 catmull(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  float t2 = t * t, t3 = t2 * t;
  return (p1 * 2.f + (p2 - p0) * t + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * t2 +
          (p1 * 3.f - p0 - p2 * 3.f + p3) * t3) *
         0.5f;
}

PathTable buildPath(const std::vector<Vec3>& pts, PathType type, int resolution) {
  PathTable tab;
  // Without this, cum.back() below would read from an empty vector.
  if (pts.empty()) return tab;
  if (type == PathType::Linear || pts.size() < 2) {
    tab.samples = pts;
  } else {
    int res = std::max(1, resolution);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      // The first and last segments have no outer neighbour, so the end point itself is used
      // twice.
      Vec3 p0 = i == 0 ? pts[0] : pts[i - 1];
      Vec3 p3 = i + 2 < pts.size() ? pts[i + 2] : pts[i + 1];
      // Each segment leaves out its end, which is the next one's first sample; the final point is
      // added after the loop. Three points at resolution 10 give 21 samples.
      for (int k = 0; k < res; ++k)
        tab.samples.push_back(catmull(p0, pts[i], pts[i + 1], p3, static_cast<float>(k) / res));
    }
    tab.samples.push_back(pts.back());
  }
  tab.cum.resize(tab.samples.size(), 0.f);
  for (size_t i = 1; i < tab.samples.size(); ++i)
    tab.cum[i] = tab.cum[i - 1] + (tab.samples[i] - tab.samples[i - 1]).length();
  tab.length = tab.cum.back();
  return tab;
}

// Finds the sample pair around a distance and interpolates between them. For cum {0, 3, 7} and t =
// 0.5, d is 3.5, so i = 2 and f = 0.5 / 4 = 0.125. Since t is clamped, an overshooting ease stops
// at the path's ends.
Vec3 samplePath(const PathTable& tab, float t) {
  if (tab.samples.empty()) return {};
  if (tab.length <= 0) return tab.samples.back();
  float d = clamp01(t) * tab.length;
  auto it = std::lower_bound(tab.cum.begin(), tab.cum.end(), d);
  if (it == tab.cum.begin()) return tab.samples.front();
  if (it == tab.cum.end()) return tab.samples.back();
  size_t i = static_cast<size_t>(it - tab.cum.begin());
  float seg = tab.cum[i] - tab.cum[i - 1];
  float f = seg > 0 ? (d - tab.cum[i - 1]) / seg : 1.f;
  return tab.samples[i - 1] + (tab.samples[i] - tab.samples[i - 1]) * f;
}

}  // namespace

// ---------------------------------------------------------------- handle

bool Tween::isActive() const { return s_ && !s_->killed && !s_->completed; }
bool Tween::isPlaying() const { return isActive() && !s_->paused && !s_->waitingForPlay; }
bool Tween::isComplete() const { return s_ && s_->completed; }
void Tween::pause() {
  if (s_) s_->paused = true;
}
void Tween::play() {
  if (s_) s_->paused = false;
}
float Tween::elapsed() const { return s_ ? static_cast<float>(s_->elapsed) : 0.f; }
// For a plain tween this is one pass, without delay or loops; for a sequence it is recomputed from
// the items.
float Tween::duration() const {
  if (!s_) return 0;
  return s_->isSequence ? static_cast<float>(s_->sequenceDuration()) : s_->o.duration;
}

void Tween::complete() {
  if (!isActive() || s_->linkGone()) return;
  s_->waitingForPlay = false;
  // A tween still in its delay has not captured its start value, and apply needs it.
  s_->startIfNeeded();
  if (s_->isSequence)
    s_->evaluateSequence(s_->sequenceDuration());
  else
    s_->evaluateAt(static_cast<double>(s_->o.duration) * std::max(1, s_->o.loops));
  TweenRunner::finish(*s_);
}

// The completing branch returns early because finish already runs onKill.
void Tween::kill(bool complete) {
  if (!isActive()) return;
  if (complete) {
    this->complete();
    return;
  }
  s_->killed = true;
  if (!s_->linkGone() && s_->o.onKill) s_->o.onKill();
}

// ---------------------------------------------------------------- sequence

Sequence::Sequence(const Object* link, TimeMode mode) : s_(std::make_shared<TweenState>()) {
  // The sequence joins the runner here but is skipped until play() clears waitingForPlay, so it
  // already counts in tween::activeCount while being filled. It has no target, only the optional
  // link.
  s_->isSequence = true;
  s_->waitingForPlay = true;
  s_->o.timeMode = mode;
  s_->o.ease = Ease::Linear;
  s_->o.link = link;
  launch(s_, nullptr);
}

// Left in the runner's lists, the child would be moved twice, by its own clock and by the
// timeline.
static void adopt(const std::shared_ptr<TweenState>& child) {
  // The sequence drives the child from now on.
  auto& r = runner();
  std::erase(r.all(), child);
  std::erase(r.pending(), child);
}

Sequence& Sequence::append(Tween t) {
  if (!t.s_) return *this;
  adopt(t.s_);
  // Read before the item is added, or the tween would count towards its own start. Tweens of 0.3
  // and 0.5 seconds land at 0 and 0.3, and a join after them also starts at 0.3.
  lastStart_ = static_cast<float>(s_->sequenceDuration());
  s_->items.push_back({lastStart_, t.s_, nullptr, false});
  return *this;
}

Sequence& Sequence::join(Tween t) {
  if (!t.s_) return *this;
  adopt(t.s_);
  s_->items.push_back({lastStart_, t.s_, nullptr, false});
  return *this;
}

Sequence& Sequence::insert(float at, Tween t) {
  if (!t.s_) return *this;
  adopt(t.s_);
  s_->items.push_back({at, t.s_, nullptr, false});
  return *this;
}

// The gap is a bare state with nothing to apply; only its length matters. It moves lastStart_, so
// a join after it starts together with the gap.
Sequence& Sequence::appendInterval(float seconds) {
  lastStart_ = static_cast<float>(s_->sequenceDuration());
  auto gap = std::make_shared<TweenState>();
  gap->o.duration = seconds;
  s_->items.push_back({lastStart_, gap, nullptr, false});
  return *this;
}

// Placed at the current end without moving lastStart_, so a later join still lines up with the
// last appended tween or interval.
Sequence& Sequence::appendCallback(std::function<void()> fn) {
  s_->items.push_back({s_->sequenceDuration(), nullptr, std::move(fn), false});
  return *this;
}

Sequence& Sequence::insertCallback(float at, std::function<void()> fn) {
  s_->items.push_back({at, nullptr, std::move(fn), false});
  return *this;
}

Sequence& Sequence::onComplete(std::function<void()> fn) {
  s_->o.onComplete = std::move(fn);
  return *this;
}

Sequence& Sequence::setDelay(float seconds) {
  s_->o.delay = seconds;
  return *this;
}

Sequence& Sequence::setLoops(int loops) {
  s_->o.loops = loops;
  return *this;
}

Tween Sequence::play() {
  s_->waitingForPlay = false;
  // A parent sequence measures its children by o.duration, so a nested sequence has to be filled
  // and played before it is appended.
  s_->o.duration = static_cast<float>(s_->sequenceDuration());
  return Tween{s_};
}

float Sequence::duration() const { return static_cast<float>(s_->sequenceDuration()); }

// ---------------------------------------------------------------- builders

namespace tween {

// The start is given, so there is no begin step. There is no target either: tween::kill cannot
// find it, and only `link` ties it to an object.
Tween value(float from, float to, std::function<void(float)> setter, TweenOptions o) {
  auto s = std::make_shared<TweenState>();
  s->o = std::move(o);
  s->apply = [setter = std::move(setter), from, to](float f) { setter(from + (to - from) * f); };
  return launch(std::move(s), nullptr);
}

Tween floatTo(std::function<float()> g, std::function<void(float)> st, float to, TweenOptions o) {
  return makeTo<float>(nullptr, std::move(g), std::move(st), to, std::move(o), lerpF);
}
Tween vec2To(std::function<Vec2()> g, std::function<void(Vec2)> st, Vec2 to, TweenOptions o) {
  return makeTo<Vec2>(nullptr, std::move(g), std::move(st), to, std::move(o), lerpV2);
}
Tween vec3To(std::function<Vec3()> g, std::function<void(Vec3)> st, Vec3 to, TweenOptions o) {
  return makeTo<Vec3>(nullptr, std::move(g), std::move(st), to, std::move(o), lerpV3);
}
Tween colorTo(std::function<Color()> g, std::function<void(Color)> st, Color to, TweenOptions o) {
  return makeTo<Color>(nullptr, std::move(g), std::move(st), to, std::move(o), lerpC);
}

Tween move(Node* n, Vec3 to, TweenOptions o) {
  return makeTo<Vec3>(
      n, [n] { return n->position(); }, [n](Vec3 v) { n->setPosition(v); }, to, std::move(o), lerpV3);
}
Tween localMove(Node* n, Vec3 to, TweenOptions o) {
  return makeTo<Vec3>(
      n, [n] { return n->localPosition(); }, [n](Vec3 v) { n->setLocalPosition(v); }, to, std::move(o), lerpV3);
}
// The position is read again on each step and one axis replaced, so tweens on different axes of
// one node can run together.
Tween localMoveX(Node* n, float to, TweenOptions o) {
  return makeTo<float>(
      n, [n] { return n->localPosition().x; },
      [n](float v) {
        Vec3 p = n->localPosition();
        p.x = v;
        n->setLocalPosition(p);
      },
      to, std::move(o), lerpF);
}
Tween localMoveY(Node* n, float to, TweenOptions o) {
  return makeTo<float>(
      n, [n] { return n->localPosition().y; },
      [n](float v) {
        Vec3 p = n->localPosition();
        p.y = v;
        n->setLocalPosition(p);
      },
      to, std::move(o), lerpF);
}
Tween localMoveZ(Node* n, float to, TweenOptions o) {
  return makeTo<float>(
      n, [n] { return n->localPosition().z; },
      [n](float v) {
        Vec3 p = n->localPosition();
        p.z = v;
        n->setLocalPosition(p);
      },
      to, std::move(o), lerpF);
}
Tween localRotate(Node* n, Quat to, TweenOptions o) {
  return makeTo<Quat>(
      n, [n] { return n->localRotation(); }, [n](Quat q) { n->setLocalRotation(q); }, to, std::move(o),
      [](Quat a, Quat b, float t) { return Quat::slerp(a, b, t); });
}
Tween localRotate(Node* n, Vec3 toEuler, TweenOptions o) { return localRotate(n, Quat::euler(toEuler), std::move(o)); }
Tween scale(Node* n, Vec3 to, TweenOptions o) {
  return makeTo<Vec3>(
      n, [n] { return n->localScale(); }, [n](Vec3 v) { n->setLocalScale(v); }, to, std::move(o), lerpV3);
}

Tween localPath(Node* n, std::vector<Vec3> waypoints, PathType type, int resolution, TweenOptions o) {
  auto s = std::make_shared<TweenState>();
  s->o = std::move(o);
  auto table = std::make_shared<PathTable>();
  // The path is built at the start of the motion because its first point is wherever the node
  // stands then. With no waypoints the table has one sample and the node stays put.
  s->begin = [n, table, waypoints = std::move(waypoints), type, resolution] {
    std::vector<Vec3> pts;
    pts.reserve(waypoints.size() + 1);
    pts.push_back(n->localPosition());
    pts.insert(pts.end(), waypoints.begin(), waypoints.end());
    *table = buildPath(pts, type, resolution);
  };
  s->apply = [n, table](float f) { n->setLocalPosition(samplePath(*table, f)); };
  return launch(std::move(s), n);
}

// The table is rebuilt on every call. `points` must include the starting point, which localPath
// adds by itself.
Vec3 evaluatePath(const std::vector<Vec3>& points, PathType type, int resolution, float t) {
  return samplePath(buildPath(points, type, resolution), t);
}

Tween anchorPos(RectTransform* r, Vec2 to, TweenOptions o) {
  return makeTo<Vec2>(
      r, [r] { return r->anchoredPosition; }, [r](Vec2 v) { r->anchoredPosition = v; }, to, std::move(o), lerpV2);
}
Tween sizeDelta(RectTransform* r, Vec2 to, TweenOptions o) {
  return makeTo<Vec2>(
      r, [r] { return r->sizeDelta; }, [r](Vec2 v) { r->sizeDelta = v; }, to, std::move(o), lerpV2);
}
Tween color(Graphic* g, Color to, TweenOptions o) {
  return makeTo<Color>(
      g, [g] { return g->color; }, [g](Color c) { g->color = c; }, to, std::move(o), lerpC);
}
Tween fade(Graphic* g, float alpha, TweenOptions o) {
  return makeTo<float>(
      g, [g] { return g->color.a; }, [g](float a) { g->color.a = a; }, alpha, std::move(o), lerpF);
}
Tween fade(CanvasGroup* g, float alpha, TweenOptions o) {
  return makeTo<float>(
      g, [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, alpha, std::move(o), lerpF);
}
Tween fill(Image* img, float amount, TweenOptions o) {
  return makeTo<float>(
      img, [img] { return img->fillAmount; }, [img](float a) { img->fillAmount = a; }, amount, std::move(o), lerpF);
}

int kill(const Object* target, bool complete) {
  if (!Engine::exists() || !target) return 0;
  auto& r = runner();
  int n = 0;
  // Matches are gathered first because killing runs actions that may launch or kill tweens and so
  // change these lists. The result is the number found.
  std::vector<std::shared_ptr<TweenState>> hits;
  for (auto* list : {&r.all(), &r.pending()})
    for (auto& s : *list)
      if (s->target == target && !s->killed && !s->completed) hits.push_back(s);
  for (auto& s : hits) {
    TweenRunnerAccess::make(s).kill(complete);
    ++n;
  }
  return n;
}

// Paused tweens and unplayed sequences count; children of a sequence do not, as they left these
// lists when adopted.
int activeCount() {
  if (!Engine::exists()) return 0;
  auto& r = runner();
  int n = 0;
  for (auto* list : {&r.all(), &r.pending()})
    for (auto& s : *list)
      if (!s->killed && !s->completed) ++n;
  return n;
}

}  // namespace tween
}  // namespace rb
