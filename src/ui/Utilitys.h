// The start-up routine of the UI side: a "Load" object in the entry scene (so it lives for the
// whole run and no screen ever shows it) that carries the scene switcher, then the local
// notification sender. Both live in modules above this one, so the program
// installs them here before the boot sequence calls Init; a missing one is skipped.
#pragma once

#include <functional>

namespace rb {

class Node;
class Scene;

class Utilitys {
 public:
  // Adds the scene switcher to the "Load" object.
  static inline std::function<void(Node& load)> attachSceneSwitcher;
  // Initialises the local notification sender.
  static inline std::function<void()> initNotificationSender;

  // Creates the "Load" object in `scene` (the entry scene when null) and runs the two
  // steps in order. Returns the object, or nullptr without a scene.
  static Node* Init(Scene* scene = nullptr);
};

}  // namespace rb
