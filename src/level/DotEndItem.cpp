#include "level/DotEndItem.h"

#include "level/BaseDotController.h"
#include "level/StateAnimator.h"
#include "platform/scene/Node.h"

namespace rb {

void DotEndItem::TriggerEnter(BaseBall* /*runner*/) {
  if (!ColliderOn()) return;  // the partner and the model may touch it in the same frame
  SetColliderOn(false);
  if (goFinalAnimator && goFinalAnimator->node()->activeInHierarchy()) goFinalAnimator->Play("Win");
  if (gameControllerForRuntime) gameControllerForRuntime->WinFinish();
}

void DotEndItem::ResetElement() {
  Tile::ResetElement();
  SetColliderOn(true);
}

void DotEndItem::InitEndAnimator(Vec3 point) {
  if (goEndAnimator) goEndAnimator->setPosition(point);
}

Vec3 DotEndItem::GetEndVec() const { return goEndAnimator ? goEndAnimator->position() : node()->position(); }

}  // namespace rb
