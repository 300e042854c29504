/*
 * Runs the frame loop and keeps the lists behind it. Behaviours enter those lists when they wake:
 * they wait for start() in one, and are called each frame from the others. Each behaviour stores
 * its own slot index, so leaving a list means nulling one entry, and the lists can change while a
 * pass walks them by index. Nodes to be destroyed queue up during the frame and are freed near its
 * end.
 */
#include "platform/scene/Engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/Physics.h"

namespace rb {
namespace {
Engine* g_engine = nullptr;
}

Engine::Engine() {
  if (g_engine) {
    std::fprintf(stderr, "fatal: a second Engine was created while one is alive\n");
    std::abort();
  }
  // Set before the members below are built, so current() already answers during their
  // construction; scenes(), physics() and events() are usable only once their own line has run.
  g_engine = this;
  Time::reset();
  Input::reset();
  scenes_ = std::make_unique<SceneManager>(*this);
  physics_ = std::make_unique<PhysicsWorld>();
  events_ = std::make_unique<EventSystem>();
}

Engine::~Engine() {
  // Scenes go first, while the scheduler, physics and event system still exist.
  scenes_->clear();
  // Done while g_engine is still set, because a behaviour's destructor looks the engine up to give
  // back its slots.
  flushDestroyed();
  scheduler_.clear();
  services_.clear();
  systems_.clear();
  scenes_.reset();
  events_.reset();
  physics_.reset();
  g_engine = nullptr;
}

Engine& Engine::current() {
  if (!g_engine) {
    std::fprintf(stderr, "fatal: no Engine exists\n");
    std::abort();
  }
  return *g_engine;
}

bool Engine::exists() { return g_engine != nullptr; }

Engine::SystemId Engine::addSystem(FramePhase phase, std::string name, std::function<void()> fn) {
  SystemId id = nextSystem_++;
  systems_.push_back({id, phase, std::move(name), std::move(fn)});
  return id;
}

void Engine::removeSystem(SystemId id) {
  std::erase_if(systems_, [id](const System& s) { return s.id == id; });
}

// A negative slot means "not listed", so a repeated call adds nothing, and only the lists the
// behaviour asked for are touched.
void Engine::registerUpdate(Behaviour* b) {
  if (b->wantsUpdate_ && b->updateSlot_ < 0) {
    b->updateSlot_ = static_cast<int>(updates_.size());
    updates_.push_back(b);
  }
  if (b->wantsLateUpdate_ && b->lateSlot_ < 0) {
    b->lateSlot_ = static_cast<int>(lateUpdates_.size());
    lateUpdates_.push_back(b);
  }
}

void Engine::unregisterUpdate(Behaviour* b) {
  // Null the slot; the list is compacted after the next update pass.
  if (b->updateSlot_ >= 0 && static_cast<size_t>(b->updateSlot_) < updates_.size() && updates_[b->updateSlot_] == b)
    updates_[b->updateSlot_] = nullptr;
  if (b->lateSlot_ >= 0 && static_cast<size_t>(b->lateSlot_) < lateUpdates_.size() && lateUpdates_[b->lateSlot_] == b)
    lateUpdates_[b->lateSlot_] = nullptr;
  b->updateSlot_ = b->lateSlot_ = -1;
}

// Closes the gaps in place, keeps the order and rewrites each survivor's slot: [A, null, C]
// becomes [A, C], and C's slot goes from 2 to 1.
void Engine::compact(bool late) {
  auto& list = late ? lateUpdates_ : updates_;
  size_t w = 0;
  for (size_t r = 0; r < list.size(); ++r) {
    if (!list[r]) continue;
    list[w] = list[r];
    (late ? list[w]->lateSlot_ : list[w]->updateSlot_) = static_cast<int>(w);
    ++w;
  }
  list.resize(w);
}

void Engine::queueStart(Behaviour* b) {
  if (b->startSlot_ >= 0) return;
  b->startSlot_ = static_cast<int>(pendingStart_.size());
  b->startInBatch_ = false;
  pendingStart_.push_back(b);
}

void Engine::unqueueStart(Behaviour* b) {
  if (b->startSlot_ < 0) return;
  // After runStarts() swaps the lists, the same slot number could mean either one; startInBatch_
  // tells which.
  auto& list = b->startInBatch_ ? starting_ : pendingStart_;
  const auto slot = static_cast<size_t>(b->startSlot_);
  if (slot < list.size() && list[slot] == b) list[slot] = nullptr;
  b->startSlot_ = -1;
}

// Counts the entries waiting for update() only: a registered behaviour that is disabled counts,
// one that asked just for lateUpdate() does not.
size_t Engine::behaviourCount() const {
  return static_cast<size_t>(std::count_if(updates_.begin(), updates_.end(), [](Behaviour* b) { return b; }));
}

void Engine::runStarts() {
  // Behaviours that woke since the last pass start now if they are active; others wait.
  if (runningStarts_) return;
  // The destructor empties the batch and lifts the guard on every way out, including a start()
  // that throws.
  struct Done {
    Engine& e;
    ~Done() {
      e.starting_.clear();
      e.runningStarts_ = false;
    }
  } done{*this};
  runningStarts_ = true;
  // From here on, queueStart() fills the emptied pendingStart_, so behaviours woken by a start(),
  // and inactive ones put back below, wait for the next pass instead of extending this one.
  starting_.swap(pendingStart_);
  for (Behaviour* b : starting_)
    if (b) b->startInBatch_ = true;
  for (size_t i = 0; i < starting_.size(); ++i) {
    Behaviour* b = starting_[i];
    if (!b) continue;  // died before its turn
    b->startSlot_ = -1;
    b->startInBatch_ = false;
    if (b->destroyed_ || b->started_) continue;
    if (!b->isActiveAndEnabled()) {
      queueStart(b);
      continue;
    }
    b->started_ = true;
    b->start();
  }
}

void Engine::runUpdates(bool late) {
  auto& list = late ? lateUpdates_ : updates_;
  iterating_ = true;
  // Behaviours registered during the pass are appended and wait for the next frame.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = list[i];
    if (!b || !b->started_ || !b->isActiveAndEnabled()) continue;
    if (late) {
      if (b->wantsLateUpdate_) b->lateUpdate();
    } else if (b->wantsUpdate_) {
      b->update();
    }
  }
  iterating_ = false;
  compact(late);
}

