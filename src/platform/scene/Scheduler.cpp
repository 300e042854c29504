/*
 * Runs callbacks and coroutines on the frame loop in two passes, runFrame() and runEndOfFrame().
 * New tasks collect in added_ and are merged into tasks_ when a pass starts, so references into
 * tasks_ stay valid while callbacks schedule more work. A pass skips or finishes tasks that are
 * cancelled or have lost their owner, runs those that are due, and erases the finished ones at its
 * end. Coroutines are resumed through resumeChain(), after which the new wait is read from the
 * innermost child. Each task shares a small state with its TaskHandle, which can therefore outlive
 * it.
 */
#include "platform/scene/Scheduler.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace rb {

// The coroutine then stops at its final suspend point and counts as done. A parent awaiting it
// resumes just as after a normal end.
void Routine::promise_type::unhandled_exception() noexcept {
  // Exceptions never travel through the frame loop: the routine ends here.
  failed = true;
  log::error("a routine ended with an exception");
}

void Routine::resumeChain(Handle h) {
  if (!h || h.done()) return;
  auto& p = h.promise();
  if (p.child) {
    resumeChain(p.child);
    if (!p.child.done()) return;
    p.child.destroy();
    // Cleared before the parent resumes, because the parent may at once await another child and
    // store it in this same field. A stale handle would also be destroyed a second time by the
    // promise's destructor.
    p.child = {};
    p.wait = {};
  }
  h.resume();
}

void TaskHandle::cancel() {
  // Only sets a flag; the task and whatever it captured are released by a later pass.
  if (s_) s_->cancelled = true;
}

bool TaskHandle::active() const { return s_ && !s_->cancelled && !s_->finished; }

Scheduler::~Scheduler() { clear(); }

TaskHandle Scheduler::add(Task t) {
  t.state = std::make_shared<TaskHandle::State>();
  t.createdFrame = Time::frameCount();
  if (t.owner) {
    t.hasOwner = true;
    // The weak lifetime token lets ownerGone() notice a dead owner without touching the raw
    // pointer, which is followed only while the token has not expired.
    t.ownerAlive = t.owner->lifetime();
  }
  TaskHandle h{t.state};
  added_.push_back(std::move(t));
  return h;
}

TaskHandle Scheduler::nextFrame(const Object* owner, std::function<void()> fn) {
  Task t{Kind::NextFrame};
  t.owner = owner;
  t.fn = std::move(fn);
  return add(std::move(t));
}

TaskHandle Scheduler::endOfFrame(const Object* owner, std::function<void()> fn) {
  Task t{Kind::EndOfFrame};
  t.owner = owner;
  t.fn = std::move(fn);
  return add(std::move(t));
}

TaskHandle Scheduler::after(const Object* owner, double seconds, std::function<void()> fn, TimeMode mode) {
  Task t{Kind::After};
  t.owner = owner;
  t.fn = std::move(fn);
  t.mode = mode;
  t.due = (mode == TimeMode::Scaled ? Time::time() : Time::unscaledTime()) + seconds;
  return add(std::move(t));
}

TaskHandle Scheduler::everyFrame(const Object* owner, std::function<bool()> fn) {
  Task t{Kind::EveryFrame};
  t.owner = owner;
  t.repeat = std::move(fn);
  return add(std::move(t));
}

TaskHandle Scheduler::start(const Object* owner, Routine routine) {
  Task t{Kind::Routine};
  t.owner = owner;
  t.routine = routine.release();
  if (!t.routine) {
    // An empty routine gets a placeholder task already marked finished, which the next pass erases
    // without running.
    Task empty{Kind::NextFrame};
    TaskHandle h = add(std::move(empty));
    h.s_->finished = true;
    return h;
  }
  // Like any routine start: run at once up to the first wait.
  Routine::resumeChain(t.routine);
  // A routine that never had to wait is not queued; the caller gets a handle that is already
  // inactive.
  if (t.routine.done()) {
    t.routine.destroy();
    auto st = std::make_shared<TaskHandle::State>();
    st->finished = true;
    return TaskHandle{st};
  }
  prepareRoutineWait(t);
  return add(std::move(t));
}

bool Scheduler::ownerGone(const Task& t) const {
  if (!t.hasOwner) return false;
  if (t.ownerAlive.expired()) return true;
  return !t.owner->isAlive();
}

void Scheduler::prepareRoutineWait(Task& t) {
  // The wait sits in the innermost pending child.
  Routine::Handle h = t.routine;
  while (h.promise().child) h = h.promise().child;
  const RoutineWait& w = h.promise().wait;
  // The earliest frame for resuming: frames(3) begun in frame 10 gives 13, and the other waits
  // give 11. A wait begun during a pass therefore cannot end in that same frame, except for
  // endOfFrame, which ignores this value.
  t.routineFrame = Time::frameCount() + (w.kind == RoutineWait::Kind::Frames ? w.frames : 1);
  double now = w.mode == TimeMode::Scaled ? Time::time() : Time::unscaledTime();
  t.routineDue = now + w.seconds;
}

