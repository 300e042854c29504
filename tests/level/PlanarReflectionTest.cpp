#include <gtest/gtest.h>

#include "level/LevelSceneTuning.h"
#include "level/PlanarReflection.h"
#include "platform/core/Input.h"
#include "platform/core/Json.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneFixture.h"

namespace rb::test {
namespace {

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

Vec3 mirrored(Vec3 p, float planeY) { return {p.x, 2 * planeY - p.y, p.z}; }

// Clip-space position of a world point through a camera's matrices as a renderer draws them.
Vec3 ndc(const Camera& cam, Vec3 world, float* wOut) {
  const Mat4 vp = cam.projectionMatrix(cam.aspect()) * cam.viewMatrix();
  return vp.transformProject(world, wOut);  // already divided by w
}

class PlanarReflectionTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    Node* camNode = entry->createNode("Main");
    camNode->setTag("MainCamera");
    main = camNode->addComponent<Camera>();
    reflection = entry->createNode("Reflection")->addComponent<PlanarReflection>();
    reflection->groundY = kGround;
  }
  void place(Vec3 pos, Vec3 euler) {
    main->node()->setPosition(pos);
    main->node()->setRotation(Quat::euler(euler));
  }

  static constexpr float kGround = -1.5f;
  Camera* main = nullptr;
  PlanarReflection* reflection = nullptr;
};

struct Pose {
  Vec3 position;
  Vec3 euler;
};

TEST_F(PlanarReflectionTest, MirrorCameraIsTheMainCameraReflectedAcrossTheGround) {
  const Pose poses[] = {
      {{0, 3.4f, -5.2f}, {20, 0, 0}},   // the usual follow framing, looking down the track
      {{-0.9f, 1.1f, 40}, {8, 15, 0}},  // low, turned aside
      {{2, 6, -12}, {35, -30, 10}},     // high and rolled
  };
  for (const Pose& pose : poses) {
    SCOPED_TRACE(testing::Message() << "camera at " << pose.position.y);
    place(pose.position, pose.euler);
    frames();
    Node* m = reflection->mirror()->node();
    Node* c = main->node();
    expectNear(m->position(), mirrored(c->position(), kGround));
    const Vec3 f = c->forward(), u = c->up();
    expectNear(m->forward(), {f.x, -f.y, f.z});
    expectNear(m->up(), {u.x, -u.y, u.z});

    // What the mirror draws at a screen point is the reflection of what the main camera
    // sees there: a point above the ground and its mirror image land on the same pixel.
    const Vec3 ahead = c->position() + f * 10 + Vec3{0.7f, 2.f, 0};
    float wMain = 0, wMirror = 0;
    const Vec3 a = ndc(*main, ahead, &wMain);
    const Vec3 b = ndc(*reflection->mirror(), mirrored(ahead, kGround), &wMirror);
    EXPECT_GT(wMirror, 0);
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
  }
}

TEST_F(PlanarReflectionTest, FollowsTheCameraAfterItMoves) {
  place({0, 3, -5}, {20, 0, 0});
  frames();
  const Vec3 before = reflection->mirror()->node()->position();
  place({1, 4, 30}, {10, 5, 0});
  frames();
  const Vec3 after = reflection->mirror()->node()->position();
  EXPECT_NE(before.z, after.z);
  expectNear(after, mirrored({1, 4, 30}, kGround));
  // The surface keeps to the plane wherever its carrier goes.
  reflection->node()->setPosition({0, 9, 80});
  frames();
  EXPECT_NEAR(reflection->surface()->position().y, kGround, 0.01f);
}

TEST_F(PlanarReflectionTest, NothingBelowTheGroundShowsInTheMirror) {
  place({0, 3.4f, -5.2f}, {20, 0, 0});
  frames();
  const Camera& mirror = *reflection->mirror();
  float w = 0;
  // Just below the plane (the ground's own top face) falls in front of the near plane and is
  // clipped; a point as far above it, straight ahead, stays inside the depth range.
  const Vec3 below = ndc(mirror, {0, kGround - 0.5f, 15}, &w);
  EXPECT_LT(below.z, -1.f);
  const Vec3 above = ndc(mirror, {0, kGround + 0.5f, 15}, &w);
  EXPECT_GT(above.z, -1.f);
  EXPECT_LT(above.z, 1.f);
}

TEST_F(PlanarReflectionTest, DrawsTheWorldButNotItsOwnSurfaceIntoAHalfResolutionTexture) {
  Screen::set(540, 960);
  frames();
  const Camera& mirror = *reflection->mirror();
  ASSERT_TRUE(mirror.targetTexture);
  EXPECT_EQ(mirror.cullingMask & (1u << PlanarReflection::kLayer), 0u);
  EXPECT_NE(mirror.cullingMask & 1u, 0u);
  EXPECT_EQ(reflection->material()->texture, mirror.targetTexture);
  EXPECT_LT(reflection->material()->color.a, 0.5f);
  EXPECT_EQ(Camera::main(), main);

  // Half the main camera's picture on each axis, rounded down, following the window when it
  // is resized (a landscape window too).
  struct Step {
    int screenW, screenH;
    int mirrorW, mirrorH;
  };
  for (const Step& s :
       {Step{540, 960, 270, 480}, Step{1081, 1921, 540, 960}, Step{1920, 1080, 960, 540}, Step{1, 1, 1, 1}}) {
    Screen::set(s.screenW, s.screenH);
    frames();
    EXPECT_EQ(mirror.targetTexture->width, s.mirrorW) << s.screenW << "x" << s.screenH;
    EXPECT_EQ(mirror.targetTexture->height, s.mirrorH) << s.screenW << "x" << s.screenH;
  }
  Screen::set(540, 960);
}

TEST(LevelSceneTuningReflection, ReadFromTheLevelObjectAndOnByDefault) {
  EXPECT_TRUE(LevelSceneTuning{}.reflection);
  EXPECT_FALSE(LevelSceneTuning::fromJson(Json::parse(R"({"reflection": false})")).reflection);
  EXPECT_TRUE(LevelSceneTuning::fromJson(Json::parse(R"({"reflection": "no"})")).reflection);
}

}  // namespace
}  // namespace rb::test
