// Switches the level scene: loads the named scene beside the entry scene, unloads the scene
// that was active before (never the entry scene), then makes the new one active.
// One switch at a time: a request made while a switch runs is dropped, callbacks and all.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Instance.h"
#include "platform/scene/Component.h"
#include "platform/scene/Routine.h"

namespace rb {

class SwitchSceneUtility : public Behaviour, public InstanceSlot<SwitchSceneUtility> {
 public:
  using NameAction = std::function<void(const std::string&)>;
  using ProgressAction = std::function<void(const std::string&, float)>;

  void awake() override { claimInstance(); }
  void onDestroy() override { releaseInstance(); }

  // start(name) runs at once, loading(name, progress) every frame of the load, finish(name)
  // once the scene is active. Returns false when the request was dropped.
  bool SwitchTo(const std::string& name, NameAction start, ProgressAction loading, NameAction finish);

  bool isLoading() const { return isLoading_; }
  const std::string& curName() const { return curName_; }

 private:
  Routine Switch();

  std::string curName_;
  bool isLoading_ = false;
  NameAction onStart_;
  ProgressAction onLoading_;
  NameAction onFinish_;
};

}  // namespace rb
