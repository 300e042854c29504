/*
 * Plays UI animations in each mode and checks poses, timing and when the end action runs. Play
 * takes the action and a direction, 0 forward and 1 backward; the play mode then decides whether
 * the target jumps, runs or stays put. A run takes its first step inside Play and the rest as
 * frames pass, on unscaled time. Depending on the mode the action runs at once, at the end of the
 * run, or not at all, so the tests count its calls in a local variable as well as reading the
 * pose.
 */
#include <optional>

#include "UiFixture.h"
#include "ui/UIAnimation.h"

namespace rb::test {
namespace {

using Mode = UIAnimation::AnimatonModeEnum;
using Play = UIAnimation::PlayMode;

class UIAnimationTest : public UiFixture {
 protected:
  UIAnimation* make(Mode mode, Play play) {
    Node* n = rectNode(canvasNode, "Anim");
    n->setActive(false);  // configured before it wakes, as a template would be
    auto* a = n->addComponent<UIAnimation>();
    a->targetRect = n->rectTransform();
    a->animationMode = mode;
    a->playMode = play;
    // Half a second is 30 of the fixture's default frames, so the frames(40) used below always
    // outlasts a run without delay.
    a->time = 0.5f;
    a->originPos = {0, -300};
    a->finalPos = {0, 200};
    a->originSize = {0.5f, 0.5f};
    a->finalSize = {1.5f, 1.5f};
    a->targetAplha = 0.2f;
    n->setActive(true);
    return a;
  }
  // A node without a CanvasGroup counts as fully opaque, so this can be asked before a fade has
  // added one.
  float alpha(UIAnimation* a) {
    auto* g = a->node()->getComponent<CanvasGroup>();
    return g ? g->alpha : 1.f;
  }
};

TEST_F(UIAnimationTest, MovePosesForEveryPlayModeAndDirection) {
  struct Case {
    Play play;
    int mode;
    // True when Play itself calls the action and nothing runs afterwards.
    bool actionAtOnce;
    std::optional<Vec2> startPose;  // nullopt: the target did not move when played
    Vec2 endPose;
  };
  // The sentinel is neither pose, so finding it afterwards proves that Play left the target alone.
  const Vec2 origin{0, -300}, final_{0, 200}, sentinel{7, 7};
  const Case cases[] = {
      {Play::Once, 0, false, origin, final_},        {Play::PingPong, 0, false, origin, final_},
      {Play::StartPlay, 0, false, origin, final_},   {Play::EndPlay, 0, true, final_, final_},
      {Play::Once, 1, true, std::nullopt, sentinel}, {Play::StartPlay, 1, true, std::nullopt, sentinel},
      {Play::PingPong, 1, false, final_, origin},    {Play::EndPlay, 1, false, final_, origin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "play mode " << static_cast<int>(c.play) << " direction " << c.mode);
    UIAnimation* a = make(Mode::Move, c.play);
    frames();  // awake places a Move target at its final pose
    EXPECT_EQ(a->targetRect->anchoredPosition, final_);
    // Awake has just put the target at the final pose, which would hide a missing jump to that
    // same pose.
    a->targetRect->anchoredPosition = sentinel;
    int ended = 0;
    a->Play([&] { ++ended; }, c.mode);
    EXPECT_EQ(ended, c.actionAtOnce ? 1 : 0);
    // A run takes its first step at once, so a running target is one frame's step (1/30 of
    // the way) past its starting pose.
    Vec2 now = a->targetRect->anchoredPosition;
    if (c.actionAtOnce || !c.startPose) {
      EXPECT_EQ(now, c.startPose.value_or(sentinel));
    } else {
      // The poses are 500 px apart, so the first step covers about 16.7 px and leaves about 483.
      EXPECT_LT((now - *c.startPose).length(), 20.f);
      EXPECT_GT((now - c.endPose).length(), 450.f);
    }
    if (!c.actionAtOnce) {
      // Eleven of thirty steps are done by now, so the target is clearly between the poses and the
      // action has yet to run.
      frames(10);
      Vec2 mid = a->targetRect->anchoredPosition;
      EXPECT_NE(mid, c.startPose.value_or(sentinel));
      EXPECT_NE(mid, c.endPose);
      EXPECT_EQ(ended, 0);
    }
    frames(40);
    // For the cases that acted at once this also proves that the action does not run a second
    // time.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(a->targetRect->anchoredPosition, c.endPose);
    a->node()->destroy();
    frames();
  }
}

TEST_F(UIAnimationTest, ScaleSkipsTheJumpsAndZeroesDepth) {
  // Forward EndPlay: the action only, the scale stays.
  UIAnimation* a = make(Mode::Scale, Play::EndPlay);
  frames();
  a->node()->setLocalScale(2.f);
  int ended = 0;
  a->Play([&] { ++ended; }, 0);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(a->node()->localScale(), (Vec3{2, 2, 2}));

  // Backward PingPong: no jump to the final size first (a Move would jump); it runs to the
  // origin size with z 0.
  a->playMode = Play::PingPong;
  // The editor flag prepares the run without starting it, which shows the preparation alone: the
  // scale is still 2.
  a->Play([&] { ++ended; }, 1, true);
  EXPECT_EQ(a->node()->localScale(), (Vec3{2, 2, 2}));
  a->Play([&] { ++ended; }, 1);
  // The run itself starts from the final size, not from the current 2: its first step takes 1/30
  // of the 1.0 between the sizes, giving about 1.47.
  EXPECT_NEAR(a->node()->localScale().x, 1.5f, 0.05f);
  frames(40);
  // One call from EndPlay and one from this run; the prepared play added none.
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(a->node()->localScale(), (Vec3{0.5f, 0.5f, 0}));

  // Forward Once jumps to the origin size and grows to the final one.
  a->playMode = Play::Once;
  a->Play({}, 0);
  EXPECT_NEAR(a->node()->localScale().x, 0.5f, 0.05f);
  frames(40);
  EXPECT_EQ(a->node()->localScale(), (Vec3{1.5f, 1.5f, 0}));
}

TEST_F(UIAnimationTest, AlphaForwardEndPlayNeverEnds) {
  UIAnimation* a = make(Mode::Alpha, Play::EndPlay);
  frames();
  int ended = 0;
  a->Play([&] { ++ended; }, 0);
  // Four times the length of a run, so a late action would have shown up. Nothing runs in this
  // combination, and code that waits for the action waits forever.
  frames(120);
  EXPECT_EQ(ended, 0);
  EXPECT_FLOAT_EQ(alpha(a), 1.f);
  EXPECT_FALSE(a->isPlaying());
}

TEST_F(UIAnimationTest, AlphaFadesBothWaysAndDropsAtOnceBackwardOnce) {
  UIAnimation* a = make(Mode::Alpha, Play::Once);
  frames();
  int ended = 0;
  a->Play([&] { ++ended; }, 1);  // backward Once: alpha 0 and the action, nothing runs
  EXPECT_EQ(ended, 1);
  EXPECT_FLOAT_EQ(alpha(a), 0.f);
  EXPECT_FALSE(a->isPlaying());

  a->Play([&] { ++ended; }, 0);  // forward: from targetAplha up to 1
  frames(1);
  // The fade climbs 0.8 in thirty steps, about 0.027 each, so it is still close to its start after
  // a frame.
  EXPECT_GE(alpha(a), 0.2f);
  EXPECT_LT(alpha(a), 0.4f);
  frames(40);
  EXPECT_EQ(ended, 2);
  EXPECT_FLOAT_EQ(alpha(a), 1.f);

  a->playMode = Play::PingPong;
  a->Play([&] { ++ended; }, 1);  // backward PingPong: from 1 down to targetAplha
  frames(40);
  EXPECT_EQ(ended, 3);
  EXPECT_FLOAT_EQ(alpha(a), 0.2f);
}

TEST_F(UIAnimationTest, RunsOnUnscaledTimeAfterItsDelayFromTheStartingPose) {
  UIAnimation* a = make(Mode::Move, Play::Once);
  a->delayTime = 0.25f;
  frames();
  // With scaled time stopped, only a run on the unscaled clock can get to its end.
  Time::setTimeScale(0);
  std::vector<float> steps;
  int ended = 0;
  a->Play([&] { ++ended; }, 0);
  // Wrapped after Play, which has set the step by then. The wrapper must call the copy it took, or
  // the target would not move.
  a->onPlayEvent = [&, step = a->onPlayEvent](float t, float delta) {
    steps.push_back(t);
    EXPECT_GE(delta, 0.f);
    step(t, delta);
  };
  EXPECT_EQ(a->targetRect->anchoredPosition, (Vec2{0, -300}));
  // Fourteen frames make about 0.233 s, just under the 0.25 s delay. The starting pose was already
  // set by Play and is held through the wait.
  frames(14);  // still inside the delay
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(a->targetRect->anchoredPosition, (Vec2{0, -300}));
  frames(60);
  EXPECT_EQ(ended, 1);
  ASSERT_FALSE(steps.empty());
  // The time of the last step may pass the duration, yet the pose lands exactly on the final one.
  EXPECT_GE(steps.back(), 0.5f);
  EXPECT_EQ(a->targetRect->anchoredPosition, (Vec2{0, 200}));
}

TEST_F(UIAnimationTest, NothingRotationEditorModeAndMissingTarget) {
  int ended = 0;
  UIAnimation* nothing = make(Mode::Nothing, Play::Once);
  nothing->Play([&] { ++ended; });
  EXPECT_EQ(ended, 1);

  UIAnimation* rotation = make(Mode::Rotation, Play::Once);
  rotation->Play([&] { ++ended; });
  frames(60);
  // A Rotation play neither runs nor calls its action: the count is still the one from Nothing.
  EXPECT_EQ(ended, 1);

  UIAnimation* none = make(Mode::Nothing, Play::Once);
  none->targetRect = nullptr;
  // Without a target the Nothing mode still calls its action at once.
  none->Play([&] { ++ended; });
  EXPECT_EQ(ended, 1);

  // isEditor prepares a Move without starting it; an Alpha starts regardless.
  UIAnimation* move = make(Mode::Move, Play::Once);
  frames();
  move->Play([&] { ++ended; }, 0, true);
  // The end handler is in place and the target stands at its starting pose, but no frame moves it
  // on.
  EXPECT_TRUE(static_cast<bool>(move->onPlayEnd));
  frames(60);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(move->targetRect->anchoredPosition, (Vec2{0, -300}));
  UIAnimation* fade = make(Mode::Alpha, Play::Once);
  fade->Play([&] { ++ended; }, 0, true);
  frames(60);
  EXPECT_EQ(ended, 2);
}

TEST_F(UIAnimationTest, ARunStopsWhenItsTargetElsewhereDies) {
  UIAnimation* a = make(Mode::Move, Play::Once);
  Node* other = rectNode(canvasNode, "Other");
  // The target sits on another node, so the animation itself outlives it and has to notice the
  // loss.
  a->targetRect = other->rectTransform();
  int ended = 0;
  a->Play([&] { ++ended; }, 0);
  frames(3);
  other->destroy();
  frames(60);
  // A run cut short this way drops its action, so it is no signal that the target is gone.
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(a->isPlaying());
}

TEST_F(UIAnimationTest, StopAndResumeSetTheRestingAndStartingPoses) {
  UIAnimation* a = make(Mode::Move, Play::Once);
  frames();
  int ended = 0;
  a->Play([&] { ++ended; }, 0);
  frames(5);
  a->Stop();
  // Stopping in the middle puts the target at its final pose instead of leaving it between the
  // two.
  EXPECT_EQ(a->targetRect->anchoredPosition, (Vec2{0, 200}));
  frames(60);
  EXPECT_EQ(ended, 0);  // a stopped run never finishes
  // Resume places a pose at once: the starting one for 0, the final one for 1.
  a->Resume(0);
  EXPECT_EQ(a->targetRect->anchoredPosition, (Vec2{0, -300}));
  a->Resume(1);
  EXPECT_EQ(a->targetRect->anchoredPosition, (Vec2{0, 200}));
  a->animationMode = Mode::Alpha;
  a->Resume(0);
  EXPECT_FLOAT_EQ(alpha(a), 0.2f);
  // Here the resting state is full opacity, not targetAplha.
  a->Stop();
  EXPECT_FLOAT_EQ(alpha(a), 1.f);
}

}  // namespace
}  // namespace rb::test
