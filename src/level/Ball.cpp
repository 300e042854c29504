#include "level/Ball.h"

#include "level/Pickable.h"
#include "level/SubBall.h"
#include "platform/scene/Node.h"

namespace rb {
namespace {

float yawOf(const Node* n) { return n->localEulerAngles().y; }

void setYaw(Node* n, float yaw) { n->setLocalRotation(Quat::euler(0, yaw, 0)); }

}  // namespace

SubBall* Ball::GetSubBall() const { return goSub ? goSub->getComponent<SubBall>() : nullptr; }

// | show type | condition       | main model | partner                        |
// | Main      | isSingular      | local 0    | local 0                        |
// | Main      | not isSingular  | local 0    | mirrored, yaw = −(model yaw)   |
// | Sub       | isSingular      | local 0    | local 0, yaw = model yaw       |
// | Sub       | not isSingular  | mirrored   | local 0, yaw = model yaw       |
// | MainSub   | isShowMain      | local 0    | mirrored, yaw = −(model yaw)   |
// | MainSub   | not isShowMain  | mirrored   | local 0, yaw = −(model yaw)    |
// Mirrored is the runner's own world position with x negated.
void Ball::MirrorPlacement() {
  if (!ballModelObj || !goSub) return;
  const Vec3 p = node()->position();
  const Vec3 mirrored{-p.x, p.y, p.z};
  const float modelYaw = yawOf(ballModelObj);
  auto modelAt = [&](bool mirror) {
    if (mirror)
      ballModelObj->setPosition(mirrored);
    else
      ballModelObj->setLocalPosition({});
  };
  switch (roleShowType) {
    case RoleShowType::Main:
      modelAt(false);
      if (isSingular) {
        goSub->setLocalPosition({});
      } else {
        goSub->setPosition(mirrored);
        setYaw(goSub, -modelYaw);
      }
      break;
    case RoleShowType::Sub:
      modelAt(!isSingular);
      goSub->setLocalPosition({});
      setYaw(goSub, modelYaw);
      break;
    case RoleShowType::MainSub:
      modelAt(!isShowMain);
      if (isShowMain)
        goSub->setPosition(mirrored);
      else
        goSub->setLocalPosition({});
      setYaw(goSub, -modelYaw);
      break;
  }
}

void Ball::ShowHideTrail(bool isShow) {
  if (ballModelObj) ballModelObj->setActive(isShow);
  for (Node* n : allTrail)
    if (n) n->setActive(isShow);
}

void BallCollider::onTriggerEnter(Collider& other) {
  if (ball) ball->OnContact(other.node(), true);
}

void BallCollider::onTriggerExit(Collider& other) {
  if (ball) ball->OnContact(other.node(), false);
}

void ModelBall::onTriggerEnter(Collider& other) {
  if (!ball || ball->IfDie()) return;
  auto* pickable = other.node() ? other.node()->getComponent<Pickable>() : nullptr;
  if (pickable) pickable->TriggerEnter(ball);
}

}  // namespace rb
