#include "level/Tile.h"

#include <algorithm>

#include "level/BaseDotController.h"
#include "platform/scene/Node.h"
#include "platform/scene/Physics.h"

namespace rb {

void Tile::Initialize() {
  BaseElement::Initialize();
  box = node()->getComponent<BoxCollider>();
  if (box && dotType != DotType::LongPress) {
    const float c = CentreZ();
    startPosZ = c - box->size().z * 0.5f - deviationNumber;
    endPosZ = c + box->size().z * 0.5f;
  }
  isDisable = false;
}

void Tile::Click() { Judge(false); }

void Tile::Judge(bool isLong) {
  const float c = CentreZ();
  const float max = c + perfectSection;
  const float min = c - (isLong ? perfectLongDown : perfectSection);
  comboType = gameControllerForRuntime ? gameControllerForRuntime->PerfectSection(max, min, this, isLong) : 0;
}

bool Tile::IsRange(float z) const {
  const float lo = (lineStartPos ? lineStartPos->position().z : CentreZ()) - faultTolerantDowmNumber;
  const float hi = (lineEndPos ? lineEndPos->position().z : CentreZ()) + faultTolerantUpNumber;
  return lo <= z && z <= hi;
}

bool Tile::IsRemoveAt(float z) const {
  return z >= (lineEndPos ? lineEndPos->position().z : CentreZ()) + faultTolerantUpNumber;
}

static Vec3 AnchorOr(const Node* anchor, const Node* self) {
  return anchor ? anchor->position() : self->position();
}

Vec3 Tile::GetComboPos(int type) const { return AnchorOr(type == 1 ? leftComboPos : rightComboPos, node()); }

Vec3 Tile::GetComboPosGreat(int type) const {
  return AnchorOr(type == 1 ? leftComboPosGreat : rightComboPosGreat, node());
}

void Tile::Hide() {
  if (goModel) goModel->setActive(false);
  if (goNone) goNone->setActive(false);
}

void Tile::ResetElement() {
  BaseElement::ResetElement();
  isDisable = false;
  isLongPressUp = true;
  node()->setLocalPosition(startPosition);
}

void Tile::ShowHide(bool show) {
  if (goModel) goModel->setActive(show);
  if (goNone) goNone->setActive(!show);
}

float Tile::CentreZ() const { return node()->position().z; }

void Tile::ApplyTiming(const DotTiming& timing, float speed) {
  const auto* b = node()->getComponent<BoxCollider>();
  const float half = b ? b->size().z * 0.5f : 0.f;
  perfectSection = timing.perfectSeconds * speed;
  perfectLongDown = timing.longPerfectDownSeconds * speed;
  // The range runs from the near end minus the tolerance to the far end plus it, so the box's
  // own half-depth is already part of the window.
  faultTolerantDowmNumber = std::max(0.f, timing.earlySeconds * speed - half);
  faultTolerantUpNumber = std::max(0.f, timing.lateSeconds * speed - half);
}

void Tile::ShowGuide(bool show) {
  if (goGuide) goGuide->setActive(show);
}

}  // namespace rb
