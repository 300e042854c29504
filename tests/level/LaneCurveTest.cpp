/*
 * Checks how the lane curve carries the runner between the lanes at x = -1 and x = 1. A test hands
 * the curve a dot with SetTile and then taps with CurveMove, giving a direction and the runner's
 * current x. The curve judges the tap at once, so a hit dot or a death can be read before a frame
 * has run, while the movement needs frames. The curve's side flag, the session's grace and the
 * ball and partner are shared state that a hop reads or changes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "level/DotLongPress.h"
#include "level/DotThrough.h"
#include "level/RunnerFixture.h"

namespace rb::test {
namespace {

class LaneCurveTest : public RunnerFixture {};

// The expected x is 2t - t * t with t = (i - 1) / 20, after an extra zero at the start, which is
// why 20 segments give 22 points. For i = 2, t is 0.05 and x is 0.1 - 0.0025 = 0.0975. The right
// path is the same with its sign turned.
TEST_F(LaneCurveTest, WaypointsFollowTheQuadraticCurveOutToTheLane) {
  curve->segmentNum = 20;
  curve->distanceX = 1;
  curve->BezierVector();
  ASSERT_EQ(curve->pathLeft.size(), 22u);
  ASSERT_EQ(curve->pathRight.size(), 22u);
  const float expected[] = {0,       0,     0.0975f, 0.19f, 0.2775f, 0.36f, 0.4375f, 0.51f,
                            0.5775f, 0.64f, 0.6975f, 0.75f, 0.7975f, 0.84f, 0.8775f, 0.91f,
                            0.9375f, 0.96f, 0.9775f, 0.99f, 0.9975f, 1};
  for (size_t i = 0; i < 22; ++i) {
    EXPECT_NEAR(curve->pathLeft[i].x, expected[i], 1e-5) << i;
    EXPECT_NEAR(curve->pathRight[i].x, -expected[i], 1e-5) << i;
    EXPECT_EQ(curve->pathLeft[i].y, 0);
    EXPECT_EQ(curve->pathLeft[i].z, 0);
  }
}

TEST_F(LaneCurveTest, HopTimeIsFixedWhenTheCurveIsInitialised) {
  EXPECT_FLOAT_EQ(curve->time, 0.125f);
  session->Speed = 32;  // an endless loop raises the railway's speed, not the hop time
  railway->SpeedForward = 32;
  railway->Refresh();
  EXPECT_FLOAT_EQ(curve->time, 0.125f);
}

// One hop: where the runner starts, where it must end, and the side flag the curve must hold
// afterwards.
struct HopCase {
  const char* name;
  DotType kind;
  float startX;
  float endX;
  bool endsLeft;
  bool touchesCentre;
};

// Through, pair and role-switch dots carry the runner across to the other lane; a bounce dot sends
// it back to the lane it came from. Both kinds pass through the centre line.
TEST_F(LaneCurveTest, HopsEndOnTheRightSide) {
  const HopCase cases[] = {
      {"through from left", DotType::Through, -1, 1, false, true},
      {"through from right", DotType::Through, 1, -1, true, true},
      {"bounce from left", DotType::NotThrough, -1, -1, true, true},
      {"bounce from right", DotType::NotThrough, 1, 1, false, true},
      {"pair dot from left", DotType::Partaking, -1, 1, false, true},
      {"role switch from left", DotType::RoleSwitch, -1, 1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    curve->ResetToLeft();
    // The runner is placed by hand, so the side flag has to be set to match its x.
    curve->isLeft = c.startX < 0;
    runnerNode->setLocalPosition({c.startX, 0, 0});
    Tile* dot = nullptr;
    switch (c.kind) {
      case DotType::Through: dot = makeDot<DotThrough>(0); break;
      case DotType::NotThrough: dot = makeDot<DotNotThrough>(0); break;
      case DotType::Partaking: dot = makeDot<DotPartaking>(0); break;
      default: dot = makeDot<DotRoleSwitch>(0); break;
    }
    curve->SetTile(dot);
    // A tap points towards the centre: 1 from the left lane, -1 from the right.
    const int dir = runnerX() < 0 ? 1 : -1;
    curve->CurveMove(dir, runnerX());
    EXPECT_TRUE(dot->isDisable) << "the dot's own click ran";
    EXPECT_NEAR(modelYaw(), dir * 90.f, 1e-3) << "the model turns into the hop";
    // runHop plays the hop out and returns the runner's closest distance to the centre line.
    const float closest = runHop();
    EXPECT_NEAR(runnerX(), c.endX, 1e-5);
    EXPECT_EQ(curve->isLeft, c.endsLeft);
    EXPECT_EQ(closest < 0.01f, c.touchesCentre) << closest;
    EXPECT_NEAR(modelYaw(), 0, 1e-3) << "the yaw eases back";
    EXPECT_TRUE(deaths.empty());
  }
}

// With the second body showing, the yaw is mirrored: a tap with direction 1 turns the model to -90
// instead of 90.
TEST_F(LaneCurveTest, TheSecondBodyTurnsTheOtherWay) {
  ball->roleShowType = RoleShowType::MainSub;
  ball->isShowMain = false;
  curve->SetTile(makeDot<DotThrough>(0));
  curve->CurveMove(1, -1);
  EXPECT_NEAR(modelYaw(), -90, 1e-3);
}

// One mistap: which dot is pending, whether the grace is on, and the death type expected.
struct MissCase {
  const char* name;
  bool invincible;
  int tile;       // 0 none left, 1 already used, 2 out of range
  int deathType;  // 0: only a bounce
};

// A used dot kills with type 5 and one out of range with type 1. The grace turns either into a
// bounce, and with no dot left the tap is a bounce with or without it.
TEST_F(LaneCurveTest, MisTapsKillOnlyAfterTheFirstHitAndNeverWithoutADot) {
  const MissCase cases[] = {
      {"no dot left", false, 0, 0},    {"no dot left, grace", true, 0, 0}, {"used dot", false, 1, 5},
      {"used dot, grace", true, 1, 0}, {"out of range", false, 2, 1},      {"out of range, grace", true, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    deaths.clear();
    curve->ResetToLeft();
    session->Invincible = c.invincible;
    Tile* dot = nullptr;
    if (c.tile == 1) {
      dot = makeDot<DotThrough>(0);
      dot->isDisable = true;
    } else if (c.tile == 2) {
      dot = makeDot<DotThrough>(10);
    }
    curve->SetTile(dot);
    curve->CurveMove(1, -1);
    if (c.deathType == 0) {
      EXPECT_TRUE(deaths.empty());
      const float closest = runHop();
      EXPECT_LT(closest, 0.01f) << "bounced through the centre";
      EXPECT_NEAR(runnerX(), -1, 1e-5);
      EXPECT_TRUE(curve->isLeft);
    } else {
      ASSERT_EQ(deaths.size(), 1u);
      // A death is recorded as its type and the direction of the tap.
      EXPECT_EQ(deaths[0], std::make_pair(c.deathType, 1));
      runHop(60);
      EXPECT_NEAR(runnerX(), 0, 1e-5) << "the fatal tap slides onto the centre line";
    }
    // The curve lets go of this case's dot before the next case resets it.
    curve->SetTile(nullptr);
  }
}

// The partner appears as soon as the pair dot becomes the pending one, before the tap. The hit
// then ends the grace and counts one partner change, and a following ordinary dot makes the ball
// single again.
TEST_F(LaneCurveTest, AHitEndsTheGraceAndAPairDotChangesThePartnerOnce) {
  session->Invincible = true;
  auto* pair = makeDot<DotPartaking>(0);
  curve->SetTile(pair);
  EXPECT_FALSE(ball->isSingular) << "the partner is placed before the pair dot is reached";
  curve->CurveMove(1, -1);
  EXPECT_FALSE(session->Invincible);
  EXPECT_TRUE(pair->isChange);
  EXPECT_EQ(partner->partakingNumber, 1);
  EXPECT_EQ(ball->roleShowType, RoleShowType::MainSub);

  curve->SetTile(makeDot<DotThrough>(0));
  EXPECT_TRUE(ball->isSingular);
}

// A press is hit and released in two steps. The tap stops the runner on the centre line, and the
// release sends it back to its old lane with the opposite yaw. A release counts only while the
// press is held, so one before the hit or after the first release moves nothing.
TEST_F(LaneCurveTest, ALongPressParksOnTheCentreAndTheReleaseGoesBackToItsLane) {
  auto* press = entry->createNode("Press")->addComponent<DotLongPress>();
  // Both tolerances are set by hand so that the tap falls within the range of the press.
  press->faultTolerantDowmNumber = press->faultTolerantUpNumber = 1;

  // Releasing a press that was never hit does nothing.
  curve->SetTile(press);
  curve->LongPressCurveUp();
  EXPECT_TRUE(press->isLongPressUp);
  EXPECT_FALSE(press->isDisable);

  curve->CurveMove(1, -1);
  EXPECT_TRUE(press->isDisable);
  EXPECT_FALSE(press->isLongPressUp);
  frames(10);
  EXPECT_NEAR(runnerX(), 0, 1e-5);
  EXPECT_FALSE(curve->isLongAnimator) << "no sway with longDistanceX 0";
  EXPECT_NEAR(ball->ballRoleObj->localPosition().x, 0, 1e-6);

  curve->LongPressCurveUp();
  EXPECT_TRUE(press->isLongPressUp);
  EXPECT_NEAR(modelYaw(), -90, 1e-3) << "the release turns back against the tap";
  runHop();
  EXPECT_NEAR(runnerX(), -1, 1e-5) << "back to the lane it came from";
  EXPECT_TRUE(curve->isLeft);

  // A second release of the same press does nothing.
  runnerNode->setLocalPosition({0, 0, 0});
  curve->LongPressCurveUp();
  runHop();
  EXPECT_NEAR(runnerX(), 0, 1e-6);
}

// While a press is held the body swings between -0.2 and 0.2, and the partner's offset is its
// exact opposite on each frame.
TEST_F(LaneCurveTest, TheSwaySwingsTheBodyAndThePartnerMirrorsIt) {
  curve->longDistanceX = 0.2f;
  curve->longMoveTime = 0.2f;
  auto* press = entry->createNode("Press")->addComponent<DotLongPress>();
  press->faultTolerantDowmNumber = press->faultTolerantUpNumber = 1;
  curve->SetTile(press);
  curve->CurveMove(1, -1);
  ASSERT_TRUE(curve->isLongAnimator);
  Node* body = ball->ballRoleObj;
  // Both limits start at 0, so the checks pass only if the body swings to both sides.
  float lo = 0, hi = 0;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    lo = std::min(lo, body->localPosition().x);
    hi = std::max(hi, body->localPosition().x);
    EXPECT_NEAR(partner->goSubNode->localPosition().x, -body->localPosition().x, 1e-5);
  }
  EXPECT_NEAR(lo, -0.2f, 1e-4);
  EXPECT_NEAR(hi, 0.2f, 1e-4);

  curve->LongPressCurveUp();
  EXPECT_FALSE(curve->isLongAnimator);
  // The release puts both bodies back at once, before another frame runs.
  EXPECT_EQ(body->localPosition(), Vec3{});
  EXPECT_EQ(partner->goSubNode->localPosition(), Vec3{});
  // More frames run to show that no leftover swing moves the body again.
  frames(30);
  EXPECT_EQ(body->localPosition(), Vec3{}) << "the sway stays stopped";
}

// A tap in the middle of a hop replaces it. The new hop must start from the runner's present x, so
// one frame later it is still within half a unit of that place.
TEST_F(LaneCurveTest, ANewTapStopsTheRunningHopWhereItStands) {
  curve->SetTile(makeDot<DotThrough>(0));
  curve->CurveMove(1, -1);
  frames(3);
  const float midway = runnerX();
  EXPECT_GT(midway, -1);
  EXPECT_LT(midway, 1);
  curve->SetTile(nullptr);
  // The direction is chosen from the side the runner is on, since three frames may leave it on
  // either side of the centre.
  curve->CurveMove(midway < 0 ? 1 : -1, midway);  // no dot left: a bounce from where it stands
  frames(1);
  EXPECT_LT(std::abs(runnerX() - midway), 0.5f);
}

}  // namespace
}  // namespace rb::test
