#include "level/Pickable.h"

#include "level/BaseDotController.h"
#include "level/LevelHud.h"
#include "level/StateAnimator.h"
#include "platform/scene/Node.h"

namespace rb {

void Pickable::TriggerEnter(BaseBall* runner) {
  // The runner, its partner and its model all touch pickups; the first contact takes it.
  if (!ColliderOn()) return;
  BaseElement::TriggerEnter(runner);
  SetColliderOn(false);
  auto* ctrl = gameControllerForRuntime;
  if (ctrl && ctrl->hud) ctrl->hud->CreateSkillEffect(node()->position());
  if (goEffect) goEffect->Play();
  if (goModel) goModel->setActive(false);
  if (ctrl) ctrl->OnPick(runner, false);
}

void Pickable::ResetElement() {
  BaseElement::ResetElement();
  if (goModel) goModel->setActive(true);
  SetColliderOn(true);
  node()->setLocalPosition(startPosition);
}

}  // namespace rb
