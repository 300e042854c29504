/*
 * Takes the tapped dots through a pass: Init shows the dot, Hit judges it and leaves the remnant,
 * and ResetElement readies it for another pass. The two role switches also turn their collider off
 * when used, so their resets must turn it on again.
 */
#include "level/DotThrough.h"

#include "level/BaseDotController.h"
#include "level/StateAnimator.h"
#include "platform/scene/Node.h"

namespace rb {

void TapDot::Init(Node* hint) {
  goGuide = hint;
  if (hint) guideOffset = hint->localPosition() - node()->localPosition();
  Initialize();
  ShowHide(true);
}

void TapDot::Hit(bool effectAlways) {
  Tile::Click();
  isDisable = true;
  ShowHide(false);
  if (goEffect && (effectAlways || comboType == 1)) goEffect->Play();
  ShowGuide(false);
}

void TapDot::ResetElement() {
  Tile::ResetElement();
  ShowHide(true);
  ShowGuide(true);
}

void DotPartaking::Init(Node* hint) {
  TapDot::Init(hint);
  isChange = false;
}

void DotPartaking::ResetElement() {
  TapDot::ResetElement();
  isChange = false;
}

void DotRoleSwitch::Init(Node* hint) {
  TapDot::Init(hint);
  isChange = false;
}

void DotRoleSwitch::Click() {
  SetColliderOn(false);
  Hit(true);
}

void DotRoleSwitch::ResetElement() {
  TapDot::ResetElement();
  SetColliderOn(true);
  isChange = false;
}

void DotAutoRoleSwitch::TriggerEnter(BaseBall* runner) {
  // The collider doubles as the once-per-pass flag: after the first touch, further ones end here
  // until the reset.
  if (!ColliderOn()) return;
  if (gameControllerForRuntime) gameControllerForRuntime->PartnerChange(runner, false);
  SetColliderOn(false);
}

void DotAutoRoleSwitch::ResetElement() {
  Tile::ResetElement();
  SetColliderOn(true);
}

}  // namespace rb
