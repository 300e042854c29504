#include "level/DotLongPress.h"

#include <cmath>

#include "level/BaseDotController.h"
#include "level/StateAnimator.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Physics.h"

namespace rb {

void DotLongPoint::TriggerEnter(BaseBall* /*runner*/) {
  if (used || !ColliderOn()) return;
  used = true;
  SetColliderOn(false);
  if (goModel) goModel->setActive(false);
  if (auto* ctrl = gameControllerForRuntime) {
    ctrl->leftrightNumber += 1;
    if (combo == 1 || combo == 2) ctrl->SetCombo(ctrl->leftrightNumber, combo, this);
  }
  if (goEffect) goEffect->Play();
}

void DotLongPoint::ResetElement() {
  Tile::ResetElement();
  // A point keeps no grade from an earlier pass: only a fresh hit on its press may score it.
  combo = 0;
  used = false;
  if (goModel) goModel->setActive(true);
  SetColliderOn(true);
}

void DotLongPoint::Hide() {
  if (goModel) goModel->setActive(false);
  SetColliderOn(false);
}

DotLongPress::DotLongPress() { dotType = DotType::LongPress; }

void DotLongPress::Init(const std::vector<float>& points, float end, Node* hint) {
  goGuide = hint;
  if (hint) guideOffset = hint->localPosition() - node()->localPosition();
  for (auto* p : allLongPoint) p->node()->destroy();
  allLongPoint.clear();
  rhythmPointList = points;
  endDistence = end;
  Initialize();
  ShowHide(true);
  SetLongPressLength();
  if (goAnimator) goAnimator->node()->setActive(true);
}

void DotLongPress::SetLongPressLength() {
  const float z = CentreZ();
  if (startPos) {
    Vec3 s = startPos->position();
    startPos->setPosition({s.x, s.y, z});
    if (endPos) endPos->setPosition({s.x, s.y, endDistence});
  }
  if (overStartPos && startPos) overStartPos->setPosition(startPos->position());
  if (overEndPos && endPos) overEndPos->setPosition(endPos->position());
  lineStartOffset = {0, 0, 0};
  lineEndOffset = {0, 0, endDistence - z};
  const float length = endDistence - z;
  if (box) {
    box->setCenter({0, 0, length * 0.5f});
    box->setSize({0.2f, 0.2f, length});
  }
  startPosZ = z;
  endPosZ = endDistence;
  CreatePoints();
  onLengthSet.invoke(*this);
}

void DotLongPress::CreatePoints() {
  if (!goPoint) return;
  if (!(spacingNumber > 0)) {
    log::warn("long press at z ", CentreZ(), ": point spacing ", spacingNumber, " places no points");
    return;
  }
  // Point k lies at start + k × spacing, strictly before the end. Counted in whole steps: far
  // down a long track a float sum stops growing once the spacing is below its resolution.
  const double start = CentreZ(), span = double(endPosZ) - start;
  if (!(span > 0)) return;
  double steps = std::ceil(span / spacingNumber) - 1;
  double spacing = spacingNumber;
  if (steps > kMaxPoints) {
    log::warn("long press at z ", start, ": ", steps, " points at spacing ", spacingNumber, "; spacing them out to ",
              kMaxPoints);
    steps = kMaxPoints;
    spacing = span / (kMaxPoints + 1);
  }
  for (int k = 1; k <= int(steps); ++k) {
    std::unique_ptr<Node> made = goPoint();
    if (!made) return;
    Node* n = node()->addChild(std::move(made));
    n->setPosition({0, 0, float(start + k * spacing)});
    auto* point = n->getComponent<DotLongPoint>();
    if (!point) {
      n->destroy();
      return;
    }
    point->Initialize();
    point->startPosition = n->localPosition();
    allLongPoint.push_back(point);
  }
}

void DotLongPress::Click(BaseBall* runner) {
  Judge(true);
  for (auto* p : allLongPoint) p->combo = comboType;
  isDisable = true;
  ball = runner;
  // Only a held press follows the runner: hundreds of idle presses cost no frame time.
  wantUpdate(true);
  if (goAnimator) goAnimator->Play("Hold");
  ShowGuide(false);
}

void DotLongPress::ClickEnd() {
  isLongPressUp = true;
  wantUpdate(false);
  if (goAnimator) goAnimator->Play("End");
  for (auto* p : allLongPoint) p->Hide();
}

void DotLongPress::ResetElement() {
  Tile::ResetElement();
  wantUpdate(false);
  for (auto* p : allLongPoint) p->ResetElement();
  if (goAnimator) {
    goAnimator->node()->setActive(true);
    goAnimator->Play("Normal");
  }
  ShowHide(true);
  ShowGuide(true);
}

void DotLongPress::Hide() {
  if (goAnimator) goAnimator->node()->setActive(false);
  Tile::Hide();
  // Hidden entirely: a press still held at a death must not leave touchable points behind.
  for (auto* p : allLongPoint) p->Hide();
}

void DotLongPress::ApplyTiming(const DotTiming& timing, float speed) {
  // The range of a press runs from its start to its end: no box depth to take off.
  perfectSection = timing.perfectSeconds * speed;
  perfectLongDown = timing.longPerfectDownSeconds * speed;
  faultTolerantDowmNumber = timing.earlySeconds * speed;
  faultTolerantUpNumber = timing.lateSeconds * speed;
  spacingNumber = timing.pointSpacingSeconds * speed;
}

void DotLongPress::update() {
  if (isLongPressUp) {
    wantUpdate(false);
    return;
  }
  if (!goFollow || !gameControllerForRuntime) return;
  goFollow->setPosition({0, 0, gameControllerForRuntime->GetRunnerPosition().z});
}

}  // namespace rb
