/*
 * Records where its node stands when initialised; a reset turns the collider and lit model back
 * on.
 */
#include "level/HoldPointItem.h"

#include "platform/scene/Node.h"

namespace rb {

void HoldPointItem::Initialize() {
  BaseElement::Initialize();
  Vec3 p = node()->position();
  posX = p.x;
  posZ = p.z;
}

void HoldPointItem::ResetElement() {
  BaseElement::ResetElement();
  SetColliderOn(true);
  if (goModel) goModel->setActive(true);
}

}  // namespace rb
