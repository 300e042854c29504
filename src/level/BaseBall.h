// The runner: a node under the railway whose local x is the lane offset (moved by the lane
// curve) and whose body rolls while the level runs. BaseBall holds the per-state update
// table, the shield look and the trails; Ball adds the two-runner placement.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Instance.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "profile/ProfileTypes.h"

namespace rb {

class Node;
class StateAnimator;

class BaseBall : public Behaviour, public InstanceSlot<BaseBall> {
 public:
  enum class BallState {
    Static = 0,
    StartAnim = 1,
    Cutscene = 2,
    Move = 3,
    JumpUp = 4,
    JumpDown = 5,
    Land = 6,
    NormalDrop = 7,
    DropDie = 8,
    CrashDie = 9,
    Finish = 10,
    PathToMove = 11,
    PathToMoveFixed = 12,
    SwingingRope = 13,
    Glide = 14,
    PathToMoveLerp = 15
  };

  // Names looked up under the runner.
  static constexpr const char* kBallMeshPath = "Model/Node/Ball01/Ball";
  static constexpr const char* kShieldPath = "Invincible/Animation";

  // The live runner: the newest Initialize holds it until that runner goes.
  static inline BaseBall* const& theBall = Instance;
  // World position of the live runner, or zero without one.
  static Vec3 BallPosition();

  ~BaseBall() override;
  void onDestroy() override;

  // Attaches the runner under `parent` (the railway) at `startLocalPos`, state Static.
  void Initialize(Node* parent, Vec3 startLocalPos);
  // Back to the start position and Static, shield look off (level reset and revive).
  virtual void ResetBall();
  void StartBall(bool jump);
  // Runs the current state's per-frame action.
  void UpdateRole();
  void ChangeToWin(Vec3 pos);
  void ChangeStateTo(BallState state);
  // Shield look under "Invincible/Animation": isInit plays "Normal", else "Out" when off,
  // else the shield comes up ("Chibang").
  void SetInvincible(bool i, bool isInit);
  void ShowHideTrailing(bool isShow);
  // Animation hooks for content events ("Hold", "End" at speed 1).
  void Hold();
  void End();

  bool IfDie() const { return CurrentState == BallState::DropDie || CurrentState == BallState::CrashDie; }
  bool IfJumping() const { return CurrentState == BallState::JumpUp || CurrentState == BallState::JumpDown; }
  bool IsInvincible() const { return isInvincible_; }
  void SetIsInvincible(bool on) { isInvincible_ = on; }

  // A contact of the runner's own collider began (enter) or ended with `other`.
  void OnContact(Node* other, bool enter);

  BallState CurrentState = BallState::Static;
  std::function<void()> currentUpdate;
  std::map<int, std::function<void()>> updateStateList;
  float ForwardRotateSpeed = 1080;
  Vec3 StartRoleLocalPos{};
  Node* ballModelObj = nullptr;
  Node* ballRoleObj = nullptr;
  Node* goSub = nullptr;
  std::vector<Node*> allTrailing;
  RoleShowType roleShowType = RoleShowType::Main;
  StateAnimator* _roleAnimator = nullptr;
  // The animator's "Blend" parameter as Hold and End set it (alternating 0, 1, 0 … on holds).
  float Blend = 0;

 protected:
  void Rolling();
  void ShowBallMesh();

 private:
  bool isInvincible_ = false;
  int holdBlend_ = 0;
};

}  // namespace rb
