#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/bd_const.h"
#include "level/MoveData.h"
#include "level/Railway.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/scene/SceneFixture.h"

namespace rb::test {
namespace {

class RailwayTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    node = entry->createNode("Railway");
    railway = node->addComponent<Railway>();
  }
  // Steps the railway once per frame, as the session controller does.
  void stepFrames(int n, float dt = 1.f / 60) {
    for (int i = 0; i < n; ++i) {
      engine->step(dt);
      railway->UpdateRailway();
    }
  }
  Node* node = nullptr;
  Railway* railway = nullptr;
};

TEST(MoveDataTest, ConstantSegmentsNeverAccelerate) {
  MoveData still(12, 12, {0, 0, 5}, {0, 0, 5}, {0, 0, 1});
  EXPECT_EQ(still.distance, 0);
  EXPECT_EQ(still.Acceleration(), 0);
  EXPECT_EQ(still.accelerateTime, 0);
  RailPos next;
  EXPECT_FALSE(still.GetNextPos({0, 0, 5}, 0.5, next));
  EXPECT_DOUBLE_EQ(next.z, 11);

  // A real accelerating segment: 2 → 4 over 6 units is a = (16 − 4) / 12 = 1 and 2 s.
  MoveData ramp(2, 4, {0, 0, 0}, {0, 0, 6}, {0, 0, 1});
  EXPECT_FLOAT_EQ(ramp.distance, 6);
  EXPECT_FLOAT_EQ(ramp.Acceleration(), 1);
  EXPECT_FLOAT_EQ(ramp.accelerateTime, 2);
  RailwayMover mover(ramp, RailwayMover::MoveDir::Forward);
  EXPECT_EQ(mover.MoveForward({}, 0.1, next), RailwayMover::MoveState::SpeedUp);
  mover.ReverseData();
  EXPECT_EQ(mover.CurrentDir, RailwayMover::MoveDir::Backward);
  EXPECT_EQ(mover.currentMoveInfo.ForwardDir, (Vec3{0, 0, -1}));
}

TEST_F(RailwayTest, MovesOnlyInStateMoveAtTheForwardSpeed) {
  railway->SpeedForward = 12;
  railway->Initialize({0, 0, 0});
  EXPECT_EQ(Railway::theRailway, railway);
  EXPECT_EQ(railway->CurrentState, Railway::RailwayState::Static);
  stepFrames(30);
  EXPECT_EQ(node->position().z, 0);

  railway->StartRailway();
  stepFrames(60);
  EXPECT_NEAR(node->position().z, 12, 1e-4);
  EXPECT_EQ(node->position().x, 0);

  railway->StopRailway();
  stepFrames(10);
  EXPECT_NEAR(node->position().z, 12, 1e-4);
}

TEST_F(RailwayTest, RefreshChangesTheSpeedFromTheNextFrame) {
  railway->SpeedForward = 10;
  railway->Initialize({});
  railway->StartRailway();
  stepFrames(60);
  railway->SpeedForward = 11;  // an endless loop at speedAdd 0.1
  stepFrames(60);
  EXPECT_NEAR(node->position().z, 20, 1e-4) << "a new speed without Refresh changes nothing";
  railway->Refresh();
  stepFrames(60);
  EXPECT_NEAR(node->position().z, 31, 1e-4);
}

TEST_F(RailwayTest, ResetReturnsToTheStartAndARewoundRailwayGoesOnFromThere) {
  railway->SpeedForward = 15;
  node->setLocalEulerAngles({0, 30, 0});
  railway->Initialize({0, 0, 2});
  EXPECT_EQ(node->rotation(), Quat::identity()) << "forward is world +z";
  railway->StartRailway();
  stepFrames(120);
  EXPECT_NEAR(node->position().z, 32, 1e-3);

  railway->ResetRailway();
  EXPECT_EQ(railway->CurrentState, Railway::RailwayState::Static);
  EXPECT_EQ(node->position(), (Vec3{0, 0, 2}));

  // A revive puts the railway straight at its rewound z; the mover needs no notice.
  node->setPosition({0, 0, 0});
  railway->StartRailway();
  stepFrames(30);
  EXPECT_NEAR(node->position().z, 7.5, 1e-4);
}

