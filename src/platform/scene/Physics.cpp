/*
 * Keeps track of which colliders overlap and tells the behaviours on their nodes when an overlap
 * begins or ends. Colliders without a moving body sit in a list sorted by lowest world z, while
 * moving ones are in a plain list tested on every step. Enabling, disabling and transform changes
 * only edit the lists or queue work. The next step() first brings the sorted list up to date, then
 * gathers the overlapping pairs and compares them with the previous step's pairs to find exits and
 * enters.
 */
#include "platform/scene/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace rb {

// The world holds raw pointers, so a collider still registered at its death has to be taken out
// here.
Collider::~Collider() {
  if (registered_ && Engine::exists()) Engine::current().physics().remove(this);
}

void Collider::awake() {
  // The search starts at this collider's own node, so a TriggerBody beside it counts as well as
  // one on an ancestor.
  TriggerBody* b = node()->getComponentInParent<TriggerBody>();
  moving_ = b != nullptr;
  body_ = b ? b->node() : nullptr;
}

void Collider::onEnable() {
  if (Engine::exists()) Engine::current().physics().add(this);
}

void Collider::onDisable() {
  if (registered_ && Engine::exists()) Engine::current().physics().remove(this);
}

void Collider::markChanged() {
  // A node's version starts at 1 and only grows, so 0 can never match and the next worldBounds()
  // recomputes.
  cachedVersion_ = 0;
  transformChanged();
}

void Collider::transformChanged() {
  // Moving colliders need no queueing, since step() asks for their bounds each time.
  if (registered_ && !moving_ && !queued_ && Engine::exists()) Engine::current().physics().markMoved(this);
}

const Aabb& Collider::worldBounds() {
  // Reading the version also brings the node's transform up to date. Without that,
  // markWorldDirty() would return early on the next move and the collider would not hear of it.
  uint64_t v = node()->worldVersion();
  if (v != cachedVersion_) {
    bounds_ = computeBounds();
    cachedVersion_ = v;
  }
  return bounds_;
}

