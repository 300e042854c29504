// Scenes: the entry scene (build index 0) lives for the whole run; level scenes are built by
// code from a registered name, loaded beside it and replace each other.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Node.h"

namespace rb {

class Engine;

class Scene final : public Object {
 public:
  Scene(std::string name, int buildIndex);
  ~Scene() override;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  // The invisible root; top-level nodes are its children.
  Node* root() const { return root_.get(); }
  Node* createNode(std::string name) { return root_->createChild(std::move(name)); }
  // First node (depth first) carrying the tag, or nullptr.
  Node* findWithTag(std::string_view tag) const;
  Node* find(std::string_view path) const { return root_->find(path); }
  bool isLoaded() const { return loaded_; }

 private:
  friend class SceneManager;
  std::string name_;
  int buildIndex_;
  std::unique_ptr<Node> root_;
  bool loaded_ = false;
};

// Progress of a scene load or unload, read each frame by the caller.
struct SceneOperation {
  float progress = 0;
  bool isDone = false;
  bool failed = false;
  std::string error;
};

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  explicit SceneManager(Engine& engine);
  ~SceneManager();

  // Registers a buildable scene under `name` with its build index (0 = the entry scene).
  void registerScene(const std::string& name, int buildIndex, Builder builder);
  bool hasScene(const std::string& name) const { return builders_.count(name) != 0; }

  // Builds the entry scene at once; it is loaded and active afterwards.
  Scene* loadEntryScene(const std::string& name);
  // Builds scene `name` beside the open ones over the next frames. The returned operation
  // reports progress and completes in a later frame; the new scene is not made active.
  std::shared_ptr<SceneOperation> loadSceneAdditive(const std::string& name);
  // Destroys a scene (never the entry scene) over the next frame.
  std::shared_ptr<SceneOperation> unloadScene(Scene* scene);

  Scene* activeScene() const { return active_; }
  void setActiveScene(Scene* s) { active_ = s; }
  Scene* entryScene() const { return entry_; }
  Scene* getScene(const std::string& name) const;
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }

  // Advances pending loads and unloads (called once per frame by the engine).
  void update();
  // Destroys every scene (at shutdown).
  void clear();

 private:
  struct Pending {
    std::string name;
    std::shared_ptr<SceneOperation> op;
    Scene* unloadTarget = nullptr;
    int framesLeft = 0;
    int totalFrames = 0;
  };
  [[maybe_unused]] Engine& engine_;
  std::map<std::string, std::pair<int, Builder>> builders_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::vector<Pending> pending_;
  Scene* active_ = nullptr;
  Scene* entry_ = nullptr;
};

}  // namespace rb
