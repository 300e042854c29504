// The start-up routine of the UI side: a "Load" object in the entry scene (so it lives for the
// whole run and no screen ever shows it) that carries the scene switcher, then the local
// notification sender. Both live in modules above this one: the boot sequence, which calls
// Init, hands the two steps in.
#pragma once

#include <functional>

namespace rb {

class Node;
class Scene;

class Utilitys {
 public:
  // Creates the "Load" object in `scene` (the entry scene when null), adds the scene switcher
  // to it (`attachSceneSwitcher`), then initialises the local notification sender
  // (`initNotificationSender`). Returns the object, or nullptr without a scene.
  static Node* Init(Scene* scene, const std::function<void(Node& load)>& attachSceneSwitcher,
                    const std::function<void()>& initNotificationSender);
};

}  // namespace rb