Aabb BoxCollider::computeBounds() const {
  const Mat4& m = node()->localToWorld();
  Vec3 h = size_ * 0.5f;
  Aabb a{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
  // The three bits of i choose the sign on each axis: i = 5 gives +x, -y, +z. All eight corners
  // are needed because under rotation any of them may be the extreme one.
  for (int i = 0; i < 8; ++i) {
    Vec3 corner{center_.x + ((i & 1) ? h.x : -h.x), center_.y + ((i & 2) ? h.y : -h.y),
                center_.z + ((i & 4) ? h.z : -h.z)};
    Vec3 w = m.transformPoint(corner);
    a.min = {std::min(a.min.x, w.x), std::min(a.min.y, w.y), std::min(a.min.z, w.z)};
    a.max = {std::max(a.max.x, w.x), std::max(a.max.y, w.y), std::max(a.max.z, w.z)};
  }
  return a;
}

Vec3 SphereCollider::worldCenter() const { return node()->transformPoint(center_); }

float SphereCollider::worldRadius() const {
  Vec3 s = node()->lossyScale();
  // The largest scale by magnitude keeps it a sphere under uneven or mirrored scale: radius 0.5
  // with scale (1, -3, 2) gives 1.5.
  return radius_ * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Aabb SphereCollider::computeBounds() const {
  Vec3 c = worldCenter();
  float r = worldRadius();
  return {c - Vec3{r, r, r}, c + Vec3{r, r, r}};
}

// ---------------------------------------------------------------- world

void PhysicsWorld::add(Collider* c) {
  if (c->registered_) return;
  c->registered_ = true;
  c->queued_ = false;
  if (c->isMoving()) {
    moving_.push_back(c);
    return;
  }
  const Aabb& b = c->worldBounds();
  c->keyZ_ = b.min.z;
  // remove() doesn't lower this depth, so it may exceed what is present; that widens the search in
  // step() but misses nothing.
  maxStaticDepth_ = std::max(maxStaticDepth_, b.max.z - b.min.z);
  c->slot_ = statics_.size();
  statics_.push_back({c->keyZ_, c});
  ++staticCount_;
  needsSort_ = true;
}

// Tries the remembered slot first, then a binary search by keyZ_ if the list is sorted, then a
// full scan. keyZ_ must still equal the entry's minZ for the binary search to work.
long PhysicsWorld::findEntry(const Collider* c) const {
  if (c->slot_ < statics_.size() && statics_[c->slot_].c == c) return static_cast<long>(c->slot_);
  if (!needsSort_) {
    auto it = std::lower_bound(statics_.begin(), statics_.end(), c->keyZ_,
                               [](const Entry& e, float z) { return e.minZ < z; });
    for (; it != statics_.end() && it->minZ == c->keyZ_; ++it)
      if (it->c == c) return it - statics_.begin();
  }
  for (size_t i = 0; i < statics_.size(); ++i)
    if (statics_[i].c == c) return static_cast<long>(i);
  return -1;
}

void PhysicsWorld::remove(Collider* c) {
  if (!c->registered_) return;
  c->registered_ = false;
  if (c->isMoving()) {
    std::erase(moving_, c);
  } else {
    long i = findEntry(c);
    if (i >= 0) {
      // Blanking the entry rather than erasing it keeps the other colliders' slots and the sort
      // order valid until refile().
      statics_[i].c = nullptr;
      ++tombstones_;
      --staticCount_;
    }
    // The queue holds raw pointers too, so its entry is blanked lest refile() touch a collider
    // that is gone.
    if (c->queued_ && c->movedSlot_ < moved_.size() && moved_[c->movedSlot_] == c) moved_[c->movedSlot_] = nullptr;
    c->queued_ = false;
  }
  // Contacts with a collider that is gone end silently.
  for (auto it = contacts_.begin(); it != contacts_.end();) {
    if (it->first == c || it->second == c)
      it = contacts_.erase(it);
    else
      ++it;
  }
}

void PhysicsWorld::markMoved(Collider* c) {
  if (!c->registered_ || c->isMoving() || c->queued_) return;
  c->queued_ = true;
  c->movedSlot_ = moved_.size();
  moved_.push_back(c);
}

void PhysicsWorld::refile() {
  // Moved statics leave their old place (a tombstone) and are filed again at their new z.
  std::vector<Entry> inserts;
  for (Collider* c : moved_) {
    if (!c) continue;  // removed while queued
    c->queued_ = false;
    if (!c->registered_) continue;
    // The old entry has to be found before keyZ_ is overwritten below, as the lookup relies on the
    // old key.
    long i = findEntry(c);
    if (i >= 0) {
      statics_[i].c = nullptr;
      ++tombstones_;
    }
    const Aabb& b = c->worldBounds();
    c->keyZ_ = b.min.z;
    maxStaticDepth_ = std::max(maxStaticDepth_, b.max.z - b.min.z);
    inserts.push_back({c->keyZ_, c});
  }
  moved_.clear();
  if (tombstones_) {
    std::erase_if(statics_, [](const Entry& e) { return e.c == nullptr; });
    tombstones_ = 0;
  }
  // A large batch is cheaper to append and sort once than to insert singly, each insertion
  // shifting the tail. After add() the list may be out of order, so only a full sort will do.
  if (inserts.size() > 32 || needsSort_) {
    statics_.insert(statics_.end(), inserts.begin(), inserts.end());
    std::sort(statics_.begin(), statics_.end(), [](const Entry& a, const Entry& b) { return a.minZ < b.minZ; });
    needsSort_ = false;
  } else {
    for (const Entry& e : inserts) {
      auto it = std::upper_bound(statics_.begin(), statics_.end(), e.minZ,
                                 [](float z, const Entry& x) { return z < x.minZ; });
      statics_.insert(it, e);
    }
  }
  reindex();
}

void PhysicsWorld::reindex() {
  for (size_t i = 0; i < statics_.size(); ++i)
    if (Collider* c = statics_[i].c) c->slot_ = i;
}

bool PhysicsWorld::overlapExact(Collider* a, Collider* b) {
  auto* sa = Node::componentAs<SphereCollider>(a);
  auto* sb = Node::componentAs<SphereCollider>(b);
  if (sa && sb) {
    float r = sa->worldRadius() + sb->worldRadius();
    return (sa->worldCenter() - sb->worldCenter()).sqrLength() <= r * r;
  }
  if (sa || sb) {
    SphereCollider* s = sa ? sa : sb;
    // The box is represented by its world-aligned bounds, so a rotated box is tested as the larger
    // box enclosing it. Clamping the sphere's centre to it gives the nearest point.
    const Aabb& box = (sa ? b : a)->worldBounds();
    Vec3 c = s->worldCenter();
    Vec3 q{std::clamp(c.x, box.min.x, box.max.x), std::clamp(c.y, box.min.y, box.max.y),
           std::clamp(c.z, box.min.z, box.max.z)};
    float r = s->worldRadius();
    return (c - q).sqrLength() <= r * r;
  }
  return true;  // two boxes: their bounds already overlap
}

void PhysicsWorld::dispatch(Collider* a, Collider* b, bool enter) {
  // Each side's node hears about the other side; the moving body's node hears too.
  auto tell = [enter](Node* n, Collider& other) {
    if (!n || !n->isAlive()) return;
    // Callbacks may add or remove components, so the behaviours are copied as weak references and
    // each is checked again just before its call.
    std::vector<Ref<Behaviour>> bs;
    for (auto& c : n->components())
      if (auto* beh = Node::componentAs<Behaviour>(c.get())) bs.emplace_back(beh);
    for (auto& r : bs) {
      Behaviour* beh = r.get();
      if (!beh || !beh->isActiveAndEnabled()) continue;
      if (enter)
        beh->onTriggerEnter(other);
      else
        beh->onTriggerExit(other);
    }
  };
  Ref<Collider> ra(a), rbRef(b);
  tell(a->node(), *b);
  if (a->bodyNode() && a->bodyNode() != a->node() && rbRef.get()) tell(a->bodyNode(), *b);
  if (rbRef.get() && ra.get()) tell(b->node(), *a);
}

void PhysicsWorld::step() {
  if (!moved_.empty() || tombstones_ || needsSort_) refile();
  if (moving_.empty()) {
    contacts_.clear();
    return;
  }
  std::set<std::pair<Collider*, Collider*>> now;
  for (Collider* m : moving_) {
    const Aabb& mb = m->worldBounds();
    // No static is deeper than maxStaticDepth_, so one starting below this ends before the mover
    // begins. With depth 4 and a mover spanning z 10 to 11, the scan covers minZ from 6 to 11.
    float lo = mb.min.z - maxStaticDepth_;
    auto it =
        std::lower_bound(statics_.begin(), statics_.end(), lo, [](const Entry& e, float z) { return e.minZ < z; });
    for (; it != statics_.end() && it->minZ <= mb.max.z; ++it) {
      Collider* s = it->c;
      if (!s) continue;
      // The cached bounds can be read directly because add() or refile() has computed them, and
      // statics that moved were refiled above.
      if (s->bounds_.overlaps(mb) && overlapExact(m, s)) now.insert({m, s});
    }
    for (Collider* o : moving_)
      if (o != m && m < o && o->worldBounds().overlaps(mb) && overlapExact(m, o)) now.insert({m, o});
  }
  if (now.empty() && contacts_.empty()) return;

  // If the last step had A-B and this one has A-C, A-B exits and A-C enters; a pair in both sets
  // causes no event.
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> entered, exited;
  for (auto& p : now)
    if (!contacts_.count(p)) entered.push_back({Ref<Collider>(p.first), Ref<Collider>(p.second)});
  for (auto& p : contacts_)
    if (!now.count(p)) exited.push_back({Ref<Collider>(p.first), Ref<Collider>(p.second)});
  // The new set is stored before any callback runs, so a remove() made from a callback edits the
  // current contacts and is not overwritten afterwards.
  contacts_ = std::move(now);
  // Events may disable or destroy colliders (remove() drops their contacts); check liveness.
  for (auto& [a, b] : exited)
    if (a.get() && b.get()) dispatch(a.get(), b.get(), false);
  for (auto& [a, b] : entered)
    if (a.get() && b.get()) dispatch(a.get(), b.get(), true);
}

}  // namespace rb
