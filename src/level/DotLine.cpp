/*
 * Keeps a line's two ends and its tiling in step. An end with a node is moved and read through it,
 * one without is read from an offset, and onChanged tells what draws the line. Init records the
 * rest position that ResetElement returns to.
 */
#include "level/DotLine.h"

#include "level/BaseDotController.h"
#include "platform/scene/Node.h"

namespace rb {

void DotLine::Init(Vec3 up) {
  Initialize();
  const Vec3 own = node()->position();
  if (goUp) goUp->setPosition(up);
  upOffset = up - own;
  if (goDown) goDown->setPosition(own);
  downOffset = {};
  vecZ = own.z;
  startPosition = node()->localPosition();
  onChanged.invoke(*this);
}

Vec3 DotLine::UpPosition() const { return goUp ? goUp->position() : node()->position() + upOffset; }
Vec3 DotLine::DownPosition() const { return goDown ? goDown->position() : node()->position() + downOffset; }

float DotLine::LineMultiple() const {
  return gameControllerForRuntime ? gameControllerForRuntime->tuning.lineMultiple : 1.f;
}

void DotLine::SetMaterialValue(float value) {
  if (!hasMaterial) return;
  startValue = value;
  tilling = value * LineMultiple();
  onChanged.invoke(*this);
}

void DotLine::UpdateLine(Vec3 vec, float value) {
  if (goDown) goDown->setPosition(vec);
  downOffset = vec - node()->position();
  // Counted from startValue, not from the last tilling, so repeated calls don't add up: startValue
  // 4, value -1 and multiple 0.5 give 1.5.
  if (hasMaterial) tilling = (startValue + value) * LineMultiple();
  onChanged.invoke(*this);
}

void DotLine::Show() {
  node()->setActive(true);
  if (goDown) goDown->setPosition(node()->position());
  downOffset = {};
  onChanged.invoke(*this);
}

void DotLine::Hide() { node()->setActive(false); }

void DotLine::ResetElement() {
  BaseElement::ResetElement();
  // Must come before Show, which puts the near end at the line's current position.
  node()->setLocalPosition(startPosition);
  if (hasMaterial) tilling = startValue * LineMultiple();
  Show();
}

Vec3 DotLine::GetPosition() const { return node()->position(); }

}  // namespace rb
