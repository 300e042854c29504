/*
 * Settles which scene to use, creates the "Load" node in it, then runs the two steps its caller
 * passed in, switcher first.
 */
#include "ui/Utilitys.h"

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace rb {

Node* Utilitys::Init(Scene* scene, const std::function<void(Node& load)>& attachSceneSwitcher,
                     const std::function<void()>& initNotificationSender) {
  // Without a running engine a null scene stays null and ends in the error below.
  if (!scene && Engine::exists()) {
    scene = Engine::current().scenes().entryScene();
    if (!scene) scene = Engine::current().scenes().activeScene();
  }
  if (!scene) {
    log::error("Utilitys.Init: no scene to hold the \"Load\" object");
    return nullptr;
  }
  Node* load = scene->createNode("Load");
  if (attachSceneSwitcher) attachSceneSwitcher(*load);
  if (initNotificationSender) initNotificationSender();
  return load;
}

}  // namespace rb
