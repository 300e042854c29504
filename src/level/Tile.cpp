/*
 * A dot's centre, box and end anchors become the numbers a hit is tested against. ApplyTiming
 * turns seconds into tolerances and perfect windows, IsRange and IsRemoveAt compare a world z with
 * them, and Judge asks the game controller for the grade. Those tests read the node's position at
 * each call, so they follow a moved dot, while startPosZ and endPosZ keep the values Initialize
 * gave them.
 */
#include "level/Tile.h"

#include <algorithm>

#include "level/BaseDotController.h"
#include "platform/scene/Node.h"
#include "platform/scene/Physics.h"

namespace rb {

void Tile::Initialize() {
  BaseElement::Initialize();
  // This keeps box in step with collider. A collider of another shape leaves box null, and
  // startPosZ and endPosZ are then not set.
  if (!box || box != collider) box = dynamic_cast<BoxCollider*>(collider);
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
  // A long press has its own allowance on the near side; the far side uses perfectSection in both
  // cases.
  const float min = c - (isLong ? perfectLongDown : perfectSection);
  comboType = gameControllerForRuntime ? gameControllerForRuntime->PerfectSection(max, min, this, isLong) : 0;
}

bool Tile::IsRange(float z) const {
  return LineStartPosition().z - faultTolerantDowmNumber <= z && z <= LineEndPosition().z + faultTolerantUpNumber;
}

// At exactly the far limit both this and IsRange are true, so the caller's order of tests decides.
bool Tile::IsRemoveAt(float z) const { return z >= LineEndPosition().z + faultTolerantUpNumber; }

static Vec3 AnchorOr(const Node* anchor, const Node* self, Vec3 offset) {
  return anchor ? anchor->position() : self->position() + offset;
}

Vec3 Tile::LineStartPosition() const { return AnchorOr(lineStartPos, node(), lineStartOffset); }
Vec3 Tile::LineEndPosition() const { return AnchorOr(lineEndPos, node(), lineEndOffset); }

Vec3 Tile::GetComboPos(int type) const {
  return type == 1 ? AnchorOr(leftComboPos, node(), leftComboOffset)
                   : AnchorOr(rightComboPos, node(), rightComboOffset);
}

Vec3 Tile::GetComboPosGreat(int type) const {
  return type == 1 ? AnchorOr(leftComboPosGreat, node(), leftComboGreatOffset)
                   : AnchorOr(rightComboPosGreat, node(), rightComboGreatOffset);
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
  // The hint is placed from the dot's local position, so this must follow the move.
  PlaceGuide();
}

void Tile::ShowHide(bool show) {
  if (goModel) goModel->setActive(show);
  if (goNone) goNone->setActive(!show);
}

float Tile::CentreZ() const { return node()->position().z; }

void Tile::ApplyTiming(const DotTiming& timing, float speed) {
  const auto* b =
      box ? box : (collider ? dynamic_cast<const BoxCollider*>(collider) : node()->getComponent<BoxCollider>());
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

void Tile::PlaceGuide() {
  if (goGuide) goGuide->setLocalPosition(node()->localPosition() + guideOffset);
}

}  // namespace rb
