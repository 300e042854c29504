/*
 * Drives the runner by a table of per-state actions: Initialize attaches the node and fills the
 * table, ChangeStateTo copies the new state's entry into currentUpdate, and UpdateRole runs that
 * copy. Initialize has to come before StartBall, because with an empty table the Move state would
 * have no action. Contacts take a separate path through OnContact to the track element that was
 * touched.
 */
#include "level/BaseBall.h"

#include "level/BaseElement.h"
#include "level/StateAnimator.h"
#include "level/Tile.h"
#include "platform/core/Time.h"
#include "platform/scene/Node.h"

namespace rb {

Vec3 BaseBall::BallPosition() { return theBall && theBall->node() ? theBall->node()->position() : Vec3{}; }

BaseBall::~BaseBall() = default;

void BaseBall::onDestroy() { releaseInstance(); }

void BaseBall::ShowBallMesh() {
  if (Node* mesh = node()->find(kBallMeshPath)) mesh->setActive(true);
}

void BaseBall::Initialize(Node* parent, Vec3 startLocalPos) {
  if (_roleAnimator) _roleAnimator->Play("Idle");
  takeInstance();
  node()->setActive(true);
  if (parent) node()->setParent(parent, false);
  StartRoleLocalPos = startLocalPos;
  node()->setLocalPosition(startLocalPos);
  updateStateList.clear();
  updateStateList[static_cast<int>(BallState::Static)] = nullptr;
  updateStateList[static_cast<int>(BallState::Move)] = [this] { Rolling(); };
  // Finish shares the rolling action, so the body keeps turning after a win.
  updateStateList[static_cast<int>(BallState::Finish)] = [this] { Rolling(); };
  ChangeStateTo(BallState::Static);
  ShowBallMesh();
  SetInvincible(false, true);
}

void BaseBall::ResetBall() {
  // The flag is cleared here because SetInvincible only plays the shield's look and never touches
  // it.
  isInvincible_ = false;
  node()->setLocalPosition(StartRoleLocalPos);
  ChangeStateTo(BallState::Static);
  node()->setRotation(Quat::identity());
  if (ballModelObj) {
    ballModelObj->setLocalPosition({});
    ballModelObj->setLocalRotation(Quat::identity());
  }
  ShowBallMesh();
  SetInvincible(false, true);
  if (_roleAnimator) _roleAnimator->Play("Idle");
}

void BaseBall::StartBall(bool /*jump*/) { ChangeStateTo(BallState::Move); }

void BaseBall::UpdateRole() {
  if (currentUpdate) currentUpdate();
}

void BaseBall::ChangeToWin(Vec3 /*pos*/) { ChangeStateTo(BallState::Finish); }

void BaseBall::ChangeStateTo(BallState state) {
  CurrentState = state;
  auto it = updateStateList.find(static_cast<int>(state));
  // A state with no entry, such as CrashDie, leaves currentUpdate empty, which stops the rolling.
  currentUpdate = it != updateStateList.end() ? it->second : nullptr;
}

void BaseBall::Rolling() {
  if (!ballRoleObj) return;
  // Scaled by frame time: 1080 degrees per second over a 0.02 s frame turns the body 21.6 degrees.
  const float degrees = ForwardRotateSpeed * Time::deltaTime();
  ballRoleObj->setLocalRotation(ballRoleObj->localRotation() * Quat::angleAxis(degrees, Vec3::right()));
}

void BaseBall::SetInvincible(bool i, bool isInit) {
  Node* shield = node()->find(kShieldPath);
  if (!shield) return;
  auto* anim = shield->getComponent<StateAnimator>();
  if (isInit) {
    if (anim) anim->Play("Normal");
  } else if (!i) {
    if (anim) anim->Play("Out");
  } else {
    // The shield's parent is switched on before the animation is asked to play.
    if (shield->parent()) shield->parent()->setActive(true);
    if (anim) anim->Play("Chibang");
  }
}

void BaseBall::ShowHideTrailing(bool isShow) {
  // A trail forgets what it drew when its node goes inactive, so hiding also clears it.
  for (Node* n : allTrailing)
    if (n) n->setActive(isShow);
}

void BaseBall::Hold() {
  if (!_roleAnimator || CurrentState == BallState::Static) return;
  // Successive holds use 0, 1, 0 and so on; End sets Blend to 0 but leaves this alternation where
  // it was.
  Blend = static_cast<float>(holdBlend_);
  holdBlend_ = 1 - holdBlend_;
  _roleAnimator->Play("Hold");
}

void BaseBall::End() {
  if (!_roleAnimator || CurrentState == BallState::Static) return;
  Blend = 0;
  _roleAnimator->Play("End");
}

void BaseBall::OnContact(Node* other, bool enter) {
  if (IfDie() || !other) return;
  auto* element = other->getComponent<BaseElement>();
  if (!element) return;
  // Any element hears a contact begin, but only tiles hear it end.
  if (enter)
    element->TriggerEnter(this);
  else if (dynamic_cast<Tile*>(element))
    element->TriggerExit(this);
}

}  // namespace rb