bool Scheduler::stepRoutine(Task& t, bool endOfFrame) {
  Routine::Handle h = t.routine;
  while (h.promise().child) h = h.promise().child;
  const RoutineWait& w = h.promise().wait;
  bool ready = false;
  switch (w.kind) {
    case RoutineWait::Kind::EndOfFrame: ready = endOfFrame; break;
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::Child:
    case RoutineWait::Kind::Frames: ready = !endOfFrame && Time::frameCount() >= t.routineFrame; break;
    case RoutineWait::Kind::Seconds: {
      double now = w.mode == TimeMode::Scaled ? Time::time() : Time::unscaledTime();
      // Both limits must be met: seconds(0.1) begun at time 5.0 in frame 10 resumes in the first
      // main pass from frame 11 on whose clock has reached 5.1.
      ready = !endOfFrame && Time::frameCount() > t.createdFrame && now >= t.routineDue &&
              Time::frameCount() >= t.routineFrame;
      break;
    }
    case RoutineWait::Kind::Until:
      // The frame test comes first, so the predicate is not called in the frame in which the wait
      // began. An empty predicate never becomes ready.
      ready = !endOfFrame && Time::frameCount() >= t.routineFrame && w.until && w.until();
      break;
  }
  if (!ready) return false;
  Routine::resumeChain(t.routine);
  if (t.routine.done()) return true;
  prepareRoutineWait(t);
  return false;
}

// Tasks hold a bare coroutine handle with no destructor of its own, so a queued routine must pass
// through here before it is dropped. Clearing the handle makes a second call harmless, which
// matters because the passes call this again when erasing. Destroying the outer frame also
// destroys its pending children.
void Scheduler::finish(Task& t) {
  if (t.state) t.state->finished = true;
  if (t.routine) {
    t.routine.destroy();
    t.routine = {};
  }
}

void Scheduler::mergeAdded() {
  for (auto& t : added_) tasks_.push_back(std::move(t));
  added_.clear();
}

void Scheduler::runFrame() {
  mergeAdded();
  running_ = true;
  const int64_t frame = Time::frameCount();
  // Index loop: tasks_ does not grow while running (new tasks go to added_).
  for (size_t i = 0; i < tasks_.size(); ++i) {
    Task& t = tasks_[i];
    if (t.state->finished) continue;
    if (t.state->cancelled || ownerGone(t)) {
      finish(t);
      continue;
    }
    switch (t.kind) {
      case Kind::NextFrame:
        if (frame > t.createdFrame) {
          // The callback is moved to the stack and the task marked finished before the call, so
          // the handle already reads as inactive inside the callback.
          auto fn = std::move(t.fn);
          t.state->finished = true;
          if (fn) fn();
        }
        break;
      case Kind::After: {
        double now = t.mode == TimeMode::Scaled ? Time::time() : Time::unscaledTime();
        if (frame > t.createdFrame && now >= t.due) {
          auto fn = std::move(t.fn);
          t.state->finished = true;
          if (fn) fn();
        }
        break;
      }
      case Kind::EveryFrame:
        // Each pass calls a fresh copy, so changes to by-value captures do not carry over to the
        // next frame; lasting state must sit behind a pointer or reference.
        if (frame > t.createdFrame) {
          // Copy: the callback may cancel itself, which must not free the running function.
          auto fn = t.repeat;
          if (fn && !fn()) tasks_[i].state->finished = true;
        }
        break;
      case Kind::Routine:
        if (stepRoutine(t, false)) finish(tasks_[i]);
        break;
      case Kind::EndOfFrame: break;
    }
  }
  running_ = false;
  std::erase_if(tasks_, [this](Task& t) {
    if (t.state->cancelled || t.state->finished) {
      finish(t);
      return true;
    }
    return false;
  });
}

void Scheduler::runEndOfFrame() {
  mergeAdded();
  running_ = true;
  for (size_t i = 0; i < tasks_.size(); ++i) {
    Task& t = tasks_[i];
    if (t.state->finished || t.state->cancelled) continue;
    if (ownerGone(t)) {
      finish(t);
      continue;
    }
    // There is no created-frame test here, so a task added earlier in this frame, even by
    // runFrame(), runs now.
    if (t.kind == Kind::EndOfFrame) {
      auto fn = std::move(t.fn);
      t.state->finished = true;
      if (fn) fn();
    } else if (t.kind == Kind::Routine) {
      if (stepRoutine(t, true)) finish(tasks_[i]);
    }
  }
  running_ = false;
  // Tasks added during the end of frame (including endOfFrame ones) wait for the next frame.
  std::erase_if(tasks_, [this](Task& t) {
    if (t.state->cancelled || t.state->finished) {
      finish(t);
      return true;
    }
    return false;
  });
}

// While a pass is running, tasks are only flagged, since destroying them could free the coroutine
// or callback being executed. Those in added_ are dropped after the next merge.
void Scheduler::clear() {
  if (running_) {
    // Called from inside a task: cancel everything; the running pass removes them.
    for (auto& t : tasks_) t.state->cancelled = true;
    for (auto& t : added_) t.state->cancelled = true;
    return;
  }
  for (auto& t : tasks_) finish(t);
  for (auto& t : added_) finish(t);
  tasks_.clear();
  added_.clear();
}

}  // namespace rb
