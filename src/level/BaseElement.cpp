#include "level/BaseElement.h"

#include "level/BaseDotController.h"
#include "platform/scene/Node.h"
#include "platform/scene/Physics.h"

namespace rb {

void BaseElement::Initialize() {
  // A layout initialises thousands of elements against the same controller.
  static Ref<BaseGameController> castFrom;
  static BaseDotController* castTo = nullptr;
  if (!castFrom || castFrom.get() != BaseGameController::theCtrl) {
    castFrom = Ref<BaseGameController>(BaseGameController::theCtrl);
    castTo = dynamic_cast<BaseDotController*>(BaseGameController::theCtrl);
  }
  gameControllerForRuntime = castTo;
  themeController = gameControllerForRuntime ? gameControllerForRuntime->GetThemeController() : nullptr;
  // A template that made the collider already links it; the lookup is for any other.
  if (!collider || collider->node() != node()) collider = node()->getComponent<Collider>();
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
