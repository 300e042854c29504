// One-shot and repeating tasks on the main thread, each linked to an owner object: a task
// whose owner has died (or whose node is being destroyed) is dropped without running.
//   nextFrame   runs in the scheduler phase of the next frame;
//   endOfFrame  runs at the end of the current frame, after drawing;
//   after       runs once `seconds` of scaled or unscaled time have passed (never this frame);
//   everyFrame  runs in each scheduler phase until cancelled (or until it returns false);
//   start       runs a coroutine (see Routine.h).
// Tasks added while the scheduler runs wait for the next pass.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/scene/Object.h"
#include "platform/scene/Routine.h"

namespace rb {

class TaskHandle {
 public:
  TaskHandle() = default;
  void cancel();
  // True while the task may still run.
  bool active() const;
  explicit operator bool() const { return active(); }

 private:
  friend class Scheduler;
  struct State {
    bool cancelled = false;
    bool finished = false;
  };
  explicit TaskHandle(std::shared_ptr<State> s) : s_(std::move(s)) {}
  std::shared_ptr<State> s_;
};

class Scheduler {
 public:
  Scheduler() = default;
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  TaskHandle nextFrame(const Object* owner, std::function<void()> fn);
  TaskHandle endOfFrame(const Object* owner, std::function<void()> fn);
  TaskHandle after(const Object* owner, double seconds, std::function<void()> fn, TimeMode mode = TimeMode::Scaled);
  // fn returns false to stop repeating.
  TaskHandle everyFrame(const Object* owner, std::function<bool()> fn);
  TaskHandle start(const Object* owner, Routine routine);

  // The scheduler phase of a frame (due timers, next-frame tasks, routines).
  void runFrame();
  // The end-of-frame phase.
  void runEndOfFrame();
  void clear();
  size_t size() const { return tasks_.size() + added_.size(); }

 private:
  enum class Kind { NextFrame, EndOfFrame, After, EveryFrame, Routine };
  struct Task {
    Kind kind;
    std::weak_ptr<const char> ownerAlive;
    const Object* owner = nullptr;
    bool hasOwner = false;
    std::function<void()> fn;
    std::function<bool()> repeat;
    Routine::Handle routine{};
    int64_t createdFrame = 0;
    double due = 0;
    TimeMode mode = TimeMode::Scaled;
    // Routine waits.
    int64_t routineFrame = 0;
    double routineDue = 0;
    std::shared_ptr<TaskHandle::State> state;
  };
  TaskHandle add(Task t);
  bool ownerGone(const Task& t) const;
  void prepareRoutineWait(Task& t);
  // Returns true when the routine task is finished.
  bool stepRoutine(Task& t, bool endOfFrame);
  void finish(Task& t);
  void mergeAdded();

  std::vector<Task> tasks_;
  std::vector<Task> added_;
  bool running_ = false;
};

}  // namespace rb
