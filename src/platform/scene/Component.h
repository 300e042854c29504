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

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/core/Signal.h"
#include "platform/scene/Object.h"

namespace rb {

class Node;
class Collider;
class Engine;
class Behaviour;
class Canvas;
class RectTransform;
class TriggerBody;

// The engine's own base classes that the scene graph asks about on every attach, activation
// and lookup. Each one marks itself in its constructor, so telling them apart costs a bit
// test instead of a walk of the type hierarchy.
enum ComponentKind : uint8_t {
  kKindBehaviour = 1,
  kKindCollider = 2,
  kKindRectTransform = 4,
  kKindTriggerBody = 8,
  // What the renderer gathers from every node each frame: meshes, camera-facing effects
  // (particles, trails) and UI roots.
  kKindMeshRenderer = 16,
  kKindEffect = 32,
  kKindCanvas = 64,
  // A subtree drawn away from its transforms (DrawShift).
  kKindDrawShift = 128,
};

class Component : public Object {
 public:
  ~Component() override = default;
  Node* node() const { return node_; }
  bool isAlive() const override;
  // The ComponentKind bits of this component's class.
  uint8_t kinds() const { return kinds_; }

 protected:
  Component() = default;
  // For the classes outside this module that carry a kind bit; called from their constructor.
  void addKind(ComponentKind k) { kinds_ |= k; }

 private:
  friend class Node;
  friend class Behaviour;
  friend class Collider;
  friend class RectTransform;
  friend class TriggerBody;
  Node* node_ = nullptr;
  uint8_t kinds_ = 0;
};

// The kind bits every T must carry, and the bit T itself sets (0 for other classes).
template <typename T>
constexpr uint8_t componentKindsOf() {
  uint8_t k = 0;
  if constexpr (std::is_base_of_v<Behaviour, T>) k |= kKindBehaviour;
  if constexpr (std::is_base_of_v<Collider, T>) k |= kKindCollider;
  if constexpr (std::is_base_of_v<RectTransform, T>) k |= kKindRectTransform;
  if constexpr (std::is_base_of_v<TriggerBody, T>) k |= kKindTriggerBody;
  if constexpr (std::is_base_of_v<Canvas, T>) k |= kKindCanvas;
  return k;
}
template <typename T>
constexpr uint8_t componentOwnKind() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, Behaviour>) return kKindBehaviour;
  if constexpr (std::is_same_v<U, Collider>) return kKindCollider;
  if constexpr (std::is_same_v<U, RectTransform>) return kKindRectTransform;
  if constexpr (std::is_same_v<U, TriggerBody>) return kKindTriggerBody;
  if constexpr (std::is_same_v<U, Canvas>) return kKindCanvas;
  return 0;
}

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

  // Keeps a signal connection for this behaviour's life: it disconnects when the behaviour is
  // destroyed (right after onDestroy), so a listener never outlives the object it calls.
  void keep(Connection connection) { kept_ += std::move(connection); }

 protected:
  Behaviour() { kinds_ |= kKindBehaviour; }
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
  bool startInBatch_ = false;  // startSlot_ indexes the batch being started
  int updateSlot_ = -1;
  int lateSlot_ = -1;
  int startSlot_ = -1;
  Engine* engine_ = nullptr;
  ConnectionList kept_;
};

}  // namespace rb
