/*
 * Builds a camera rig on a moving railway node and checks which of its three virtual cameras is
 * active, where the output camera sits and how strongly it damps. SetUp resets the global
 * constants, then creates and initializes the rig. The tests switch cameras through the rig or
 * through a switch element and read the result back with active() or cameraLocal(). Blends and the
 * first damping update need frames to run, while switches show at once.
 */
#include <gtest/gtest.h>

#include "data/bd_const.h"
#include "level/CameraSwitch.h"
#include "level/CameraUtility.h"
#include "level/LevelSceneTuning.h"
#include "level/VirtualCamera.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneFixture.h"

namespace rb::test {
namespace {

class CameraRigTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    bd_const::Reset();
    railway = entry->createNode("Railway");
    role = railway->createChild("Runner");
    role->setLocalPosition({-0.9f, 0, 0});
    rig = CameraUtility::Create(railway, tuning);
    rig->Initialize(role);
  }
  void TearDown() override {
    // The constants are global and a test writes CameraDamp, so without this reset its value would
    // reach later tests.
    bd_const::Reset();
    SceneFixture::TearDown();
  }
  // One digit per camera in the order c1, c2, c3: "010" means only c2's node is active.
  std::string active() const {
    std::string s;
    for (VirtualCamera* c : {rig->c1, rig->c2, rig->c3}) s += c->node()->activeSelf() ? '1' : '0';
    return s;
  }
  Vec3 cameraLocal() const { return rig->brain->node()->localPosition(); }

  LevelSceneTuning tuning;
  Node* railway = nullptr;
  Node* role = nullptr;
  CameraUtility* rig = nullptr;
};

TEST_F(CameraRigTest, SwitchesPickTheirCamerasAndUnknownNumbersChangeNothing) {
  EXPECT_EQ(CameraUtility::Instance, rig);
  EXPECT_EQ(active(), "100");
  rig->ForceSwitch(0);
  EXPECT_EQ(active(), "100");
  rig->ForceSwitch(4);
  EXPECT_EQ(active(), "100");
  rig->ForceSwitch(3);
  EXPECT_EQ(active(), "001");
  rig->CameraSwitch();  // c1 and c2 flip, c3 stays
  EXPECT_EQ(active(), "111");
  rig->ForceSwitch(2);
  EXPECT_EQ(active(), "010");
  rig->CameraSwitch();
  EXPECT_EQ(active(), "100");
  rig->ForceSwitch(2);
  rig->ResetCamera();
  EXPECT_EQ(active(), "100");
}

TEST_F(CameraRigTest, TargetSitsAboveTheRailwayAndTheLateralDampingComesFromTheConstants) {
  railway->setPosition({0, 3, 10});
  rig->Target->setLocalPosition({0, 1, 0});
  rig->Initialize(role);
  EXPECT_EQ(rig->Target->localPosition(), (Vec3{0, 0.25f, 0.5f}));
  rig->ResetY();
  // This is the world height: ResetY brings it to 0.25 even though the railway itself stands at y
  // 3.
  EXPECT_FLOAT_EQ(rig->Target->position().y, 0.25f);

  EXPECT_FLOAT_EQ(rig->c1->LateralDamping(), tuning.c1.damping.x) << "constants not loaded yet";
  bd_const::CameraDamp = 0.8f;
  frames(1);  // the rig's first frame sets it again
  EXPECT_FLOAT_EQ(rig->c1->LateralDamping(), 0.8f);
  bd_const::CameraDamp = 0.6f;
  rig->OnRevive();
  EXPECT_FLOAT_EQ(rig->c1->LateralDamping(), 0.6f);
}

TEST_F(CameraRigTest, BlendsBetweenFramingsOverTheBlendTimeWithoutFallingBehindTheRailway) {
  frames(2);
  const Vec3 normal = cameraLocal();
  EXPECT_NEAR(normal.y, 0.25f + tuning.c1.offset.y, 1e-3);
  EXPECT_EQ(Camera::main(), rig->brain->outputCamera);

  rig->brain->defaultBlendTime = 1;
  rig->ForceSwitch(2);
  const Vec3 wide{0, 0.25f + tuning.c2.offset.y, 0.5f + tuning.c2.offset.z};
  // Thirty frames of a sixtieth of a second are half of the one-second blend; the forty after them
  // carry it past its end.
  for (int i = 0; i < 30; ++i) {
    railway->translate({0, 0, 17.f / 60});  // the railway keeps moving during the blend
    frames(1);
  }
  const Vec3 halfway = cameraLocal();
  EXPECT_GT(halfway.y, normal.y + 0.2f);
  // The 0.2 margins on both sides prove a real in-between position without fixing the shape of the
  // blend curve.
  EXPECT_LT(halfway.y, wide.y - 0.2f);
  for (int i = 0; i < 40; ++i) {
    railway->translate({0, 0, 17.f / 60});
    frames(1);
  }
  EXPECT_FALSE(rig->brain->IsBlending());
  EXPECT_NEAR(cameraLocal().y, wide.y, 1e-3);
  EXPECT_NEAR(cameraLocal().z, wide.z, 1e-3) << "the rig's own space moves with the railway";
  EXPECT_NEAR(rig->brain->outputCamera->fieldOfView, tuning.c2.fieldOfView, 1e-3);
}

TEST_F(CameraRigTest, TheSwitchElementSetsTheBlendAndSwitchesOnlyWhenEnabled) {
  auto* sw = entry->createNode("Switch")->addComponent<CameraSwitch>();
  EXPECT_EQ(sw->begin, 50);
  EXPECT_EQ(sw->end, 5);
  sw->switchCamera = false;
  sw->TriggerEnter(nullptr);
  EXPECT_EQ(active(), "100");
  sw->switchCamera = true;
  sw->blendTime = 0.5f;
  sw->TriggerEnter(nullptr);
  // Without force the element flips c1 and c2, so "100" becomes "010"; with force set, idx picks
  // the camera.
  EXPECT_EQ(active(), "010");
  EXPECT_FLOAT_EQ(rig->brain->defaultBlendTime, 0.5f);
  sw->force = true;
  sw->idx = 3;
  sw->TriggerEnter(nullptr);
  EXPECT_EQ(active(), "001");
}

}  // namespace
}  // namespace rb::test
