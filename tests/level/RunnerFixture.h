// A railway carrying a runner with its model, rolling body, partner and shield, the lane
// curve and a session controller: what the lane and runner tests play on.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "level/Ball.h"
#include "level/BaseGameController.h"
#include "level/MoveCurve.h"
#include "level/Railway.h"
#include "level/StateAnimator.h"
#include "level/SubBall.h"
#include "level/ThemeController.h"
#include "platform/scene/SceneFixture.h"

namespace rb::test {

// Adds nothing to the base; it gives the tests a session component whose fields, such as Speed,
// they set and read directly.
class TestSession : public BaseGameController {};

// Derived fixtures that override SetUp must call this one first, as the pointers below are null
// until it has run.
class RunnerFixture : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    Node* ctrlNode = entry->createNode("Controller");
    session = ctrlNode->addComponent<TestSession>();
    session->Speed = 16;  // hop time 16 / 16 × 0.125 = 0.125 s

    railNode = entry->createNode("Railway");
    railway = railNode->addComponent<Railway>();
    themes = railNode->addComponent<ThemeController>();
    curve = railNode->addComponent<MoveCurve>();
    curve->distanceX = 1;
    curve->distanceZ = 16;
    curve->longDistanceX = 0;

    // The runner hangs under the railway, so the railway's movement carries it along while its
    // local x still tells the lane position.
    runnerNode = railNode->createChild("Runner");
    ball = runnerNode->addComponent<Ball>();
    Node* model = runnerNode->createChild("Model");
    ball->ballModelObj = model;
    ball->ballRoleObj = model->createChild("Body");
    model->createChild("Node")->createChild("Ball01")->createChild("Ball");
    Node* sub = runnerNode->createChild("Sub");
    ball->goSub = sub;
    partner = sub->addComponent<SubBall>();
    partner->goSubNode = sub->createChild("SubBody");

    // The speed has to be set before Initialize, because the railway does not pick up a later
    // change until Refresh is called.
    railway->SpeedForward = session->Speed;
    railway->Initialize({});
    ball->Initialize(railNode, {-1, 0, 0});
    partner->Init(ball);
    // Comes last, since it takes the runner, the partner and the session, which are set up by
    // then.
    curve->Init(ball, partner, session);
    curve->onDeath = [this](int type, int dir) { deaths.emplace_back(type, dir); };
  }
  void TearDown() override { SceneFixture::TearDown(); }
  float runnerX() const { return runnerNode->localPosition().x; }
  // Yaw folded to at most 180, so a turn to the other side reads as negative: 330 gives -30.
  float modelYaw() const {
    float y = ball->ballModelObj->localEulerAngles().y;
    return y > 180 ? y - 360 : y;
  }
  // Millisecond frames until a hop is surely over, recording the runner's smallest |x| on the
  // way.
  float runHop(int n = 200) {
    // Sampled before the first frame too, so the result is never above the starting |x|. The
    // default 200 frames last 0.2 s against a hop of 0.125 s; a test with a longer hop has to pass
    // a larger n.
    float closest = std::abs(runnerX());
    for (int i = 0; i < n; ++i) {
      frames(1, 0.001f);
      closest = std::min(closest, std::abs(runnerX()));
    }
    return closest;
  }
  // Places the dot under the scene's entry and not the railway, so it stays at world z while the
  // runner moves towards it. The same tolerance is used on both sides.
  template <typename T>
  T* makeDot(float z, float tolerance = 1) {
    Node* n = entry->createNode("Dot");
    n->setPosition({0, 0, z});
    T* t = n->addComponent<T>();
    t->faultTolerantDowmNumber = tolerance;
    t->faultTolerantUpNumber = tolerance;
    return t;
  }

  TestSession* session = nullptr;
  Node* railNode = nullptr;
  Railway* railway = nullptr;
  ThemeController* themes = nullptr;
  MoveCurve* curve = nullptr;
  Node* runnerNode = nullptr;
  Ball* ball = nullptr;
  SubBall* partner = nullptr;
  // Type and direction of each death the curve reports, in order; empty while the runner lives.
  std::vector<std::pair<int, int>> deaths;
};

}  // namespace rb::test