void Engine::runSystems(FramePhase p) {
  for (size_t i = 0; i < systems_.size(); ++i)
    if (systems_[i].phase == p) {
      auto fn = systems_[i].fn;  // a system may remove itself
      fn();
    }
}

void Engine::queueDestroy(Node* n) { destroyQueue_.emplace_back(n); }

void Engine::flushDestroyed() {
  while (!destroyQueue_.empty()) {
    std::vector<Ref<Node>> work;
    // Freeing nodes may queue more; those land in the emptied queue and the outer loop takes them
    // in another round.
    work.swap(destroyQueue_);
    std::vector<Node*> run;
    for (size_t i = 0; i < work.size();) {
      Node* n = work[i].get();
      if (!n || !n->parent()) {  // already gone with an ancestor
        ++i;
        continue;
      }
      // Many siblings queued one after another (a cleared track) leave their parent in one
      // pass rather than one list shift each.
      size_t j = i + 1;
      while (j < work.size()) {
        Node* m = work[j].get();
        if (!m || m->parent_ != n->parent_) break;
        ++j;
      }
      // With 5 siblings in a row, j - i is 5, so the first is freed alone and the scan repeats
      // from the next one. With 20, all go to deleteChildren() in one call and i jumps past them.
      if (j - i < 8) {
        if (n->isDestroyed())
          n->freeDestroyed();
        else
          auto owned = n->detach();
        ++i;
        continue;
      }
      run.clear();
      for (size_t k = i; k < j; ++k) run.push_back(work[k].get());
      n->parent_->deleteChildren(run);
      i = j;
    }
  }
}

void Engine::step(float unscaledDelta) {
  Time::advance(unscaledDelta);
  scenes_->update();
  runSystems(FramePhase::Input);
  events_->process();
  runStarts();
  runUpdates(false);
  scheduler_.runFrame();
  runSystems(FramePhase::Tweens);
  // A second pass for behaviours that woke during the updates, the scheduler or the tweens: they
  // start now and can get lateUpdate() this frame, though their first update() comes in the next.
  runStarts();
  runUpdates(true);
  physics_->step();
  runSystems(FramePhase::Render);
  scheduler_.runEndOfFrame();
  flushDestroyed();
  Input::endFrame();
}

// A quit request takes effect between frames; the frame that made it still runs to its end.
void Engine::runFixed(int frames, float delta) {
  for (int i = 0; i < frames && !quit_; ++i) step(delta);
}

}  // namespace rb
