// Components live on nodes and die with them. A Behaviour is a component with life-cycle
// notifications. The contract, for every behaviour:
//   awake()      once, the first time its node is active in the hierarchy of a loaded scene;
//   onEnable()   each time it becomes enabled and active in the hierarchy (after awake);
//   start()      once, just before its first update (or at the end of the frame it woke in
//                when it never updates);
//   update()     every frame while enabled and active, only when it asked for updates
//                (wantUpdate), in the order the behaviours first woke;
//   lateUpdate() likewise, after every update, the scheduler and the tweens of the frame;
//   onDisable()  each time it stops being enabled-and-active (also before onDestroy);
//   onDestroy()  once, when its node is destroyed (only if it had woken).
// Tree changes made inside these calls are safe: destruction is deferred to the end of frame.
#pragma once

#include <string>

#include "platform/scene/Object.h"

namespace rb {

class Node;
class Collider;
class Engine;

class Component : public Object {
 public:
  ~Component() override = default;
  Node* node() const { return node_; }
  bool isAlive() const override;

 protected:
  Component() = default;

 private:
  friend class Node;
  Node* node_ = nullptr;
};

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  // Enabled and its node active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool hasAwoken() const { return awoken_; }

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}

 protected:
  Behaviour() = default;
  // Ask for update() / lateUpdate() calls. Call from the constructor or awake().
  void wantUpdate(bool on = true);
  void wantLateUpdate(bool on = true);

 private:
  friend class Node;
  friend class Engine;
  void lifecycleActivate();
  void lifecycleDeactivate();
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledNotified_ = false;  // onEnable sent and onDisable not yet
  bool wantsUpdate_ = false;
  bool wantsLateUpdate_ = false;
  bool destroyed_ = false;
  int updateSlot_ = -1;
  int lateSlot_ = -1;
  Engine* engine_ = nullptr;
};

}  // namespace rb
