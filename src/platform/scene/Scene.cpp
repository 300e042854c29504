/*
 * Builds scenes from registered builder functions, owns them, and destroys them again. The entry
 * scene is built on the spot, while additive loads and unloads are queued as pending operations
 * that update() counts down once per call. The caller and the queue share a SceneOperation,
 * through which progress and completion are reported. A scene joins the list before its builder
 * runs, and only afterwards is it marked loaded and its active state refreshed from the root down.
 */
#include "platform/scene/Scene.h"

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace rb {

Scene::Scene(std::string name, int buildIndex)
    : name_(std::move(name)), buildIndex_(buildIndex), root_(std::make_unique<Node>("__root__")) {
  root_->isSceneRoot_ = true;
  root_->scene_ = this;
}

// The whole tree still exists while the notifications run; only then does resetting the root free
// the nodes.
Scene::~Scene() {
  // Tell every behaviour before memory goes, children first.
  for (auto& c : root_->children_) c->destroyNotify();
  root_.reset();
}

static Node* findTagRec(const Node* n, std::string_view tag) {
  // Tests only descendants, so the invisible root itself is never returned. A child is tested
  // before its own subtree, and that subtree before the next sibling.
  for (auto& c : n->children()) {
    if (c->tag() == tag) return c.get();
    if (Node* f = findTagRec(c.get(), tag)) return f;
  }
  return nullptr;
}

Node* Scene::findWithTag(std::string_view tag) const { return findTagRec(root_.get(), tag); }

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

SceneManager::~SceneManager() { clear(); }

void SceneManager::registerScene(const std::string& name, int buildIndex, Builder builder) {
  builders_[name] = {buildIndex, std::move(builder)};
}

Scene* SceneManager::getScene(const std::string& name) const {
  for (auto& s : scenes_)
    if (s->name() == name) return s.get();
  return nullptr;
}

Scene* SceneManager::loadEntryScene(const std::string& name) {
  auto it = builders_.find(name);
  auto scene = std::make_unique<Scene>(name, 0);
  Scene* raw = scene.get();
  scenes_.push_back(std::move(scene));
  // An unregistered name still gives a loaded but empty entry scene.
  if (it != builders_.end()) it->second.second(*raw);
  raw->loaded_ = true;
  raw->root_->refreshActiveInHierarchy();
  entry_ = raw;
  active_ = raw;
  return raw;
}

std::shared_ptr<SceneOperation> SceneManager::loadSceneAdditive(const std::string& name) {
  auto op = std::make_shared<SceneOperation>();
  if (!builders_.count(name)) {
    op->failed = true;
    op->isDone = true;
    op->error = "no scene named '" + name + "'";
    log::error("scene load failed: ", op->error);
    return op;
  }
  // A few frames of progress so callers see the load advance like a real one.
  pending_.push_back({name, op, nullptr, 3, 3});
  return op;
}

std::shared_ptr<SceneOperation> SceneManager::unloadScene(Scene* scene) {
  auto op = std::make_shared<SceneOperation>();
  if (!scene || scene == entry_) {
    op->failed = true;
    op->isDone = true;
    op->error = scene ? "the entry scene is never unloaded" : "no scene";
    return op;
  }
  pending_.push_back({scene->name(), op, scene, 1, 1});
  return op;
}

void SceneManager::update() {
  // Work on a copy: completions may queue new operations.
  std::vector<Pending> work;
  work.swap(pending_);
  std::vector<Pending> keep;
  for (auto& p : work) {
    if (--p.framesLeft > 0) {
      // A load starts with 3 frames left, so it reports 0.3, then 0.6, and is built on the third
      // update. An unload starts with 1 and is carried out on the first.
      p.op->progress = 0.9f * static_cast<float>(p.totalFrames - p.framesLeft) / static_cast<float>(p.totalFrames);
      keep.push_back(std::move(p));
      continue;
    }
    if (p.unloadTarget) {
      for (auto it = scenes_.begin(); it != scenes_.end(); ++it) {
        if (it->get() == p.unloadTarget) {
          // Moved back to the entry scene before the erase, so code run by the scene's destruction
          // does not see the dying scene as active.
          if (active_ == p.unloadTarget) active_ = entry_;
          scenes_.erase(it);
          break;
        }
      }
    } else {
      // The name was checked when the load was queued and registrations are never removed, so at()
      // finds it.
      auto& [index, builder] = builders_.at(p.name);
      auto scene = std::make_unique<Scene>(p.name, index);
      Scene* raw = scene.get();
      scenes_.push_back(std::move(scene));
      builder(*raw);
      raw->loaded_ = true;
      raw->root_->refreshActiveInHierarchy();
    }
    p.op->progress = 1.f;
    p.op->isDone = true;
  }
  // Operations queued by builders or destructors during this pass line up behind the unfinished
  // ones and get their first countdown in the next update.
  for (auto& p : pending_) keep.push_back(std::move(p));
  pending_ = std::move(keep);
}

void SceneManager::clear() {
  pending_.clear();
  // Level scenes first, the entry scene last.
  while (!scenes_.empty()) scenes_.pop_back();
  active_ = entry_ = nullptr;
}

}  // namespace rb
