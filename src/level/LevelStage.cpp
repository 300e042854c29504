/*
 * Assembles a level's railway, lane curve, camera rig, scenery and runner, and carries out the
 * session's steps by forwarding to those parts. Build must run first, because most steps use the
 * railway, curve and camera without a null check. BuildRunner then fills ball and subBall; until
 * it has, the start, reset and revive steps skip their runner part. Runner positions are local to
 * the railway, so x = 0 is the centre line and moving the railway carries the runner along.
 */
#include "level/LevelStage.h"

#include <vector>

#include "level/Ball.h"
#include "level/BaseGameController.h"
#include "level/CameraUtility.h"
#include "level/MoveCurve.h"
#include "level/PlanarReflection.h"
#include "level/Railway.h"
#include "level/StateAnimator.h"
#include "level/SubBall.h"
#include "level/ThemeController.h"
#include "platform/scene/Node.h"
#include "platform/scene/Physics.h"

namespace rb {

void LevelStage::Build(Node* sceneRoot, const LevelSceneTuning& t, const LevelLook& look, float trackLength,
                       AudioSource* music) {
  tuning = t;
  root = sceneRoot;
  railwayNode = sceneRoot->createChild("Railway");
  railway = railwayNode->addComponent<Railway>();
  // Must exist before LevelScenery::Build, which looks for a ThemeController on the railway and
  // adds its own only when it finds none.
  themes = railwayNode->addComponent<ThemeController>();
  moveCurve = railwayNode->addComponent<MoveCurve>();
  moveCurve->Apply(tuning);
  railway->leftMissPos = railwayNode->createChild("LeftMissPos");
  // The anchors sit 0.3 outside the lanes: with the default distanceX of 0.9, at x = -1.2 and 1.2.
  railway->leftMissPos->setLocalPosition({-tuning.distanceX - 0.3f, 0.9f, 1.2f});
  railway->rightMissPos = railwayNode->createChild("RightMissPos");
  railway->rightMissPos->setLocalPosition({tuning.distanceX + 0.3f, 0.9f, 1.2f});
  camera = CameraUtility::Create(railwayNode, tuning);
  scenery = LevelScenery::Build(sceneRoot, railwayNode, look, tuning, trackLength, music);
  if (tuning.reflection) {
    // Mirrored in the ground plane's top face; carried by the railway like the ground.
    Node* mirror = railwayNode->createChild("Reflection");
    mirror->setLocalPosition({0, 0, 60});
    reflection = mirror->addComponent<PlanarReflection>();
    // Keep in step with LevelScenery::Build: its plane is centred at -ballRadius - 1.3 and is 0.2
    // thick, so the top is at -ballRadius - 1.2, or -1.52 with the default radius of 0.32.
    reflection->groundY = -tuning.ballRadius - 1.2f;
  }
}

Ball* LevelStage::BuildRunner(const RunnerLook& look, BaseGameController* session) {
  // Destroys the previous runner, so a Ball pointer returned by an earlier call must not be used
  // after this one.
  if (ball && ball->node()) ball->node()->destroy();
  ball = RunnerTemplate::Build(railwayNode, look, tuning);
  subBall = ball->GetSubBall();
  ball->Initialize(railwayNode, {});
  subBall->Init(ball);
  ball->roleShowType = RoleShowType::Main;
  ball->ShowHideTrailing(false);
  camera->Initialize(ball->node());
  camera->ResetY();
  ball->node()->setLocalPosition({-tuning.distanceX, 0, 0});
  moveCurve->Init(ball, subBall, session);
  return ball;
}

void LevelStage::InitRailway(float speed) {
  railway->SpeedForward = speed;
  railway->Initialize({});
  themes->ResetData();
}

void LevelStage::StartRun() {
  ShowRunnerTrail(true);
  railway->StartRailway();
  if (ball) ball->StartBall(false);
}

void LevelStage::ResetLevel(float speed) {
  railway->SpeedForward = speed;
  railway->ResetRailway();
  // Brings the rig back if DetachCamera had moved it under the root, before it is aimed at the
  // runner below.
  AttachCamera();
  moveCurve->ResetToLeft();
  if (ball) {
    ball->ResetBall();
    // Keeps the height that ResetBall left and overrides only x and z.
    Vec3 p = ball->node()->localPosition();
    ball->node()->setLocalPosition({-tuning.distanceX, p.y, 0});
    subBall->Init(ball);
    ball->roleShowType = RoleShowType::Main;
    ball->isShowMain = true;
    ball->SetInvincible(false, false);
    ball->ShowHideTrailing(false);
    camera->Initialize(ball->node());
    camera->ResetY();
  }
  themes->ThemeChange(0);
}

// Lighter than ResetLevel: the railway is refreshed instead of reset, and the camera, trail and
// invincible look are not touched. ResetBall is not called either, so the model's offset and
// rotation are cleared by hand.
void LevelStage::BeginEndlessLoop(float speed) {
  railway->SpeedForward = speed;
  railway->Refresh();
  if (ball) {
    subBall->Init(ball);
    ball->roleShowType = RoleShowType::Main;
    ball->isShowMain = true;
    ball->node()->setLocalPosition({-tuning.distanceX, 0, 0});
    if (ball->ballModelObj) {
      ball->ballModelObj->setLocalPosition({});
      ball->ballModelObj->setLocalRotation(Quat::identity());
    }
  }
  moveCurve->ResetToLeft();
  themes->ThemeChange(0);
}

void LevelStage::DetachCamera() {
  // The parent check makes a repeated call do nothing.
  if (camera && camera->node()->parent() == railwayNode) camera->node()->setParent(root, true);
}

void LevelStage::AttachCamera() {
  if (!camera) return;
  camera->node()->setParent(railwayNode, false);
  camera->node()->setLocalPosition({});
  camera->node()->setLocalRotation(Quat::identity());
  camera->ResetCamera();
}

Vec3 LevelStage::GetRailwayPosition() const { return railwayNode ? railwayNode->position() : Vec3{}; }

void LevelStage::SetRailwayPosition(Vec3 p) {
  if (railway) railway->SetPosition(p);
}

Vec3 LevelStage::GetRunnerPosition() const { return ball ? ball->node()->position() : GetRailwayPosition(); }

Vec3 LevelStage::GetMissPos(bool right) const {
  Node* anchor = right ? railway->rightMissPos : railway->leftMissPos;
  return anchor ? anchor->position() : GetRailwayPosition();
}

bool LevelStage::IsCurveLeft() const { return moveCurve->isLeft; }

void LevelStage::CurveSetTile(Tile* tile) { moveCurve->SetTile(tile); }

void LevelStage::CurveLongPressUp() { moveCurve->LongPressCurveUp(); }

void LevelStage::PartnerChange(BaseBall* runner, bool isPartaking) {
  SubBall* partner = nullptr;
  // A runner that is null or not a Ball yields no partner here, so the stage's own subBall is
  // used.
  if (auto* b = dynamic_cast<Ball*>(runner)) partner = b->GetSubBall();
  if (!partner) partner = subBall;
  if (partner) partner->Change(isPartaking);
}

bool LevelStage::IsShowingPartner() const { return ball && ball->roleShowType == RoleShowType::MainSub; }

void LevelStage::ShowRunnerTrail(bool isShow) {
  if (ball) ball->ShowHideTrailing(isShow);
}

void LevelStage::PlayRunnerHit(std::string_view state) {
  if (!ball) return;
  if (Node* hit = ball->node()->find("Hit/Animation"))
    if (auto* anim = hit->getComponent<StateAnimator>()) anim->Play(state);
}

void LevelStage::SetRunnerInvincibleLook(bool on) {
  if (ball) ball->SetInvincible(on, false);
}

void LevelStage::SetRunnerCollidersOn(bool on) {
  if (!ball) return;
  std::vector<Collider*> colliders;
  ball->node()->getComponentsInChildren(colliders, true);
  for (Collider* c : colliders) c->setEnabled(on);
}

void LevelStage::ResetStageForRevive() {
  railway->ResetRailway();
  if (ball) ball->ResetBall();
  // Colliders stay off while the runner is being placed; ReadyStageAfterRevive turns them on
  // again.
  SetRunnerCollidersOn(false);
}

void LevelStage::PlaceRunnerForRevive(Vec3 local) {
  if (!ball) return;
  ball->node()->setLocalPosition(local);
  if (Node* mesh = ball->node()->find(BaseBall::kBallMeshPath)) mesh->setActive(true);
  // Comes after the move, so the camera starts from the runner's new place.
  camera->Initialize(ball->node());
}

void LevelStage::ReadyStageAfterRevive() {
  SetRunnerInvincibleLook(true);
  camera->OnRevive();
  SetRunnerCollidersOn(true);
}

// Unlike StartRun, this does not call ShowRunnerTrail.
void LevelStage::StartStageAfterRevive() {
  camera->UpdateCamera();
  railway->StartRailway();
  if (ball) ball->StartBall(false);
}

void LevelStage::ButtonDown() {
  if (!ball) return;
  const float x = ball->node()->localPosition().x;
  // The direction comes from the current x, not from the curve's isLeft: -0.9 gives 1, while 0.9
  // and exactly 0 give -1.
  moveCurve->CurveMove(x < 0 ? 1 : -1, x);
}

}  // namespace rb
