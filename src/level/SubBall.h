// The partner runner: a child of the runner that joins it in two-runner sections (partaking
// dots) and takes its place after role switches. Each change also picks the scene's colour set
// through the theme controller: 0 main body, 1 partner, 2 both.
#pragma once

#include <vector>

#include "platform/scene/Physics.h"

namespace rb {

class Ball;
class Node;
class ThemeController;

class SubBall : public Behaviour {
 public:
  // Level start, reset and each endless loop: counters cleared, partner hidden, main visible.
  void Init(Ball* mainBall);
  // A partaking dot (true) or a role switch (false).
  void Change(bool isPartaking);

  // Pickups touched by the partner count for the main runner during a two-runner section.
  void onTriggerEnter(Collider& other) override;

  Ball* ball = nullptr;
  ThemeController* themeController = nullptr;
  int type = 1;  // 1 main alone, 2 partner alone, 3 both
  int partakingNumber = 0;
  int roleSwitchNumber = 0;
  int specialNumber = -1;
  Node* goSubNode = nullptr;
  std::vector<Node*> allTrail;

 private:
  void ShowPartaking();
  void HidePartaking();
  void ShowRoleSwitch();
  void HidRoleSwitche();
  // Partner and main visibility plus theme, the common part of every outcome.
  void Apply(int newType, bool partnerShown, bool mainShown, int theme);
  void ShowSelf(bool show);
};

}  // namespace rb
