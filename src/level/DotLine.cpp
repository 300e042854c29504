#include "level/DotLine.h"

#include "level/BaseDotController.h"
#include "platform/scene/Node.h"

namespace rb {

void DotLine::Init(Vec3 up) {
  Initialize();
  if (goUp) goUp->setPosition(up);
  if (goDown) {
    goDown->setPosition(node()->position());
    vecZ = goDown->position().z;
  } else {
    vecZ = node()->position().z;
  }
  startPosition = node()->localPosition();
}

float DotLine::LineMultiple() const {
  return gameControllerForRuntime ? gameControllerForRuntime->tuning.lineMultiple : 1.f;
}

void DotLine::SetMaterialValue(float value) {
  if (!hasMaterial) return;
  startValue = value;
  tilling = value * LineMultiple();
}

void DotLine::UpdateLine(Vec3 vec, float value) {
  if (goDown) goDown->setPosition(vec);
  if (hasMaterial) tilling = (startValue + value) * LineMultiple();
}

void DotLine::Show() {
  node()->setActive(true);
  if (goDown) goDown->setPosition(node()->position());
}

void DotLine::Hide() { node()->setActive(false); }

void DotLine::ResetElement() {
  BaseElement::ResetElement();
  node()->setLocalPosition(startPosition);
  Show();
  if (hasMaterial) tilling = startValue * LineMultiple();
}

Vec3 DotLine::GetPosition() const { return node()->position(); }

}  // namespace rb
