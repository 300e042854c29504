/*
 * Checks the level's visual pieces one at a time in a small live scene: pickup icons flying to the
 * HUD badge, materials pulsing with the music, signs turning to the camera, shine effects on
 * images and meshes, and the reading of tuning values. The scene tests share one pattern: they
 * build nodes under `entry`, set fields or links by hand, step `frames` so the components run,
 * then read back transforms, pools and material values. Values are written during those frames, so
 * a check placed before the step would see the old state. The tuning test needs no scene and works
 * on parsed JSON alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "level/ImageShineMaterialAnimation.h"
#include "level/LevelSceneTuning.h"
#include "level/LookAtCamera.h"
#include "level/MusicEffect.h"
#include "level/SkillEffectAnimator.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Input.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneFixture.h"
#include "platform/scene/Ui.h"

namespace rb::test {
namespace {

class SceneEffectsTest : public SceneFixture {};

// The odd width pins the rounding: 541 / 2 in whole numbers is 270, so x = 270 still counts as the
// centre. Halving to 270.5 would make it a left-hand pickup, variant 0.
TEST_F(SceneEffectsTest, PickupsLeftRightAndOnTheCentreUseTheirVariants) {
  struct Case {
    float x;
    int width;
    int variant;
  } cases[] = {{100, 540, 0}, {269.5f, 540, 0}, {270, 540, 1}, {270.5f, 540, 2}, {270, 541, 1}, {540, 540, 2}};
  for (const auto& c : cases) EXPECT_EQ(SkillEffectAnimator::VariantFor(c.x, c.width), c.variant) << c.x;
}

TEST_F(SceneEffectsTest, AnIconFliesToTheBadgeReturnsToThePoolAndTellsTheHud) {
  Screen::set(540, 960);
  Node* ui = entry->createNode("UIRoot");
  auto* canvas = ui->addComponent<Canvas>();
  Node* badgeNode = ui->createChild("Badge");
  auto* badge = badgeNode->addComponent<RectTransform>();
  badge->setAnchors({1, 1}, {1, 1});
  badge->anchoredPosition = {-100, -100};
  Node* fxNode = ui->createChild("SkillEffects");
  fxNode->addComponent<RectTransform>()->stretch();
  auto* fx = fxNode->addComponent<SkillEffectAnimator>();
  int arrived = 0, lookups = 0;
  // Both callbacks only count, so the checks below can tell how often the animator reports a
  // landing and how often it asks for its links.
  fx->onArrive = [&] { ++arrived; };
  fx->findLinks = [&](SkillEffectAnimator& a) {
    ++lookups;
    a.endTran = badge;
    a.canvasTransform = canvas;
  };

  Node* camNode = entry->createNode("Camera");
  // The pickups are given in world space and the variant is chosen in screen space, so a tagged
  // camera has to be there before the first `Create`. Looking from x = 0, it puts x = -3 on the
  // left half and x = 3 on the right.
  camNode->setTag("MainCamera");
  camNode->addComponent<Camera>();
  camNode->setPosition({0, 2, -5});
  frames(1);

  fx->Create({-3, 0, 5}, 1);
  EXPECT_EQ(fx->lastVariant, 0);
  // An effect in flight is out of the pool and comes back only on landing, so an empty pool here
  // means the icon is still on its way.
  EXPECT_TRUE(fx->goPool.empty());
  frames(60);
  EXPECT_EQ(arrived, 1);
  ASSERT_EQ(fx->goPool.size(), 1u);
  SkillEffectItemRoot* root = fx->goPool[0];
  EXPECT_FALSE(root->node()->activeSelf());
  // Going back to the pool hides the effect but leaves its icon where it landed, which is why the
  // end position can still be read here.
  const Vec2 landed = root->goAll[0]->node()->rectTransform()->anchoredPosition;
  EXPECT_NEAR(landed.x, badge->canvasPosition().x, 0.5f);
  EXPECT_NEAR(landed.y, badge->canvasPosition().y, 0.5f);
  // The start lies left of the badge, so the landing checks above can't pass for an icon that
  // never moved.
  EXPECT_GT(badge->canvasPosition().x, fx->lastStart.x);

  fx->Create({3, 0, 5}, 1);  // reuses the pooled effect
  // The pool held one effect and the call above took it, so this one has to build a second. That
  // gives three arrivals in total but only two pooled effects at the end.
  fx->Create({3, 0, 6}, 1);
  EXPECT_EQ(lookups, 1) << "links are looked up once";
  EXPECT_EQ(fx->lastVariant, 2);
  EXPECT_TRUE(fx->goPool.empty());
  frames(60);
  EXPECT_EQ(arrived, 3);
  EXPECT_EQ(fx->goPool.size(), 2u);
  fx->InitPool();
  EXPECT_TRUE(fx->goPool.empty());
}

TEST_F(SceneEffectsTest, TheMusicPulsesItsMaterialsFromTheLowBins) {
  AudioEngine audio;
  // A 1875 Hz tone lands in bin 5 of a 64-bin read-out (375 Hz per bin).
  std::vector<float> tone(48000);
  // One second of mono sine at 48 kHz. 1875 / 375 = 5 exactly, so the tone sits on a bin rather
  // than between two.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.8f * std::sin(2 * kPi * 1875.f * static_cast<float>(i) / 48000);
  auto clip = AudioClip::fromSamples("tone", tone.data(), static_cast<int64_t>(tone.size()), 1, 48000);
  ASSERT_TRUE(clip.ok());
  AudioSource src = audio.createSource("music");
  src.setClip(clip.value());

  auto mat = Material::make(Color::white());
  auto* fx = entry->createNode("Pulse")->addComponent<MusicEffect>();
  fx->m_anudio = &src;
  fx->m_isScale = true;
  // The null entry stands for an empty slot in the list, which `Pulse` has to step over.
  fx->m_materialList = {mat, nullptr};
  EXPECT_EQ(fx->Pulse(), 0) << "silent before the music plays";
  EXPECT_FLOAT_EQ(mat->getFloat("_Scale"), 1);
  // The fallback of -1 tells a written 0 from a missing value: silence still has to write its
  // zero.
  EXPECT_FLOAT_EQ(mat->getFloat(Material::kEmission, -1), 0);

  src.play();
  // The mixer must run once after `play`, or there would be no sound yet for the pulse to measure.
  audio.update(0.1);
  const float a = fx->Pulse();
  EXPECT_GT(a, 0.02f);
  // One amplitude drives three values: 20 times as emission and blend, and plus one as scale. An
  // amplitude of 0.05 gives 1, 1 and 1.05, so silence leaves the scale at 1.
  EXPECT_NEAR(mat->getFloat(Material::kEmission), a * 20, 1e-4);
  EXPECT_NEAR(mat->getFloat("_Blend"), a * 20, 1e-4);
  EXPECT_NEAR(mat->getFloat("_Scale"), a + 1, 1e-4);

  fx->m_sampleOffset = 20;  // bins far from the tone stay quiet
  fx->m_sampleRate = 30;
  EXPECT_LT(fx->Pulse(), a * 0.1f);
}

TEST_F(SceneEffectsTest, BillboardsTurnToTheCamera) {
  Node* camNode = entry->createNode("Camera");
  camNode->setTag("MainCamera");
  camNode->addComponent<Camera>();
  camNode->setPosition({4, 3, -2});
  Node* sign = entry->createNode("Sign");
  // Sign and camera share x and y, so the direction from camera to sign is (0, 0, 12), which
  // normalises to +z.
  sign->setPosition({4, 3, 10});
  sign->addComponent<LookAtCamera>();
  frames(1);
  const Vec3 f = sign->forward();
  EXPECT_NEAR(f.z, 1, 1e-4) << "the quad's face (−z) looks at the camera";
  // Now the direction from camera to sign is (12, 0, 0), so forward must become +x. The heights
  // still match, so the sign has no reason to tilt and its up stays +y.
  camNode->setPosition({-8, 3, 10});
  frames(1);
  EXPECT_NEAR(sign->forward().x, 1, 1e-4);
  EXPECT_NEAR(sign->up().y, 1, 1e-4);
}

TEST_F(SceneEffectsTest, AShineDrawsWithAPrivateCopyOfItsElementsMaterialAndWritesItsFieldsAfterEachFrame) {
  auto shared = std::make_shared<ShaderParams>();
  // A value unrelated to the shine shows that the private copy carries over what the shared
  // material held.
  shared->setFloat("_Other", 2);
  Node* a = entry->createNode("A");
  a->addComponent<RectTransform>();
  auto* imgA = a->addComponent<Image>();
  imgA->material = shared;
  Node* b = entry->createNode("B");
  b->addComponent<RectTransform>();
  auto* imgB = b->addComponent<Image>();
  imgB->material = shared;
  Node* plain = entry->createNode("Plain");
  plain->addComponent<RectTransform>();
  // This image has no material at all, so the shine has to supply one instead of copying.
  auto* imgPlain = plain->addComponent<Image>();
  auto meshMaterial = Material::unlit(Color{1, 0, 0});
  Node* mesh = entry->createNode("Mesh");
  auto* renderer = mesh->addComponent<MeshRenderer>(Mesh::quad(), meshMaterial);

  auto* shineA = a->addComponent<ImageShineMaterialAnimation>();
  auto* shinePlain = plain->addComponent<ImageShineMaterialAnimation>();
  auto* shineMesh = mesh->addComponent<ImageShineMaterialAnimation>();
  frames();
  // Each shining element draws with a copy of its own; the others keep the shared one.
  ASSERT_TRUE(imgA->material);
  EXPECT_NE(imgA->material, shared);
  EXPECT_EQ(imgA->material, shineA->material());
  EXPECT_EQ(imgA->material->getFloat("_Other"), 2);
  EXPECT_EQ(imgB->material, shared);
  // The shine's values must stay off the shared parameters, or B would start to shine along with
  // A.
  EXPECT_FALSE(shared->hasFloat(ShaderParams::kShinePercent));
  EXPECT_EQ(imgPlain->material, shinePlain->material());
  // An ASSERT, because the colour comparison below proves a copy only if the two materials are
  // different objects.
  ASSERT_NE(renderer->material, meshMaterial);
  EXPECT_EQ(renderer->material, shineMesh->material());
  EXPECT_EQ(renderer->material->color, meshMaterial->color);
  EXPECT_FALSE(meshMaterial->hasFloat(ShaderParams::kShinePercent));
  // The defaults, then whatever the fields are set to, after the frame's updates.
  for (const ShaderParams* m :
       std::vector<const ShaderParams*>{imgA->material.get(), imgPlain->material.get(), renderer->material.get()}) {
    EXPECT_EQ(m->getFloat(ShaderParams::kShinePercent), 1);
    EXPECT_EQ(m->getFloat(ShaderParams::kShineAngle), 30);
    EXPECT_EQ(m->getFloat(ShaderParams::kShineWidth), 30);
    // The black fallback makes a missing colour fail against the expected white.
    EXPECT_EQ(m->getColor(ShaderParams::kShineColor, Color::black()), Color::white());
  }
  // Setting a field does nothing to the material by itself; the value reaches it with the next
  // frame's update.
  shineA->Percent = 0.25f;
  shineA->ShineColor = Color{1, 0.5f, 0};
  frames();
  EXPECT_EQ(imgA->material->getFloat(ShaderParams::kShinePercent), 0.25f);
  EXPECT_EQ(imgA->material->getColor(ShaderParams::kShineColor), (Color{1, 0.5f, 0}));
  EXPECT_EQ(imgPlain->material->getFloat(ShaderParams::kShinePercent), 1) << "each shine has its own copy";
}

TEST_F(SceneEffectsTest, AShineWithNothingToShineOnSaysSo) {
  const auto path = std::filesystem::path(::testing::TempDir()) / "shine.log";
  // A log left by an earlier run could already hold both messages, so it is removed before logging
  // starts.
  std::filesystem::remove(path);
  log::setFile(path.string());
  // Two ways to have nothing to shine on: no image or renderer on the node, and a renderer without
  // a material. Each has its own message, and neither yields a material.
  auto* bare = entry->createNode("Bare")->addComponent<ImageShineMaterialAnimation>();
  Node* empty = entry->createNode("NoMaterial");
  empty->addComponent<MeshRenderer>();
  auto* noMaterial = empty->addComponent<ImageShineMaterialAnimation>();
  frames();
  log::setFile("");
  EXPECT_EQ(bare->material(), nullptr);
  EXPECT_EQ(noMaterial->material(), nullptr);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Missing materials for ImageShineMaterialAnimation."), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("ImageShineMaterialAnimation renderer.sharedMaterial == null."), std::string::npos)
      << text.str();
}

// Good and bad values are mixed in one object to show that a bad one falls back alone: `distanceX`
// and `ballRadius` are taken while their neighbours keep the defaults. The bad ones cover a wrong
// sign, zero, a string for a number, a two-element vector and a bin range that ends (12) before it
// starts (40).
TEST(LevelSceneTuningTest, ReadsTheLevelObjectAndKeepsDefaultsForBadValues) {
  const LevelSceneTuning defaults;
  auto parsed = parseJson(R"({"distanceX": 1.2, "distanceZ": -4, "segmentNum": 0, "hopEase": "InOutSine",
      "longDistanceX": "wide", "ballRadius": 0.4, "trailTime": -1,
      "c2": {"offset": [0, 7, -9], "fieldOfView": 0, "damping": [1, 2]}, "pulseFirstBin": 40, "pulseEndBin": 12})");
  ASSERT_TRUE(parsed.ok());
  const LevelSceneTuning t = LevelSceneTuning::fromJson(parsed.value());
  EXPECT_FLOAT_EQ(t.distanceX, 1.2f);
  EXPECT_FLOAT_EQ(t.distanceZ, defaults.distanceZ);
  EXPECT_EQ(t.segmentNum, defaults.segmentNum);
  EXPECT_EQ(t.hopEase, Ease::InOutSine);
  EXPECT_FLOAT_EQ(t.longDistanceX, defaults.longDistanceX);
  EXPECT_FLOAT_EQ(t.ballRadius, 0.4f);
  EXPECT_FLOAT_EQ(t.trailTime, defaults.trailTime);
  EXPECT_EQ(t.c2.offset, (Vec3{0, 7, -9}));
  EXPECT_FLOAT_EQ(t.c2.fieldOfView, defaults.c2.fieldOfView);
  EXPECT_EQ(t.c2.damping, defaults.c2.damping);
  EXPECT_EQ(t.pulseFirstBin, defaults.pulseFirstBin);
  EXPECT_EQ(easeFromName("Bogus", Ease::Linear), Ease::Linear);
  // A document that isn't an object at all gives the defaults too.
  EXPECT_FLOAT_EQ(LevelSceneTuning::fromJson(Json::array()).distanceX, defaults.distanceX);
}

}  // namespace
}  // namespace rb::test
