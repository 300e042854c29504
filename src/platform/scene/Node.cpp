#include "platform/scene/Node.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Physics.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Scene.h"

namespace rb {

namespace {

// Walks over the tree that run callbacks hold raw pointers to a snapshot of children and
// behaviours. While any such walk is under way, whatever is freed is noted here, and a
// snapshot entry on this list is skipped: exactly the entries a weak reference would report
// gone, without a lifetime token per object.
thread_local int g_walkDepth = 0;
thread_local std::vector<const void*> g_freedInWalk;

void noteFreed(const void* p) {
  if (g_walkDepth > 0) g_freedInWalk.push_back(p);
}

// Freed since entry `from` of the list was the newest (a walk's snapshot is alive when taken;
// an address freed earlier and reused since is somebody new).
bool freedSince(size_t from, const void* p) {
  if (g_freedInWalk.size() <= from) return false;
  return std::find(g_freedInWalk.begin() + long(from), g_freedInWalk.end(), p) != g_freedInWalk.end();
}

// Snapshot stacks shared by nested walks (a callback may activate other subtrees); a walk
// pushes its entries above the caller's and drops them when done. Entries are read by index
// since a nested walk may grow the vector.
thread_local std::vector<Behaviour*> g_scratchBehaviours;
thread_local std::vector<Node*> g_scratchNodes;

template <typename T>
struct ScratchFrame {
  explicit ScratchFrame(std::vector<T*>& v) : stack(v), begin(v.size()), freedMark(g_freedInWalk.size()) {
    ++g_walkDepth;
  }
  ~ScratchFrame() {
    stack.resize(begin);
    if (--g_walkDepth == 0) g_freedInWalk.clear();
  }
  ScratchFrame(const ScratchFrame&) = delete;
  ScratchFrame& operator=(const ScratchFrame&) = delete;
  void push(T* p) { stack.push_back(p); }
  size_t size() const { return stack.size(); }
  T* operator[](size_t i) const { return stack[i]; }
  bool freed(const void* p) const { return freedSince(freedMark, p); }
  std::vector<T*>& stack;
  const size_t begin;
  const size_t freedMark;
};

}  // namespace

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
  if (g_walkDepth > 0) {
    noteFreed(this);
    for (auto& c : components_) noteFreed(c.get());
  }
  // Children go first so their components can still see this node while they die.
  children_.clear();
  components_.clear();
}

bool Node::isAlive() const { return !destroyed_; }

Node* Node::createChild(std::string name) { return addChild(std::make_unique<Node>(std::move(name))); }

Node* Node::addChild(std::unique_ptr<Node> n) {
  if (!n) return nullptr;
  Node* raw = n.get();
  assert(raw != this && !isChildOf(raw) && "a node cannot become its own descendant");
  raw->parent_ = this;
  // Most nodes hold a model and a remnant or nothing at all: skip the 1-to-2 regrowth.
  if (children_.empty()) children_.reserve(2);
  raw->siblingHint_ = children_.size();
  children_.push_back(std::move(n));
  raw->setSceneRecursive(scene_);
  raw->markWorldDirty();
  raw->refreshActiveInHierarchy();
  return raw;
}

std::unique_ptr<Node> Node::detach() {
  if (!parent_) return nullptr;
  auto& sib = parent_->children_;
  const size_t slot = slotInParent();
  if (slot == std::string::npos) return nullptr;
  std::unique_ptr<Node> self = std::move(sib[slot]);
  sib.erase(sib.begin() + long(slot));
  parent_ = nullptr;
  setSceneRecursive(nullptr);
  refreshActiveInHierarchy();
  markWorldDirty();
  return self;
}

void Node::freeDestroyed() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  const size_t slot = slotInParent();
  if (slot == std::string::npos) return;
  std::unique_ptr<Node> self = std::move(sib[slot]);
  sib.erase(sib.begin() + long(slot));
  parent_ = nullptr;
  self.reset();
}

void Node::deleteChildren(const std::vector<Node*>& doomed) {
  for (size_t k = 0; k < doomed.size(); ++k) {
    doomed[k]->leaving_ = true;
    doomed[k]->siblingHint_ = k;  // its place in the deletion order from here on
  }
  std::vector<std::unique_ptr<Node>> owned(doomed.size());
  size_t w = 0;
  for (size_t r = 0; r < children_.size(); ++r) {
    if (children_[r]->leaving_) {
      Node* n = children_[r].get();
      owned[n->siblingHint_] = std::move(children_[r]);
    } else {
      if (w != r) children_[w] = std::move(children_[r]);
      ++w;
    }
  }
  children_.resize(w);
  // As detach() would leave each one, then gone. A destroyed subtree has been told already
  // (disabled, destroyed, inactive): nothing can see its scene or its transform any more, so it
  // is freed in the one pass of its destructors rather than walked three more times first.
  for (auto& n : owned) {
    n->leaving_ = false;
    n->parent_ = nullptr;
    if (!n->destroyed_) {
      n->setSceneRecursive(nullptr);
      n->refreshActiveInHierarchy();
      n->markWorldDirty();
    }
    n.reset();
  }
}

