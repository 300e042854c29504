/*
 * Builds a level stage on a scene fixture and drives it frame by frame, checking the railway's z,
 * the runner's lane and the state left by revives, endless loops and resets. The session supplies
 * the speed, the stage owns the railway, ball and camera, and the tests read results back from
 * both. Since the session runs at speed 16, expected distances follow from frame counts: 60 frames
 * make one second, or 16 units.
 */
#include <gtest/gtest.h>

#include "level/Ball.h"
#include "level/BaseGameController.h"
#include "level/CameraUtility.h"
#include "level/DotThrough.h"
#include "level/LevelStage.h"
#include "level/MoveCurve.h"
#include "level/Railway.h"
#include "level/StateAnimator.h"
#include "level/SubBall.h"
#include "level/ThemeController.h"
#include "platform/render/Animator.h"
#include "platform/scene/Physics.h"
#include "platform/scene/SceneFixture.h"

namespace rb::test {
namespace {

class StageSession : public BaseGameController {};

class StageTest : public SceneFixture {
 protected:
  // The base set-up comes first because the scene's entry is used right after it. The session and
  // its Speed must exist before the railway is given that speed and the runner is built with the
  // session.
  void SetUp() override {
    SceneFixture::SetUp();
    session = entry->createNode("Controller")->addComponent<StageSession>();
    session->Speed = 16;
    stage.Build(entry->root(), LevelSceneTuning{}, LevelLook::ForScene("LevelAurora"), 1500, nullptr);
    stage.InitRailway(session->Speed);
    stage.BuildRunner(RunnerLook{}, session);
  }
  void TearDown() override { SceneFixture::TearDown(); }
  // Steps the railway before the ball in each frame, so the ball updates against the position the
  // railway has just reached. One pass advances z by 16 / 60, about 0.267.
  void run(int n) {
    for (int i = 0; i < n; ++i) {
      frames(1);
      stage.railway->UpdateRailway();
      stage.ball->UpdateRole();
    }
  }
  // True only if at least one collider is found under the ball and all of them are enabled; an
  // empty list counts as off.
  bool collidersOn() const {
    std::vector<Collider*> cs;
    stage.ball->node()->getComponentsInChildren(cs, true);
    for (Collider* c : cs)
      if (!c->enabled()) return false;
    return !cs.empty();
  }
  StageSession* session = nullptr;
  LevelStage stage;
};

TEST_F(StageTest, ARunStartsOnTheLeftLaneWithTheCameraOnTheRailway) {
  const float d = stage.tuning.distanceX;
  EXPECT_EQ(stage.ball->node()->localPosition(), (Vec3{-d, 0, 0}));
  EXPECT_TRUE(stage.IsCurveLeft());
  EXPECT_EQ(stage.camera->node()->parent(), stage.railwayNode);
  stage.StartRun();
  run(60);
  EXPECT_NEAR(stage.GetRailwayPosition().z, 16, 1e-3);
  EXPECT_NEAR(stage.GetRunnerPosition().x, -d, 1e-5);
  EXPECT_LT(stage.GetMissPos(false).x, 0);
  EXPECT_GT(stage.GetMissPos(true).x, 0);

  auto* dot = entry->createNode("Dot")->addComponent<DotThrough>();
  // The railway stands at z = 16 here, so the dot is half a unit ahead, about two frames at this
  // speed.
  dot->node()->setPosition({0, 0, 16.5f});
  dot->faultTolerantDowmNumber = dot->faultTolerantUpNumber = 1;
  stage.CurveSetTile(dot);
  stage.ButtonDown();
  run(30);
  EXPECT_TRUE(dot->isDisable);
  EXPECT_NEAR(stage.ball->node()->localPosition().x, d, 1e-5);
  EXPECT_FALSE(stage.IsCurveLeft());

  stage.DetachCamera();
  const Vec3 camAt = stage.camera->node()->position();
  run(10);
  EXPECT_EQ(stage.camera->node()->position(), camAt) << "a detached rig stays where it is";
}

TEST_F(StageTest, AReviveRewindsToTheStartAndComesBackShielded) {
  stage.StartRun();
  run(40);
  // 40 frames put this near 10.67. The rewind of 1.5 * 16 = 24 would go below zero, so the clamp
  // gives exactly 0.
  const float deathZ = stage.GetRailwayPosition().z;
  ASSERT_GT(deathZ, 0);
  stage.ResetStageForRevive();
  EXPECT_FALSE(collidersOn());
  EXPECT_EQ(stage.railway->CurrentState, Railway::RailwayState::Static);
  // Rewinding further than the track has run puts the railway at z = 0.
  stage.SetRailwayPosition({0, 0, std::max(0.f, deathZ - 1.5f * session->Speed)});
  EXPECT_EQ(stage.GetRailwayPosition().z, 0);
  stage.PlaceRunnerForRevive({stage.tuning.distanceX, 0, 0});
  stage.ReadyStageAfterRevive();
  EXPECT_TRUE(collidersOn());
  Node* shield = stage.ball->node()->find(BaseBall::kShieldPath);
  EXPECT_EQ(shield->getComponent<StateAnimator>()->state, "Chibang");
  stage.StartStageAfterRevive();
  run(30);
  // 30 frames at 16 units a second give 8; carrying on from the death would give about 18.67.
  EXPECT_NEAR(stage.GetRailwayPosition().z, 8, 1e-3) << "it runs on from z = 0, not from the death";
  EXPECT_NEAR(stage.GetRunnerPosition().x, stage.tuning.distanceX, 1e-5);
}

TEST_F(StageTest, ResetAndEndlessLoopsPutEverythingBackOnTheLeftAsTheMainBody) {
  stage.StartRun();
  stage.PartnerChange(stage.ball, true);
  EXPECT_TRUE(stage.IsShowingPartner());
  EXPECT_EQ(session->Theme, 2);
  // The ball's position and the curve's side are separate state, so both are moved to the right to
  // show that the new loop puts each of them back.
  stage.ball->node()->setLocalPosition({stage.tuning.distanceX, 0, 0});
  stage.moveCurve->isLeft = false;
  run(30);

  stage.BeginEndlessLoop(session->Speed * 1.1f);
  EXPECT_FALSE(stage.IsShowingPartner());
  EXPECT_EQ(session->Theme, 0);
  EXPECT_TRUE(stage.IsCurveLeft());
  EXPECT_EQ(stage.ball->node()->localPosition().x, -stage.tuning.distanceX);
  // Distance is measured from here, so the check holds wherever the loop begins: one second at 16
  // * 1.1 is 17.6.
  const float z0 = stage.GetRailwayPosition().z;
  run(60);
  EXPECT_NEAR(stage.GetRailwayPosition().z - z0, 17.6f, 1e-3);

  stage.ResetLevel(session->Speed);
  EXPECT_EQ(stage.GetRailwayPosition(), Vec3{});
  EXPECT_EQ(stage.railway->SpeedForward, 16);
  EXPECT_EQ(stage.ball->CurrentState, BaseBall::BallState::Static);
  EXPECT_FALSE(stage.ball->allTrailing[0]->activeSelf());
  stage.PlayRunnerHit("Hit_1");
  EXPECT_EQ(stage.ball->node()->find("Hit/Animation")->getComponent<Animator>()->currentState(), "Hit_1");
}

}  // namespace
}  // namespace rb::test
