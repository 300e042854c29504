// The scene graph: a node has a name, an active flag, ordered children, a local transform
// with derived world values, and owned components. Parents own children; a node is destroyed
// at the end of the frame in which destroy() was called, with its whole subtree.
//
// UI nodes carry a RectTransform: for them the layout comes from the rectangle (anchors,
// pivot, anchored position, size) and the node's own local position is not used; local
// rotation (about z) and scale still apply.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace rb {

class Scene;
class RectTransform;

class Node final : public Object {
 public:
  explicit Node(std::string name = "Node");
  ~Node() override;
  bool isAlive() const override;

  // ---- identity
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  Scene* scene() const { return scene_; }

  // ---- hierarchy
  Node* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  Node* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  // Creates a child at the end of the list.
  Node* createChild(std::string name);
  // Takes ownership of a detached node (e.g. one built by a template) as the last child.
  Node* addChild(std::unique_ptr<Node> n);
  // Moves this node under `newParent` (nullptr is refused: a node always lives under a root).
  // With worldPositionStays the world position/rotation/scale are kept.
  void setParent(Node* newParent, bool worldPositionStays = false);
  // Detaches this node from its parent and hands it to the caller.
  std::unique_ptr<Node> detach();
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsLastSibling();
  void setAsFirstSibling();
  bool isChildOf(const Node* ancestor) const;
  // Child by a path of names separated by '/': "Model/Node/Ball01/Ball". Inactive nodes count.
  Node* find(std::string_view path) const;
  // First descendant (depth first, this node excluded) with that name.
  Node* findDeep(std::string_view name) const;
  // The path from the scene root, e.g. "UIRoot/Normal/Home/PlayButton".
  std::string path() const;

  // ---- activation
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  // ---- destruction
  // Deactivates now; removes and deletes the subtree at the end of the frame.
  void destroy();
  bool isDestroyed() const { return destroyed_; }
  // Deletes at once. Never call from inside the node's own callbacks.
  static void destroyImmediate(Node* n);

  // ---- transform (local)
  Vec3 localPosition() const { return localPos_; }
  void setLocalPosition(Vec3 p);
  Quat localRotation() const { return localRot_; }
  void setLocalRotation(Quat q);
  Vec3 localEulerAngles() const { return localRot_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);
  void setLocalScale(float s) { setLocalScale({s, s, s}); }

  // ---- transform (world)
  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  Vec3 lossyScale() const;
  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const { return localToWorld().inverse(); }
  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  Vec3 transformPoint(Vec3 p) const { return localToWorld().transformPoint(p); }
  Vec3 inverseTransformPoint(Vec3 p) const { return worldToLocal().transformPoint(p); }
  void translate(Vec3 d) { setLocalPosition(localPos_ + d); }
  // Bumped whenever the world transform of this node may have changed.
  uint64_t worldVersion() const;

  // ---- components
  template <typename T, typename... Args>
  T* addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attachComponent(std::move(c));
    return raw;
  }
  template <typename T>
  T* getComponent() const {
    for (auto& c : components_)
      if (T* t = componentAs<T>(c.get())) return t;
    return nullptr;
  }
  // c as a T, or nullptr; what dynamic_cast<T*> answers, without its hierarchy walk when a
  // kind bit or the exact class settles it.
  template <typename T>
  static T* componentAs(Component* c) {
    constexpr uint8_t need = componentKindsOf<T>();
    if constexpr (need != 0) {
      if ((c->kinds() & need) != need) return nullptr;
      if constexpr (componentOwnKind<T>() != 0) return static_cast<T*>(c);
    }
    if constexpr (std::is_base_of_v<Component, T> && requires { static_cast<T*>(c); }) {
      if (&typeid(*c) == &typeid(T)) return static_cast<T*>(c);
    }
    return dynamic_cast<T*>(c);
  }
  template <typename T>
  T* getOrAddComponent() {
    if (T* t = getComponent<T>()) return t;
    return addComponent<T>();
  }
  template <typename T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (T* t = getComponent<T>()) return t;
    for (auto& ch : children_) {
      if (!includeInactive && !ch->activeSelf()) continue;
      if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <typename T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    for (auto& c : components_)
      if (T* t = componentAs<T>(c.get())) out.push_back(t);
    for (auto& ch : children_)
      if (includeInactive || ch->activeSelf()) ch->getComponentsInChildren<T>(out, includeInactive);
  }
  template <typename T>
  T* getComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (T* t = n->getComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Removes and deletes a component (its behaviour callbacks run as for a destroyed node).
  void removeComponent(Component* c);
  RectTransform* rectTransform() const { return rect_; }

 private:
  friend class Scene;
  friend class SceneManager;
  friend class Engine;
  friend class RectTransform;
  void attachComponent(std::unique_ptr<Component> c);
  void refreshActiveInHierarchy();
  void setSceneRecursive(Scene* s);
  void markWorldDirty();
  void destroyNotify();  // onDisable/onDestroy over the subtree, children first
  void updateWorld() const;
  // This node's index among its parent's children (the parent must hold it), or npos.
  size_t slotInParent() const;
  // Detaches and deletes these children, in this order, with one pass over the list.
  void deleteChildren(const std::vector<Node*>& doomed);
  // Takes a destroyed node out of its parent and frees it with its subtree: it was told of its
  // end already, so nothing walks it before its destructors do.
  void freeDestroyed();

  std::string name_, tag_;
  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  RectTransform* rect_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyed_ = false;
  bool isSceneRoot_ = false;
  uint16_t colliders_ = 0;          // collider components on this node (they hear about moves)
  mutable size_t siblingHint_ = 0;  // where it was last seen among its siblings
  bool leaving_ = false;            // taken off its parent with a batch of siblings

  Vec3 localPos_{};
  Quat localRot_{};
  Vec3 localScale_{1, 1, 1};
  mutable Mat4 world_{};
  mutable bool worldDirty_ = true;
  mutable uint64_t worldVersion_ = 1;
};

}  // namespace rb
