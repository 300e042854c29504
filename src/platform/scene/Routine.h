// Coroutines for long routines (a load with progress, a count-up, a wait for an advert).
// A routine is started by the scheduler, runs at once up to its first co_await, and is then
// resumed by the scheduler when its wait is over:
//
//   Routine LoadSong() {
//     co_await wait::until([&] { return op->isDone(); });
//     co_await wait::seconds(0.1f);
//     co_await wait::endOfFrame();
//     co_await OtherRoutine();   // runs the child to completion first
//   }
//
// Every wait lasts at least until the next frame (endOfFrame: until the end of this one).
// A routine belongs to an owner object; when the owner dies its frame is destroyed unfinished.
#pragma once

#include <coroutine>
#include <functional>
#include <utility>

namespace rb {

enum class TimeMode { Scaled, Unscaled };

struct RoutineWait {
  enum class Kind { None, Frames, Seconds, Until, EndOfFrame, Child } kind = Kind::None;
  int frames = 0;
  double seconds = 0;
  TimeMode mode = TimeMode::Scaled;
  std::function<bool()> until;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::coroutine_handle<promise_type> child;
    bool failed = false;
    Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() noexcept;
    ~promise_type() {
      if (child) child.destroy();
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }
  Handle release() { return std::exchange(h_, {}); }

  // co_await on a child routine: the child starts at once; the parent resumes after it ends.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() {
      if (!child) return true;
      resumeChain(child);
      return child.done();
    }
    void await_suspend(Handle parent) {
      parent.promise().wait = RoutineWait{RoutineWait::Kind::Child};
      parent.promise().child = std::exchange(child, {});
    }
    void await_resume() {}
    ~ChildAwaiter() {
      if (child) child.destroy();
    }
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

  // Resumes `h`, first running down into a pending child. Used by the scheduler.
  static void resumeChain(Handle h);

 private:
  Handle h_{};
};

namespace wait {

struct Awaiter {
  RoutineWait w;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(w); }
  void await_resume() const noexcept {}
};

// Resume after n frames (n ≥ 1; one frame = the next frame).
inline Awaiter frames(int n = 1) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Frames;
  w.frames = n < 1 ? 1 : n;
  return {std::move(w)};
}
inline Awaiter nextFrame() { return frames(1); }
inline Awaiter seconds(double s, TimeMode mode = TimeMode::Scaled) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Seconds;
  w.seconds = s;
  w.mode = mode;
  return {std::move(w)};
}
inline Awaiter secondsRealtime(double s) { return seconds(s, TimeMode::Unscaled); }
// Resume in the first later frame in which pred() holds.
inline Awaiter until(std::function<bool()> pred) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Until;
  w.until = std::move(pred);
  return {std::move(w)};
}
inline Awaiter endOfFrame() {
  RoutineWait w;
  w.kind = RoutineWait::Kind::EndOfFrame;
  return {std::move(w)};
}

}  // namespace wait
}  // namespace rb