void Node::setParent(Node* newParent, bool worldPositionStays) {
  if (!newParent) {
    log::warn("setParent(nullptr) refused for node ", name_);
    return;
  }
  if (newParent == parent_) return;
  if (newParent == this || newParent->isChildOf(this)) {
    log::error("setParent would make ", name_, " its own descendant; refused");
    return;
  }
  Vec3 wp{}, ws{};
  Quat wr{};
  if (worldPositionStays) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  std::unique_ptr<Node> self;
  if (parent_) {
    auto& sib = parent_->children_;
    const size_t slot = slotInParent();
    self = std::move(sib[slot]);
    sib.erase(sib.begin() + long(slot));
  } else {
    log::error("setParent on a node that is not owned by a parent: ", name_);
    return;
  }
  parent_ = newParent;
  siblingHint_ = newParent->children_.size();
  newParent->children_.push_back(std::move(self));
  setSceneRecursive(newParent->scene_);
  if (worldPositionStays) {
    Quat pr = newParent->rotation();
    Vec3 ps = newParent->lossyScale();
    localRot_ = pr.inverse() * wr;
    localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
    localPos_ = newParent->inverseTransformPoint(wp);
  }
  markWorldDirty();
  refreshActiveInHierarchy();
}

size_t Node::slotInParent() const {
  auto& sib = parent_->children_;
  // Right unless an earlier sibling left or moved since; removals in any other order (the
  // last first, say) then cost no scan.
  if (siblingHint_ < sib.size() && sib[siblingHint_].get() == this) return siblingHint_;
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) {
      siblingHint_ = i;
      return i;
    }
  return std::string::npos;
}

int Node::siblingIndex() const {
  if (!parent_) return 0;
  const size_t slot = slotInParent();
  return slot == std::string::npos ? 0 : static_cast<int>(slot);
}

void Node::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  int cur = siblingIndex();
  index = std::clamp(index, 0, static_cast<int>(sib.size()) - 1);
  if (cur == index) return;
  std::unique_ptr<Node> self = std::move(sib[cur]);
  sib.erase(sib.begin() + cur);
  sib.insert(sib.begin() + index, std::move(self));
  siblingHint_ = static_cast<size_t>(index);
}

void Node::setAsLastSibling() { setSiblingIndex(parent_ ? static_cast<int>(parent_->children_.size()) - 1 : 0); }
void Node::setAsFirstSibling() { setSiblingIndex(0); }

bool Node::isChildOf(const Node* ancestor) const {
  for (const Node* p = parent_; p; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

Node* Node::find(std::string_view path) const {
  const Node* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty()) {
      if (slash == std::string_view::npos) break;
      start = slash + 1;
      continue;
    }
    const Node* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    cur = next;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return cur == this ? (path.empty() ? const_cast<Node*>(this) : nullptr) : const_cast<Node*>(cur);
}

Node* Node::findDeep(std::string_view name) const {
  for (auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (Node* n = c->findDeep(name)) return n;
  }
  return nullptr;
}

std::string Node::path() const {
  if (isSceneRoot_) return {};
  std::string p = name_;
  for (const Node* n = parent_; n && !n->isSceneRoot_; n = n->parent_) p = n->name_ + "/" + p;
  return p;
}

// ---------------------------------------------------------------- activation

void Node::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  refreshActiveInHierarchy();
}

void Node::refreshActiveInHierarchy() {
  bool now;
  if (isSceneRoot_)
    now = activeSelf_ && scene_ && scene_->isLoaded() && !destroyed_;
  else
    now = activeSelf_ && parent_ && parent_->activeInHierarchy_ && !destroyed_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Callbacks may add components or children, move nodes or free them: walk snapshots.
  if (!components_.empty()) {
    ScratchFrame<Behaviour> bs(g_scratchBehaviours);
    for (auto& c : components_)
      if (auto* b = componentAs<Behaviour>(c.get())) bs.push(b);
    const size_t end = bs.size();
    for (size_t i = bs.begin; i < end; ++i) {
      Behaviour* b = bs[i];
      if (bs.freed(b) || b->node() != this) continue;
      if (activeInHierarchy_ != now) break;  // a callback flipped us back
      if (now)
        b->lifecycleActivate();
      else
        b->lifecycleDeactivate();
    }
  }
  if (!children_.empty()) {
    ScratchFrame<Node> kids(g_scratchNodes);
    for (auto& c : children_) kids.push(c.get());
    const size_t end = kids.size();
    for (size_t i = kids.begin; i < end; ++i) {
      Node* n = kids[i];
      if (!kids.freed(n) && n->parent_ == this) n->refreshActiveInHierarchy();
    }
  }
}

