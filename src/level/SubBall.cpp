/*
 * Change counts dots and lets parity pick the outcome: an odd partakingNumber opens a two-runner
 * section and an even one closes it, while roleSwitchNumber alternates between partner and main.
 * The outcomes go through Apply, which sets visibility, trail and theme together. Init must come
 * first, as it resets the counters and supplies the ball.
 */
#include "level/SubBall.h"

#include "level/Ball.h"
#include "level/Pickable.h"
#include "level/Railway.h"
#include "level/ThemeController.h"
#include "platform/scene/Node.h"

namespace rb {

void SubBall::Init(Ball* mainBall) {
  partakingNumber = 0;
  roleSwitchNumber = 0;
  specialNumber = -1;
  type = 1;
  ShowSelf(false);
  ball = mainBall;
  if (ball) ball->ShowHideTrail(true);
}

void SubBall::ShowSelf(bool show) {
  node()->setActive(show);
  for (Node* n : allTrail)
    if (n) n->setActive(show);
}

void SubBall::Change(bool isPartaking) {
  if (!themeController && Railway::theRailway)
    themeController = Railway::theRailway->node()->getComponent<ThemeController>();
  if (isPartaking) {
    ++partakingNumber;
    if (partakingNumber % 2 == 1) {
      ShowPartaking();
      if (specialNumber == -1) specialNumber = roleSwitchNumber;
    } else {
      HidePartaking();
    }
  } else {
    // A role switch restarts the pair count, so the next partaking dot is odd again and opens a
    // section.
    partakingNumber = 0;
    ++roleSwitchNumber;
    if (roleSwitchNumber % 2 == 1)
      ShowRoleSwitch();
    else
      HidRoleSwitche();
  }
}

void SubBall::Apply(int newType, bool partnerShown, bool mainShown, int theme) {
  type = newType;
  ShowSelf(partnerShown);
  if (ball) ball->ShowHideTrail(mainShown);
  if (themeController) themeController->ThemeChange(theme);
}

void SubBall::ShowPartaking() {
  Apply(3, true, true, 2);
  if (ball) ball->roleShowType = RoleShowType::MainSub;
}

// Closing a section swaps the body. From main alone with roleSwitchNumber at 0, the opening dot
// stores 0 in specialNumber, the even branch here shows the partner, and both numbers become 1.
// The next role switch then reaches 2, which is even, and brings main back.
void SubBall::HidePartaking() {
  const int s = specialNumber;
  if (s % 2 != 0) {
    Apply(1, false, true, 0);
    if (ball) {
      ball->roleShowType = RoleShowType::Main;
      ball->isShowMain = true;
    }
  } else {
    Apply(2, true, false, 1);
    if (ball) {
      ball->roleShowType = RoleShowType::Sub;
      ball->isShowMain = false;
    }
  }
  roleSwitchNumber = s + 1;
  specialNumber = s + 1;
}

void SubBall::ShowRoleSwitch() {
  Apply(2, true, false, 1);
  if (ball) {
    ball->roleShowType = RoleShowType::Sub;
    ball->isShowMain = false;
  }
}

void SubBall::HidRoleSwitche() {
  Apply(1, false, true, 0);
  if (ball) {
    ball->roleShowType = RoleShowType::Main;
    ball->isShowMain = true;
  }
}

void SubBall::onTriggerEnter(Collider& other) {
  if (type != 3 || !ball || ball->IfDie()) return;
  auto* pickable = other.node() ? other.node()->getComponent<Pickable>() : nullptr;
  if (pickable) pickable->TriggerEnter(ball);
}

}  // namespace rb
