/*
 * Runs tweens on the nodes of a test scene and checks where the nodes stand after a known number
 * of frames. A call such as localMove takes the target value and a set of options; frames(n) then
 * lets n frames pass at 60 a second, and the checks read the node's transform or what the
 * callbacks recorded. Eases and paths are also evaluated directly, with no frame run. Time scale
 * and idle rate are global, so a test that changes one sets it back before it ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../scene/SceneFixture.h"
#include "platform/core/Time.h"
#include "platform/scene/Ui.h"
#include "platform/tween/Tween.h"

namespace rb::test {
namespace {

class TweenTest : public SceneFixture {};

TEST_F(TweenTest, EasesStartAtZeroAndEndAtOne) {
  // Walks the enum by number, so an ease added between the two named ends is covered without a
  // change here.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    EXPECT_NEAR(evaluateEase(static_cast<Ease>(e), 0.f), 0.f, 1e-4) << e;
    EXPECT_NEAR(evaluateEase(static_cast<Ease>(e), 1.f), 1.f, 1e-4) << e;
  }
  EXPECT_LT(evaluateEase(Ease::InQuad, 0.5f), 0.5f);
  EXPECT_GT(evaluateEase(Ease::OutQuad, 0.5f), 0.5f);
  AnimationCurve c = AnimationCurve::easeInOut();
  EXPECT_NEAR(c.evaluate(0.5f), 0.5f, 1e-5);
  EXPECT_LT(c.evaluate(0.1f), 0.1f);
  // Past its last key the curve holds its end value.
  EXPECT_FLOAT_EQ(c.evaluate(2.f), 1.f);
}

TEST_F(TweenTest, MoveCapturesItsStartAfterTheDelayAndCompletes) {
  Node* n = entry->createNode("N");
  int done = 0;
  tween::localMove(n, {0, 0, 10},
                   {.duration = 0.5f, .delay = 0.25f, .ease = Ease::Linear, .onComplete = [&] { ++done; }});
  n->setLocalPosition({0, 0, 4});  // moved before the delay ends: the tween starts from here
  frames(15);                      // 0.25 s
  EXPECT_NEAR(n->localPosition().z, 4, 1e-4);
  frames(15);  // 0.25 s into the tween
  // Half way from 4 to 10 is 7. Had the start been taken at creation, when z was 0, the node would
  // stand at 5.
  EXPECT_NEAR(n->localPosition().z, 7, 0.05);
  frames(15);
  EXPECT_FLOAT_EQ(n->localPosition().z, 10);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tween::activeCount(), 0);
}

TEST_F(TweenTest, PauseResumeKillAndComplete) {
  Node* n = entry->createNode("N");
  int completes = 0, kills = 0;
  Tween t = tween::localMoveX(
      n, 1, {.duration = 1, .ease = Ease::Linear, .onComplete = [&] { ++completes; }, .onKill = [&] { ++kills; }});
  frames(30);
  t.pause();
  float x = n->localPosition().x;
  frames(30);
  EXPECT_FLOAT_EQ(n->localPosition().x, x);
  t.play();
  frames(6);
  EXPECT_GT(n->localPosition().x, x);
  // Killing leaves the node where it is and calls onKill but not onComplete. The 60 frames that
  // follow would have been enough to reach 1 if the tween were still running.
  t.kill();
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(completes, 0);
  frames(60);
  EXPECT_LT(n->localPosition().x, 1);

  Tween u = tween::scale(n, 3.f, {.duration = 1, .onComplete = [&] { ++completes; }});
  // Jumps to the end value and calls onComplete at once, with no frame in between.
  u.complete();
  EXPECT_EQ(n->localScale(), (Vec3{3, 3, 3}));
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(u.isActive());
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsPaused) {
  Node* n = entry->createNode("N");
  tween::localMoveY(n, 1, {.duration = 0.5f, .timeMode = TimeMode::Unscaled});
  tween::localMoveX(n, 1, {.duration = 0.5f});
  // 40 frames last about 0.67 s, longer than both tweens, so the scaled one stays at 0 only
  // because its time stands still.
  Time::setTimeScale(0);
  frames(40);
  EXPECT_FLOAT_EQ(n->localPosition().y, 1);
  EXPECT_FLOAT_EQ(n->localPosition().x, 0);
  Time::setTimeScale(1);
}

TEST_F(TweenTest, TweensDieSilentlyWithTheirTarget) {
  Node* n = entry->createNode("N");
  int done = 0;
  tween::localMove(n, {1, 1, 1}, {.duration = 0.2f, .onComplete = [&] { ++done; }});
  Node* other = entry->createNode("Owner");
  // A value tween has no node as its target, so the link is what ties its life to one.
  tween::value(0, 1, [&](float) {}, {.duration = 0.2f, .link = other, .onComplete = [&] { ++done; }});
  n->destroy();
  other->destroy();
  frames(30);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(tween::activeCount(), 0);
}

TEST_F(TweenTest, LinearPathIsMeasuredAlongItsLength) {
  // Waypoints with a repeated start (a zero-length first segment) as hops use them.
  std::vector<Vec3> path{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 3}};
  // The segments measure 0, 1 and 3, so the whole path is 4 long. A quarter is 1 unit, which ends
  // at (1, 0, 0); half is 2 units, which ends one unit along z. The empty first segment takes no
  // share.
  EXPECT_NEAR(tween::evaluatePath(path, PathType::Linear, 10, 0.25f).x, 1, 1e-5);
  EXPECT_NEAR(tween::evaluatePath(path, PathType::Linear, 10, 0.5f).z, 1, 1e-5);
  EXPECT_EQ(tween::evaluatePath(path, PathType::Linear, 10, 1.f), (Vec3{1, 0, 3}));
  Vec3 mid = tween::evaluatePath({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, PathType::CatmullRom, 10, 0.5f);
  EXPECT_NEAR(mid.x, 1, 0.05);
  EXPECT_GT(mid.y, 0.9);

  Node* ball = entry->createNode("Ball");
  ball->setLocalPosition({-1, 0, 0});
  // The node's own position comes before the given points, so the ball travels from −1 through 0
  // to 1.
  tween::localPath(ball, {{0, 0, 0}, {1, 0, 0}}, PathType::Linear, 10, {.duration = 0.1f, .ease = Ease::Linear});
  frames(3);  // 0.05 s: half way along −1 → 1
  EXPECT_NEAR(ball->localPosition().x, 0, 1e-4);
  frames(6);
  EXPECT_FLOAT_EQ(ball->localPosition().x, 1);
}

TEST_F(TweenTest, SequencesPlayInOrderAndYoyoLoopsReturn) {
  Node* n = entry->createNode("N");
  std::vector<std::string> log;
  Sequence seq(n);
  seq.append(tween::localMoveX(n, 1, {.duration = 0.5f, .onComplete = [&] { log.push_back("x"); }}))
      .join(tween::scale(n, 2.f, {.duration = 0.5f}))
      .appendInterval(0.25f)
      .appendCallback([&] { log.push_back("cb"); })
      .append(tween::localMoveY(n, 1, {.duration = 0.25f}))
      .onComplete([&] { log.push_back("done"); });
  // The joined scale runs beside the first move and adds nothing: 0.5 + 0.25 + 0.25 = 1.
  EXPECT_FLOAT_EQ(seq.duration(), 1.0f);
  seq.play();
  // One frame more than the 0.5 s needed, so rounding in the summed frame times cannot leave the
  // first step unfinished. The callback, due at 0.75 s, must not have run yet.
  frames(31);
  EXPECT_EQ(log, (std::vector<std::string>{"x"}));
  EXPECT_FLOAT_EQ(n->localScale().x, 2);
  frames(30);
  EXPECT_EQ(log, (std::vector<std::string>{"x", "cb", "done"}));
  EXPECT_FLOAT_EQ(n->localPosition().y, 1);

  Node* m = entry->createNode("M");
  // Each loop lasts 0.5 s: the first goes out to 1 and the second comes back, so the finished
  // tween rests at its start.
  tween::localMoveX(m, 1, {.duration = 0.5f, .ease = Ease::Linear, .loops = 2, .loopType = LoopType::Yoyo});
  frames(30);
  EXPECT_NEAR(m->localPosition().x, 1, 0.05);
  frames(31);
  EXPECT_NEAR(m->localPosition().x, 0, 1e-5);
}

}  // namespace
// A breathing hint on a menu moves 20 times a second in a window, on the same beat as every other
// idle decoration, and its clock runs on between the steps; at rate 0 it moves every frame.
TEST_F(TweenTest, AnEndlessIdleTweenMovesOnlyOnTheIdleBeatWhileItsClockRunsOn) {
  for (const float rate : {0.f, 20.f}) {
    Time::setIdleRate(rate);
    std::vector<float> applied, plain;
    Tween loop =
        tween::value(0, 1, [&](float x) { applied.push_back(x); },
                     {.duration = 1, .ease = Ease::Linear, .loops = -1, .loopType = LoopType::Yoyo, .idle = true});
    // An idle tween that ends is no decoration: it keeps every frame, so it ends on time.
    float once = 0;
    tween::value(0, 1, [&](float x) { once = x; }, {.duration = 0.5f, .ease = Ease::Linear, .idle = true});
    int beats = 0;
    for (int i = 0; i < 45; ++i) {
      frames();
      beats += Time::idleStep() ? 1 : 0;
      // Index 29 is the 30th frame, exactly 0.5 s in, so the finite tween must already have
      // arrived, whether or not a beat falls on this frame.
      if (i == 29) {
        EXPECT_FLOAT_EQ(once, 1) << rate;
      }
    }
    const auto moves = static_cast<int>(applied.size());
    if (rate == 0) {
      EXPECT_EQ(beats, 45);
      EXPECT_EQ(moves, 45);
    } else {
      EXPECT_NEAR(beats, 15, 1) << "45 frames at 60 a second: three quarters of a second";
      // Each beat, and the frame that started it.
      EXPECT_GE(moves, beats);
      EXPECT_LE(moves, beats + 1);
    }
    // Wherever it stands, it stands where its clock says (0.75 s into the first sweep).
    EXPECT_NEAR(applied.back(), 0.75f, rate == 0 ? 1e-4f : 1.f / 20) << rate;
    // An endless tween never stops by itself, and its callback writes to a vector that is gone
    // when this pass of the loop ends.
    loop.kill();
    Time::setIdleRate(0);
  }
}

}  // namespace rb::test
