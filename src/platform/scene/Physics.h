// Trigger contacts between colliders. A node carrying a TriggerBody (the runner) makes the
// colliders under it "moving"; every other collider is static scenery (dots, pickups).
// Each frame the world finds which moving colliders overlap which others and sends
// onTriggerEnter / onTriggerExit to the behaviours on both nodes (and on the body's node).
//
// Static colliders sit in an array sorted by their lowest z. A static collider whose node
// moves is re-filed (the node tells the world when its transform changes), so a frame in
// which nothing static moved costs a binary search per moving collider: the cost stays flat
// however long the track grows.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace rb {

struct Aabb {
  Vec3 min{}, max{};
  bool overlaps(const Aabb& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
};

// Marks a node whose colliders move and look for contacts.
class TriggerBody : public Behaviour {
 public:
  TriggerBody() { kinds_ |= kKindTriggerBody; }
};

class Collider : public Behaviour {
 public:
  ~Collider() override;
  // World-space bounds (recomputed when the node's world transform changed).
  const Aabb& worldBounds();
  bool isMoving() const { return moving_; }
  // The node of the body this collider belongs to (receives events too), or nullptr.
  Node* bodyNode() const { return body_; }

  void awake() override;
  void onEnable() override;
  void onDisable() override;

 protected:
  Collider() { kinds_ |= kKindCollider; }
  virtual Aabb computeBounds() const = 0;
  void markChanged();

 private:
  friend class PhysicsWorld;
  friend class Node;
  void transformChanged();
  Aabb bounds_{};
  uint64_t cachedVersion_ = 0;
  float keyZ_ = 0;        // the min z it is filed under in the static array
  size_t slot_ = 0;       // its index in the static array (checked before use)
  size_t movedSlot_ = 0;  // its index in the moved list while queued
  bool registered_ = false;
  bool queued_ = false;  // waiting in the moved list
  bool moving_ = false;
  Node* body_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  BoxCollider(Vec3 size = {1, 1, 1}, Vec3 center = {}) : size_(size), center_(center) {}
  void setSize(Vec3 s) {
    size_ = s;
    markChanged();
  }
  void setCenter(Vec3 c) {
    center_ = c;
    markChanged();
  }
  Vec3 size() const { return size_; }
  Vec3 center() const { return center_; }

 protected:
  Aabb computeBounds() const override;

 private:
  Vec3 size_, center_;
};

class SphereCollider : public Collider {
 public:
  explicit SphereCollider(float radius = 0.5f, Vec3 center = {}) : radius_(radius), center_(center) {}
  void setRadius(float r) {
    radius_ = r;
    markChanged();
  }
  float radius() const { return radius_; }
  Vec3 worldCenter() const;
  float worldRadius() const;

 protected:
  Aabb computeBounds() const override;

 private:
  float radius_;
  Vec3 center_;
};

class PhysicsWorld {
 public:
  void add(Collider* c);
  void remove(Collider* c);
  // A static collider's node moved: re-file it at the next step.
  void markMoved(Collider* c);
  // Finds contacts and sends enter / exit events.
  void step();
  size_t colliderCount() const { return moving_.size() + staticCount_; }
  size_t contactCount() const { return contacts_.size(); }

 private:
  struct Entry {
    float minZ;
    Collider* c;  // nullptr: removed, compacted at the next step
  };
  bool overlapExact(Collider* a, Collider* b);
  void dispatch(Collider* a, Collider* b, bool enter);
  // Index of c's entry, or -1.
  long findEntry(const Collider* c) const;
  void refile();
  // Points every filed collider at its index after the array was reordered.
  void reindex();

  std::vector<Collider*> moving_;
  std::vector<Entry> statics_;
  std::vector<Collider*> moved_;
  std::set<std::pair<Collider*, Collider*>> contacts_;
  size_t staticCount_ = 0;
  size_t tombstones_ = 0;
  float maxStaticDepth_ = 0;
  bool needsSort_ = false;
};

}  // namespace rb
