/*
 * Drives animators, particle bursts, trails and haptic pulses with known time steps and compares
 * the results with values worked out by hand. The scene tests add components to nodes under the
 * fixture's entry node. They then either step one component directly through advance() or
 * simulate(), or run whole frames through the fixture, so that the component's own clock and the
 * frame clock are tested apart. The idle rate and the haptics counters are static state that
 * outlives a test, so the tests that touch them put them back at the end.
 */
#include <cmath>

#include "platform/core/Time.h"
#include "platform/render/Animator.h"
#include "platform/render/Haptics.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/Trail.h"
#include "platform/scene/SceneFixture.h"

namespace rb::test {
namespace {

using EffectsTest = SceneFixture;

// Local x runs from 0 to 10 in one second, so x is ten times the clip time and a test can read the
// clock off the node: x = 2.5 means 0.25 s.
AnimationClip slide(bool loop) {
  return AnimationClip{
      .duration = 1.f,
      .loop = loop,
      .tracks = {{.property = AnimProperty::LocalPosition, .keys = {{0, {0, 0, 0}}, {1, {10, 0, 0}}}}}};
}

TEST_F(EffectsTest, AnimatorPlaysAStateFromItsStartAndInterpolatesKeys) {
  Node* n = entry->createNode("Anim");
  // Starts away from the first key, so the check after play() passes only if the pose was really
  // written.
  n->setLocalPosition({5, 5, 5});
  auto* anim = n->addComponent<Animator>();
  anim->addState("Slide", slide(false));
  anim->play("Slide");
  EXPECT_EQ(n->localPosition(), Vec3(0, 0, 0));  // the first pose applies at once
  anim->advance(0.25f);
  EXPECT_NEAR(n->localPosition().x, 2.5f, 1e-5f);
  // Speed scales the step, not the time already run: 0.25 s + 2 * 0.25 s = 0.75 s, which gives x =
  // 7.5.
  anim->speed = 2;
  anim->advance(0.25f);
  EXPECT_NEAR(n->localPosition().x, 7.5f, 1e-5f);
  anim->play("Slide");  // again from the start, though already in it
  EXPECT_NEAR(n->localPosition().x, 0.f, 1e-5f);
  anim->play("Slide", 0.5f);
  EXPECT_NEAR(n->localPosition().x, 5.f, 1e-5f);
}

TEST_F(EffectsTest, AnimatorEndsOnceOrLoopsAndIgnoresUnknownStates) {
  Node* n = entry->createNode("Anim");
  auto* anim = n->addComponent<Animator>();
  anim->addState("Once", slide(false));
  anim->addState("Loop", slide(true));
  std::vector<std::string> ended;
  Connection endings = anim->onStateEnd.add([&](const std::string& s) { ended.push_back(s); });

  anim->play("Once");
  // The second step crosses the end at 1 s (0.7 + 0.7 = 1.4), and the third must not report the
  // end again.
  anim->advance(0.7f);
  anim->advance(0.7f);
  anim->advance(0.7f);
  EXPECT_EQ(ended, std::vector<std::string>{"Once"});
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_NEAR(n->localPosition().x, 10.f, 1e-5f);  // holds the last pose

  anim->play("Loop");
  // 1.25 s wraps to 0.25 s, hence x = 2.5. Wrapping does not count as an end, so the list keeps
  // its single entry.
  anim->advance(1.25f);
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_NEAR(n->localPosition().x, 2.5f, 1e-4f);
  EXPECT_EQ(ended.size(), 1u);

  // An unknown name leaves the running state untouched instead of stopping it.
  anim->play("Missing");
  EXPECT_EQ(anim->currentState(), "Loop");
  EXPECT_TRUE(anim->isPlaying());
}

TEST_F(EffectsTest, AnimatorClipsReadParametersAndDriveChildrenByPath) {
  Node* n = entry->createNode("Anim");
  Node* child = n->createChild("Model")->createChild("Ball");
  auto* anim = n->addComponent<Animator>();
  float seen = -1, seenFraction = -1;
  // The Active track turns the child on at 0 s and off at 0.5 s. After one second of two the last
  // key still holds, and evaluate receives the fraction 0.5. The fallback -2 differs from the
  // initial -1, so a failure tells an unset parameter from a callback that never ran.
  anim->addState("Hold", AnimationClip{.duration = 2.f,
                                       .tracks = {{.path = "Model/Ball",
                                                   .property = AnimProperty::Active,
                                                   .keys = {{0, {1, 0, 0}}, {0.5f, {0, 0, 0}}}}},
                                       .evaluate = [&](Animator& a, float, float f) {
                                         seen = a.getFloat("Blend", -2);
                                         seenFraction = f;
                                       }});
  anim->setFloat("Blend", 1);
  anim->play("Hold");
  EXPECT_TRUE(child->activeSelf());
  anim->advance(1.f);
  EXPECT_FALSE(child->activeSelf());
  EXPECT_FLOAT_EQ(seen, 1.f);
  EXPECT_FLOAT_EQ(seenFraction, 0.5f);
  EXPECT_FLOAT_EQ(anim->getFloat("Unset", 3.f), 3.f);
}

TEST_F(EffectsTest, AnimatorRunsOnFrameTime) {
  Node* n = entry->createNode("Anim");
  auto* anim = n->addComponent<Animator>();
  anim->addState("Slide", slide(false));
  frames();
  anim->play("Slide");
  // Thirty steps of 1/60 s make half a second, so x is 5. The tolerance leaves room for the
  // rounding of thirty additions.
  frames(30, 1.f / 60);
  EXPECT_NEAR(n->localPosition().x, 5.f, 1e-3f);
}

// A scene's slow loop marked idle poses its node only on the idle beat, at the pose of its
// running clock; a clip not marked so poses every frame.
TEST_F(EffectsTest, AnIdleLoopPosesOnlyOnTheIdleBeat) {
  Time::setIdleRate(20);
  Node* idle = entry->createNode("Idle");
  Node* busy = entry->createNode("Busy");
  AnimationClip breathe = slide(true);
  breathe.idle = true;
  idle->addComponent<Animator>()->addState("Loop", breathe);
  busy->addComponent<Animator>()->addState("Loop", slide(true));
  idle->getComponent<Animator>()->play("Loop");
  busy->getComponent<Animator>()->play("Loop");
  int idleMoves = 0, busyMoves = 0;
  for (int i = 0; i < 30; ++i) {
    // Read before the frame, so that a difference afterwards is a pose written in this very frame.
    const float a = idle->localPosition().x, b = busy->localPosition().x;
    frames();
    idleMoves += idle->localPosition().x != a ? 1 : 0;
    busyMoves += busy->localPosition().x != b ? 1 : 0;
    // Between beats only the pose waits, not the clock. On a beat the idle node therefore catches
    // up with the busy one exactly.
    if (Time::idleStep()) {
      EXPECT_FLOAT_EQ(idle->localPosition().x, busy->localPosition().x) << i;
    }
  }
  EXPECT_EQ(busyMoves, 30);
  // Ten beats at 20 a second take half a second, so this count relies on the fixture's default
  // frame lasting 1/60 s.
  EXPECT_NEAR(idleMoves, 10, 1);
  Time::setIdleRate(0);
}

TEST_F(EffectsTest, BurstsFollowTheirConeAndDieAtTheEndOfTheirLife) {
  Node* n = entry->createNode("Burst");
  n->setLocalPosition({1, 2, 3});
  auto* pb = n->addComponent<ParticleBurst>();
  pb->setSeed(3);
  pb->spreadDegrees = 0;  // a straight jet along +y
  pb->lifetime = 0.5f;
  pb->lifetimeJitter = 0;
  pb->gravity = 0;
  pb->drag = 0;
  pb->speedMin = pb->speedMax = 2;
  frames();
  pb->emit(10);
  ASSERT_EQ(pb->particles().size(), 10u);
  for (const Particle& p : pb->particles()) {
    EXPECT_EQ(p.position, Vec3(1, 2, 3));
    EXPECT_NEAR(p.velocity.y, 2.f, 1e-4f);
    EXPECT_NEAR(std::fabs(p.velocity.x) + std::fabs(p.velocity.z), 0.f, 1e-4f);
  }
  // Half of the 0.5 s life has passed: y is 2 + 2 * 0.25 = 2.5, and size and alpha have both
  // dropped to half.
  pb->simulate(0.25f);
  EXPECT_NEAR(pb->particles()[0].position.y, 2.5f, 1e-4f);
  EXPECT_NEAR(pb->sizeOf(pb->particles()[0]), pb->startSize * 0.5f, 1e-5f);
  EXPECT_NEAR(pb->colorOf(pb->particles()[0]).a, 0.5f, 1e-5f);
  pb->simulate(0.3f);
  EXPECT_TRUE(pb->particles().empty());
  EXPECT_FALSE(pb->hasLiveParticles());
}

TEST_F(EffectsTest, BurstsStayUnderTheirCapAndSteadyRatesEmitOnAverage) {
  Node* n = entry->createNode("Burst");
  auto* pb = n->addComponent<ParticleBurst>();
  pb->maxParticles = 16;
  frames();
  pb->emit(40);
  EXPECT_EQ(pb->particles().size(), 16u);
  pb->clear();
  // No particle dies within the simulated second, so the live count equals the number emitted.
  pb->lifetime = 100;
  pb->lifetimeJitter = 0;
  pb->maxParticles = 1000;
  pb->ratePerSecond = 30;
  pb->play();
  // Each step is due only 30 / 60 = 0.5 of a particle. The total reaches 30 only if these
  // fractions are not lost between steps.
  for (int i = 0; i < 60; ++i) pb->simulate(1.f / 60);
  EXPECT_NEAR(static_cast<double>(pb->particles().size()), 30.0, 1.0);
  pb->stopEmitting();
  // Half a second more would add about 15 particles if emission were still running.
  pb->simulate(0.5f);
  EXPECT_NEAR(static_cast<double>(pb->particles().size()), 30.0, 1.0);
}

TEST_F(EffectsTest, TrailsForgetOldPointsAndClearWhenHidden) {
  Node* n = entry->createNode("Runner");
  auto* trail = n->addComponent<Trail>();
  trail->time = 0.1f;
  trail->minVertexDistance = 0.5f;
  frames();
  for (int i = 1; i <= 5; ++i) {
    n->setLocalPosition({0, 0, static_cast<float>(i)});
    // After the fifth step the point at z = 2 is 3 * 0.03 = 0.09 s old and the one at z = 1 is
    // 0.12 s old, past the limit of 0.1 s.
    trail->advance(0.03f);
  }
  // Points older than 0.1 s are gone: the last four remain.
  ASSERT_EQ(trail->points().size(), 4u);
  EXPECT_EQ(trail->points().back().position, Vec3(0, 0, 5));
  EXPECT_EQ(trail->points().front().position, Vec3(0, 0, 2));
  // A still (or barely moving) node adds no points.
  n->setLocalPosition({0, 0, 5.1f});
  // The move of 0.1 is below the minimum distance of 0.5, and steps of zero time keep the old
  // points from expiring meanwhile.
  trail->advance(0.f);
  trail->advance(0.f);
  EXPECT_EQ(trail->points().size(), 4u);
  n->setActive(false);
  EXPECT_TRUE(trail->points().empty());
}

TEST(HapticsTest, PulsesAreCountedAndPlayedOnlyByABackend) {
  Haptics::reset();
  Haptics::setBackend(nullptr);
  Haptics::softImpact();
  EXPECT_EQ(Haptics::pulseCount(), 1);
  EXPECT_EQ(Haptics::playedCount(), 0);
  struct Fake : HapticsBackend {
    bool attached = true;
    // The return value says whether the pulse was played, and only a true one raises
    // playedCount().
    bool softImpact() override { return attached; }
  };
  auto fake = std::make_unique<Fake>();
  // Ownership moves to Haptics below, so this pointer is kept to detach the fake later and must
  // not be used once the backend is replaced.
  Fake* raw = fake.get();
  Haptics::setBackend(std::move(fake));
  Haptics::softImpact();
  raw->attached = false;
  Haptics::softImpact();
  // Three pulses were asked for: without a backend, with it attached and with it detached. Only
  // the second was played.
  EXPECT_EQ(Haptics::pulseCount(), 3);
  EXPECT_EQ(Haptics::playedCount(), 1);
  Haptics::setBackend(nullptr);
  Haptics::reset();
}

}  // namespace
}  // namespace rb::test