void Node::setSceneRecursive(Scene* s) {
  if (scene_ == s) return;
  scene_ = s;
  for (auto& c : children_) c->setSceneRecursive(s);
}

// ---------------------------------------------------------------- destruction

void Node::destroy() {
  if (destroyed_) return;
  if (isSceneRoot_) {
    log::error("the root of a scene cannot be destroyed; unload the scene instead");
    return;
  }
  destroyNotify();
  if (Engine::exists()) Engine::current().queueDestroy(this);
}

void Node::destroyNotify() {
  if (destroyed_) return;
  // Disable first (as if deactivated), then mark dead so tasks and tweens linked to the
  // subtree stop at once, then tell every behaviour, children first.
  if (activeInHierarchy_) {
    bool saved = activeSelf_;
    activeSelf_ = false;
    refreshActiveInHierarchy();
    activeSelf_ = saved;
  }
  destroyed_ = true;
  if (!children_.empty()) {
    ScratchFrame<Node> kids(g_scratchNodes);
    for (auto& c : children_) kids.push(c.get());
    const size_t end = kids.size();
    for (size_t i = kids.begin; i < end; ++i)
      if (!kids.freed(kids[i])) kids[i]->destroyNotify();
  }
  for (auto& c : components_) {
    if (auto* b = componentAs<Behaviour>(c.get())) {
      if (!b->destroyed_) {
        b->destroyed_ = true;
        if (b->awoken_) b->onDestroy();
        b->kept_.clear();
      }
    }
  }
}

void Node::destroyImmediate(Node* n) {
  if (!n) return;
  n->destroyNotify();
  if (n->parent_) {
    auto owned = n->detach();  // deleted here
  }
}

// ---------------------------------------------------------------- components

void Node::attachComponent(std::unique_ptr<Component> c) {
  c->node_ = this;
  Component* raw = c.get();
  if (auto* rt = componentAs<RectTransform>(raw)) rect_ = rt;
  if (raw->kinds() & kKindCollider) ++colliders_;
  // A behaviour and its collider (and a helper or two) is the usual set: grow once.
  if (components_.empty()) components_.reserve(4);
  components_.push_back(std::move(c));
  if (activeInHierarchy_)
    if (auto* b = componentAs<Behaviour>(raw)) b->lifecycleActivate();
}

void Node::removeComponent(Component* c) {
  auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
  if (it == components_.end()) return;
  if (auto* b = componentAs<Behaviour>(c)) {
    b->lifecycleDeactivate();
    if (!b->destroyed_) {
      b->destroyed_ = true;
      if (b->awoken_) b->onDestroy();
      b->kept_.clear();
    }
  }
  if (rect_ == c) rect_ = nullptr;
  noteFreed(c);
  if (c->kinds() & kKindCollider) --colliders_;
  // Removal during iteration over components_ is not expected from game code.
  components_.erase(std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; }));
}

// ---------------------------------------------------------------- transform

void Node::markWorldDirty() {
  if (worldDirty_) return;  // descendants of a dirty node are dirty already
  worldDirty_ = true;
  ++worldVersion_;
  if (colliders_)
    for (auto& c : components_)
      if (auto* col = componentAs<Collider>(c.get())) col->transformChanged();
  for (auto& c : children_) c->markWorldDirty();
}

uint64_t Node::worldVersion() const {
  localToWorld();  // observe a clean transform, so the next change is sure to bump it
  return worldVersion_;
}

void Node::updateWorld() const {
  Mat4 local = Mat4::trs(localPos_, localRot_, localScale_);
  world_ = parent_ ? parent_->localToWorld() * local : local;
  worldDirty_ = false;
}

const Mat4& Node::localToWorld() const {
  if (worldDirty_) updateWorld();
  return world_;
}

void Node::setLocalPosition(Vec3 p) {
  localPos_ = p;
  markWorldDirty();
}

void Node::setLocalRotation(Quat q) {
  localRot_ = q;
  markWorldDirty();
}

void Node::setLocalScale(Vec3 s) {
  localScale_ = s;
  markWorldDirty();
}

Vec3 Node::position() const {
  const Mat4& m = localToWorld();
  return {m.m[12], m.m[13], m.m[14]};
}

void Node::setPosition(Vec3 p) {
  if (parent_)
    setLocalPosition(parent_->inverseTransformPoint(p));
  else
    setLocalPosition(p);
}

Quat Node::rotation() const { return parent_ ? parent_->rotation() * localRot_ : localRot_; }

void Node::setRotation(Quat q) { setLocalRotation(parent_ ? parent_->rotation().inverse() * q : q); }

Vec3 Node::lossyScale() const {
  Vec3 s = localScale_;
  for (const Node* p = parent_; p; p = p->parent_) s = Vec3::scale(s, p->localScale_);
  return s;
}

}  // namespace rb