TEST_F(RailwayTest, OnlyForwardIsEverSetAndTheLateralFrameComesFromTheStartValues) {
  railway->StartWorldOrigin = {1, 0, 0};
  railway->StartWorldRight = {1, 0, 0};
  railway->Initialize({});
  EXPECT_FALSE(railway->ChangeMoveDirTo(Railway::RailwayMoveDir::Backward));
  EXPECT_TRUE(railway->IfMoveForward());
  EXPECT_FLOAT_EQ(railway->GetRightOffset({3, 5, 9}), 2);
  EXPECT_EQ(railway->GetRoleStartPos(), Vec3{});
}

TEST_F(RailwayTest, LiveTuningFieldsAcceptNumbersOnly) {
  bd_const::Reset();
  railway->set1(" 2.5 ");
  railway->set2("0.75");
  EXPECT_FLOAT_EQ(bd_const::SlideSpeed, 2.5f);
  EXPECT_FLOAT_EQ(bd_const::CameraDamp, 0.75f);
  for (const char* bad : {"", "abc", "1.5x", "nan", "inf"}) {
    railway->set1(bad);
    EXPECT_FLOAT_EQ(bd_const::SlideSpeed, 2.5f) << bad;
  }
  bd_const::Reset();
}

// The dots lie at z = speed × (song time + lead-in). Over a whole song the railway must stay
// within a millisecond of the music clock when both advance with the same frame time: the
// audio engine mixes in the input phase, the railway steps in the update, and the music starts
// at the lead-in's overshoot in the frame the lead-in ends. Endless loops raise the speed and
// the pitch by the same factor, and their lead-in lasts delay / (1 + s) of real time.
TEST_F(RailwayTest, StaysWithinAMillisecondOfTheMusicClockOverAWholeSong) {
  constexpr double kSongSeconds = 150;
  constexpr float kBaseSpeed = 17;
  constexpr float kLeadIn = 1.5f;
  std::vector<float> silence(static_cast<size_t>(kSongSeconds * 8000), 0.f);
  auto clip = AudioClip::fromSamples("song", silence.data(), static_cast<int64_t>(silence.size()), 1, 8000);
  ASSERT_TRUE(clip.ok());
  for (float speedAdd : {0.f, 0.1f, 0.2f}) {
    SCOPED_TRACE(speedAdd);
    AudioEngine audio;
    AudioSource music = audio.createSource("music", ResampleQuality::Linear);
    music.setClip(clip.value());
    music.setPitch(1 + speedAdd);
    const auto system = engine->addSystem(FramePhase::Input, "audio", [&] { audio.update(Time::unscaledDeltaTime()); });

    const float speed = kBaseSpeed * (1 + speedAdd);
    railway->SpeedForward = speed;
    railway->Initialize({});
    railway->StartRailway();
    float delay = kLeadIn / (1 + speedAdd);
    bool pending = true;
    Random random(7);
    double worst = 0;
    int checked = 0;
    while (pending || music.isPlaying()) {
      // Uneven frames, as a real machine delivers them.
      engine->step(static_cast<float>(1.0 / 60 + random.range(-0.004f, 0.004f)));
      railway->UpdateRailway();
      delay -= Time::deltaTime();
      if (pending && delay <= 0) {
        pending = false;
        music.setTime(-delay * (1 + speedAdd));
        music.play();
      }
      if (!pending && music.isPlaying()) {
        const double trackTime = node->position().z / kBaseSpeed - kLeadIn;
        worst = std::max(worst, std::fabs(trackTime - music.time()));
        ++checked;
      }
    }
    engine->removeSystem(system);
    EXPECT_GT(checked, static_cast<int>(8500 / (1 + speedAdd)));
    EXPECT_LT(worst, 0.001) << "worst drift " << worst * 1000 << " ms";
  }
}

}  // namespace
}  // namespace rb::test
