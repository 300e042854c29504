#include "boot/SwitchSceneUtility.h"

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace rb {

bool SwitchSceneUtility::SwitchTo(const std::string& name, NameAction start, ProgressAction loading,
                                  NameAction finish) {
  if (isLoading_) {
    log::warn("scene switch to ", name, " dropped: ", curName_, " is still loading");
    return false;
  }
  curName_ = name;
  onStart_ = std::move(start);
  onLoading_ = std::move(loading);
  onFinish_ = std::move(finish);
  if (onStart_) onStart_(curName_);
  isLoading_ = true;
  Engine::current().scheduler().start(this, Switch());
  return true;
}

Routine SwitchSceneUtility::Switch() {
  auto& scenes = Engine::current().scenes();
  auto op = scenes.loadSceneAdditive(curName_);
  while (!op->isDone) {
    if (onLoading_) onLoading_(curName_, op->progress);
    co_await wait::nextFrame();
  }
  if (op->failed) {
    // An unknown scene leaves the current level in place; the finish action is not called.
    log::error("scene ", curName_, " could not be loaded: ", op->error);
  } else {
    Scene* previous = scenes.activeScene();
    if (previous && previous->buildIndex() != 0) {
      auto unload = scenes.unloadScene(previous);
      // The operation stays alive in this frame; the awaited predicate only borrows it
      // (GCC 12 mishandles owning captures in a co_await temporary).
      SceneOperation* pending = unload.get();
      co_await wait::until([pending] { return pending->isDone; });
    }
    scenes.setActiveScene(scenes.getScene(curName_));
    if (onFinish_) onFinish_(curName_);
  }
  isLoading_ = false;
  curName_.clear();
  onStart_ = nullptr;
  onLoading_ = nullptr;
  onFinish_ = nullptr;
}

}  // namespace rb
