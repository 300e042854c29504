// The frame loop. One Engine lives at a time (Engine::current()); it owns the scenes, the
// scheduler, the trigger world and the UI event system, and runs a frame in this order:
//   1. time advances (Time::advance)            6. late updates
//   2. input systems (backends, UI events)      7. trigger contacts (enter / exit)
//   3. behaviours start, then update            8. drawing systems
//   4. scheduler (timers, next-frame, routines) 9. end-of-frame tasks and routines
//   5. tween systems                           10. deferred destruction, input edges cleared
// Other modules hook into phases 2, 5 and 8 with addSystem.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/scene/Scheduler.h"

namespace rb {

class Behaviour;
class PhysicsWorld;
class EventSystem;

enum class FramePhase { Input, Tweens, Render };

// A module-level service that lives as long as the engine (the tween runner, say).
// Created on first use by Engine::service<T>(), destroyed after the scenes.
class EngineService {
 public:
  virtual ~EngineService() = default;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The live engine. Aborts with a message when there is none (a programming error).
  static Engine& current();
  static bool exists();

  SceneManager& scenes() { return *scenes_; }
  Scheduler& scheduler() { return scheduler_; }
  PhysicsWorld& physics() { return *physics_; }
  EventSystem& events() { return *events_; }

  template <typename T>
  T& service() {
    for (auto& s : services_)
      if (auto* t = dynamic_cast<T*>(s.get())) return *t;
    auto owned = std::make_unique<T>(*this);
    T* raw = owned.get();
    services_.push_back(std::move(owned));
    return *raw;
  }

  using SystemId = int;
  SystemId addSystem(FramePhase phase, std::string name, std::function<void()> fn);
  void removeSystem(SystemId id);

  // Runs one frame that lasted `unscaledDelta` seconds of real time.
  void step(float unscaledDelta);
  // Steps `frames` frames of a fixed delta (the headless driver).
  void runFixed(int frames, float delta);

  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  // Destroyed at the end of the current frame.
  void queueDestroy(Node* n);
  size_t behaviourCount() const;

 private:
  friend class Behaviour;
  void registerUpdate(Behaviour* b);
  void unregisterUpdate(Behaviour* b);
  void queueStart(Behaviour* b);
  void unqueueStart(Behaviour* b);
  void runStarts();
  void compact(bool late);
  void runUpdates(bool late);
  void runSystems(FramePhase p);
  void flushDestroyed();

  struct System {
    SystemId id;
    FramePhase phase;
    std::string name;
    std::function<void()> fn;
  };
  std::unique_ptr<SceneManager> scenes_;
  Scheduler scheduler_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<EventSystem> events_;
  std::vector<System> systems_;
  std::vector<std::unique_ptr<EngineService>> services_;
  SystemId nextSystem_ = 1;
  std::vector<Behaviour*> updates_;  // registration order; nullptr = removed
  std::vector<Behaviour*> lateUpdates_;
  // Waiting for start(), and the batch being started; a behaviour knows its slot, so one
  // that dies first is struck out without a lifetime token per behaviour.
  std::vector<Behaviour*> pendingStart_;
  std::vector<Behaviour*> starting_;
  bool runningStarts_ = false;
  std::vector<Ref<Node>> destroyQueue_;
  bool quit_ = false;
  bool iterating_ = false;
};

}  // namespace rb
