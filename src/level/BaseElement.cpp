#include "level/BaseElement.h"

#include "level/BaseDotController.h"
#include "platform/scene/Node.h"
#include "platform/scene/Physics.h"

namespace rb {

void BaseElement::Initialize() {
  gameControllerForRuntime = dynamic_cast<BaseDotController*>(BaseGameController::theCtrl);
  themeController = gameControllerForRuntime ? gameControllerForRuntime->GetThemeController() : nullptr;
  collider = node()->getComponent<Collider>();
  triggered = false;
  update = true;
  cacheX = node()->localPosition().x;
}

void BaseElement::ResetElement() {
  update = true;
  Vec3 p = node()->localPosition();
  node()->setLocalPosition({cacheX, p.y, p.z});
}

void BaseElement::SetColliderOn(bool on) {
  if (collider) collider->setEnabled(on);
}

bool BaseElement::ColliderOn() const { return !collider || collider->enabled(); }

}  // namespace rb
