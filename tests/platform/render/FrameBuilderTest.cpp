/*
 * Builds small scenes, turns them into frame data without drawing anything, and checks what a
 * renderer would be handed: UI items with colour and clip, sorted and culled mesh draws, effect
 * geometry and the frame signature. A typical test places nodes, runs frames() so that the scene
 * settles, calls FrameBuilder::build() and reads the resulting FrameData. Pointers taken from that
 * data are good only until it is built again. Screen size and render settings are static, so the
 * fixture sets them before each test; several expected numbers depend on the 540 by 960 screen.
 */
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "platform/core/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawShift.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/Trail.h"
#include "platform/scene/SceneFixture.h"
#include "platform/scene/Ui.h"

namespace rb::test {
namespace {

class FrameBuilderTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // Fixes the figures used below: a canvas scale of 0.5, an aspect of 540 / 960 = 0.5625 and a
    // screen centre at (270, 480).
    Screen::set(540, 960);
    RenderSettings::reset();
  }
  // With anchors and pivot all at the lower left corner, pos is the offset from the parent's lower
  // left corner and size is the plain size. Nested boxes therefore just add up their positions.
  Node* uiBox(Node* parent, const char* name, Vec2 pos, Vec2 size) {
    Node* n = parent->createChild(name);
    auto* r = n->addComponent<RectTransform>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->pivot = {0, 0};
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return n;
  }
  // Finds the first item drawn for a node of that name, or null if the node draws nothing, which
  // is how tests check that something was left out. The pointer leads into f and does not survive
  // another build.
  const UiItem* item(const FrameData& f, const char* name) {
    for (const auto& c : f.canvases)
      for (const auto& it : c.items)
        if (it.node->name() == name) return &it;
    return nullptr;
  }
  // Left unrotated, the camera looks along +z, so a node's depth in view is its z minus the
  // camera's z.
  Node* camera(Vec3 pos) {
    Node* n = entry->createNode("Camera");
    n->setLocalPosition(pos);
    n->addComponent<Camera>();
    return n;
  }
};

TEST_F(FrameBuilderTest, GroupAlphaMultipliesDownAndStopsAtIgnoringGroups) {
  Node* canvas = entry->createNode("Canvas");
  canvas->addComponent<Canvas>();
  Node* outer = uiBox(canvas, "Outer", {0, 0}, {500, 500});
  outer->addComponent<CanvasGroup>()->alpha = 0.5f;
  Node* inner = uiBox(outer, "Inner", {0, 0}, {100, 100});
  inner->addComponent<CanvasGroup>()->alpha = 0.5f;
  auto* img = inner->addComponent<Image>();
  // Under two groups of 0.5 the image ends at 0.8 * 0.5 * 0.5 = 0.2. The item also carries the
  // 0.25 of the groups alone.
  img->color = Color{1, 0, 0, 0.8f};
  Node* own = uiBox(outer, "Own", {0, 0}, {100, 100});
  auto* g = own->addComponent<CanvasGroup>();
  g->alpha = 0.9f;
  // Cuts off the outer 0.5 but keeps the group's own alpha, so the result is 0.9 and not 0.45.
  g->ignoreParentGroups = true;
  own->addComponent<Image>();
  Node* hiddenGroup = uiBox(canvas, "HiddenGroup", {0, 0}, {100, 100});
  hiddenGroup->addComponent<CanvasGroup>()->alpha = 0;
  uiBox(hiddenGroup, "UnderHidden", {0, 0}, {10, 10})->addComponent<Image>();
  Node* off = uiBox(canvas, "Off", {0, 0}, {10, 10});
  off->addComponent<Image>();
  off->setActive(false);
  frames();

  FrameData f;
  FrameBuilder::build(*engine, f);
  ASSERT_EQ(f.canvases.size(), 1u);
  EXPECT_FLOAT_EQ(f.canvases[0].scale, 0.5f);
  ASSERT_NE(item(f, "Inner"), nullptr);
  EXPECT_FLOAT_EQ(item(f, "Inner")->color.a, 0.8f * 0.25f);
  EXPECT_FLOAT_EQ(item(f, "Inner")->groupAlpha, 0.25f);
  ASSERT_NE(item(f, "Own"), nullptr);
  EXPECT_FLOAT_EQ(item(f, "Own")->color.a, 0.9f);
  // A group at alpha 0 yields no item at all, rather than an invisible one that would still cost a
  // draw.
  EXPECT_EQ(item(f, "UnderHidden"), nullptr);
  EXPECT_EQ(item(f, "Off"), nullptr);
}

TEST_F(FrameBuilderTest, NestedMasksClipToTheirIntersectionAndDrawingFollowsSiblingOrder) {
  Node* canvas = entry->createNode("Canvas");
  canvas->addComponent<Canvas>();
  Node* a = uiBox(canvas, "MaskA", {100, 100}, {400, 400});
  a->addComponent<RectMask>();
  a->addComponent<Image>();
  Node* b = uiBox(a, "MaskB", {200, 0}, {400, 200});  // canvas x 300..700, y 100..300
  // This mask has no image and so gives no item, yet it still clips what lies below it.
  b->addComponent<RectMask>();
  Node* leaf = uiBox(b, "Leaf", {0, 0}, {50, 50});
  leaf->addComponent<Image>();
  Node* after = uiBox(canvas, "After", {0, 0}, {50, 50});
  after->addComponent<Text>()->text = "hi";
  uiBox(canvas, "EmptyText", {0, 0}, {50, 50})->addComponent<Text>();
  frames();

  FrameData f;
  FrameBuilder::build(*engine, f);
  const auto& items = f.canvases.at(0).items;
  ASSERT_EQ(items.size(), 3u);  // the empty text draws nothing
  EXPECT_EQ(items[0].node->name(), "MaskA");
  EXPECT_EQ(items[1].node->name(), "Leaf");
  EXPECT_EQ(items[2].node->name(), "After");
  EXPECT_EQ(items[2].kind, UiKind::Text);
  ASSERT_TRUE(items[0].clip.has_value());
  // A mask clips the image on its own node as well, not just its children.
  EXPECT_EQ(*items[0].clip, Rect(100, 100, 400, 400));
  ASSERT_TRUE(items[1].clip.has_value());
  // MaskA spans x 100..500 and MaskB x 300..700, which leaves 300..500. In y, 100..500 and
  // 100..300 leave 100..300.
  EXPECT_EQ(*items[1].clip, Rect(300, 100, 200, 200));
  // A sibling of the mask, not a child, so it has no clip.
  EXPECT_FALSE(items[2].clip.has_value());
}

TEST_F(FrameBuilderTest, TransparentMeshesDrawByQueueThenFarToNearAfterOpaqueOnes) {
  camera({0, 0, -10});
  auto cube = Mesh::cube();
  auto glass = Material::make(Color{1, 1, 1, 0.5f}, BlendMode::Transparent);
  auto late = Material::make(Color{1, 1, 1, 0.5f}, BlendMode::Transparent);
  // The queue outranks distance: at z = 30 this is the farthest of the transparent meshes, yet it
  // must be drawn last.
  late->renderQueue = 1;
  auto solid = Material::make(Color::white());
  struct Placed {
    const char* name;
    float z;
    MaterialPtr mat;
  };
  // Listed so that creation order is wrong for both lists: "near" comes before "far" and
  // "solid-far" before "solid-near". A builder that did not sort would fail.
  for (const Placed& s : {Placed{"near", 0, glass}, Placed{"far", 20, glass}, Placed{"late-far", 30, late},
                          Placed{"solid-far", 15, solid}, Placed{"solid-near", 1, solid}}) {
    Node* n = entry->createNode(s.name);
    n->setLocalPosition({0, 0, s.z});
    n->addComponent<MeshRenderer>(cube, s.mat);
  }
  Node* disabled = entry->createNode("disabled");
  disabled->addComponent<MeshRenderer>(cube, solid)->enabled = false;
  frames();

  FrameData f;
  FrameBuilder::build(*engine, f);
  ASSERT_EQ(f.cameras.size(), 1u);
  const CameraPass& p = f.cameras[0];
  ASSERT_EQ(p.opaque.size(), 2u);
  // Opaque meshes go from near to far, so that the depth test can skip covered pixels. Transparent
  // ones need the reverse, because blending builds on what is already behind them.
  EXPECT_EQ(p.opaque[0].renderer->node()->name(), "solid-near");
  EXPECT_EQ(p.opaque[1].renderer->node()->name(), "solid-far");
  ASSERT_EQ(p.transparent.size(), 3u);
  EXPECT_EQ(p.transparent[0].renderer->node()->name(), "far");
  EXPECT_EQ(p.transparent[1].renderer->node()->name(), "near");
  EXPECT_EQ(p.transparent[2].renderer->node()->name(), "late-far");
}

TEST_F(FrameBuilderTest, MeshesOutsideTheViewAreLeftOut) {
  camera({0, 0, 0});
  auto cube = Mesh::cube();
  auto mat = Material::make(Color::white());
  struct Placed {
    const char* name;
    Vec3 pos;
    float scale;
    bool seen;
  };
  // "far-left" and "big-left" share one position, so only the scale of 70 brings the second into
  // view. That fails if the bounds are not scaled with the node. "past-far" lies straight ahead
  // and is dropped by the far plane alone.
  const Placed placed[] = {{"ahead", {0, 0, 10}, 1, true},       {"behind", {0, 0, -10}, 1, false},
                           {"far-left", {-40, 0, 10}, 1, false}, {"big-left", {-40, 0, 10}, 70, true},
                           {"past-far", {0, 0, 1200}, 1, false}, {"edge", {3.6f, 0, 10}, 1, true}};
  for (const Placed& s : placed) {
    Node* n = entry->createNode(s.name);
    n->setLocalPosition(s.pos);
    n->setLocalScale(s.scale);
    n->addComponent<MeshRenderer>(cube, mat);
  }
  frames();
  FrameData f;
  FrameBuilder::build(*engine, f);
  ASSERT_EQ(f.cameras.size(), 1u);
  for (const Placed& s : placed) {
    bool found = false;
    // The opaque list is enough to search, since the shared material is not transparent.
    for (const MeshDraw& d : f.cameras[0].opaque) found |= d.renderer->node()->name() == s.name;
    EXPECT_EQ(found, s.seen) << s.name;
  }
}

// Culling is a sphere test on the mesh's bounds in world space; whatever shows even one vertex
// inside a camera's view must survive it, for any placement: rotated and stretched nodes,
// nodes under a transformed parent, meshes whose bounds lie off their origin, and a camera
// that draws into a texture of another shape than the screen.
TEST_F(FrameBuilderTest, CullingKeepsEveryMeshWithAnyPartInView) {
  Node* mainCam = camera({0, 1, -2});
  // Depths below run up to 50, so a far plane at 40 leaves some meshes beyond it.
  mainCam->getComponent<Camera>()->farClip = 40;
  Node* sideCam = camera({3, 0, 0});
  sideCam->setLocalEulerAngles({10, -35, 0});
  auto* side = sideCam->getComponent<Camera>();
  side->targetTexture = std::make_shared<Texture>();
  // The shape of the target, 64 / 256 = 0.25, must decide this camera's view. Culling with the
  // screen's 0.5625 would use a wider one.
  side->targetTexture->width = 64;
  side->targetTexture->height = 256;
  side->fieldOfView = 40;
  Node* parent = entry->createNode("Parent");
  parent->setLocalPosition({1, -1, 4});
  parent->setLocalEulerAngles({0, 25, 10});
  // Uneven scale above rotated children shears them, so a bounding radius taken from the child's
  // own scale would be wrong.
  parent->setLocalScale({1.5f, 0.5f, 2});
  // The line strip and the ribbon lie well away from their origin. A sphere centred on the node's
  // position instead of the mesh's bounds would miss them.
  const MeshPtr shapes[] = {Mesh::cube(), Mesh::sphere(8), Mesh::lineStrip({{4, 4, 4}, {5, 6, 4}, {4.5f, 5, 7}}),
                            Mesh::ribbon({{-6, 0, 0}, {-6, 0, 3}, {-5, 1, 6}}, 0.4f)};
  auto mat = Material::make(Color::white());
  // The seed makes a run repeatable, but the standard leaves the distribution's algorithm to the
  // library. The exact placements may differ between platforms, so the counts at the end are only
  // loose lower bounds.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(-30, 30), depth(-5, 50), angle(0, 360), size(0.05f, 3);
  std::vector<const MeshRenderer*> placed;
  for (int i = 0; i < 600; ++i) {
    // A third of the meshes hang under the parent. As 3 and 4 share no factor, each of the four
    // shapes turns up both there and under the root.
    Node* n = (i % 3 == 0 ? parent : entry->root())->createChild("m" + std::to_string(i));
    n->setLocalPosition({pos(rng), pos(rng) * 0.5f, depth(rng)});
    n->setLocalEulerAngles({angle(rng), angle(rng), angle(rng)});
    n->setLocalScale({size(rng), size(rng), size(rng)});
    placed.push_back(n->addComponent<MeshRenderer>(shapes[i % 4], mat));
  }
  frames();
  FrameData f;
  FrameBuilder::build(*engine, f);
  ASSERT_EQ(f.cameras.size(), 2u);
  for (const CameraPass& pass : f.cameras) {
    const Camera* cam = pass.camera;
    SCOPED_TRACE(cam == side ? "side camera" : "main camera");
    const float aspect = cam == side ? 0.25f : 540.f / 960.f;
    // The reference is worked out here from the camera's matrices, vertex by vertex, and does not
    // go through the builder's sphere test.
    const Mat4 vp = cam->projectionMatrix(aspect) * cam->viewMatrix();
    int kept = 0, straddling = 0, dropped = 0;
    for (const MeshRenderer* mr : placed) {
      const Mat4& model = mr->node()->localToWorld();
      int inside = 0;
      for (const MeshVertex& v : mr->mesh->vertices) {
        const Vec3 w = model.transformPoint(v.position);
        float clip[4];
        // Multiplied out row by row because the fourth component is needed undivided for the test
        // below.
        for (int r = 0; r < 4; ++r) clip[r] = vp.at(r, 0) * w.x + vp.at(r, 1) * w.y + vp.at(r, 2) * w.z + vp.at(r, 3);
        const float cw = clip[3];
        // In clip space a point is in view when x, y and z all lie between -w and w. Requiring w >
        // 0 first rules out points behind the camera.
        inside += cw > 0 && std::fabs(clip[0]) < cw && std::fabs(clip[1]) < cw && std::fabs(clip[2]) < cw;
      }
      bool found = false;
      for (const MeshDraw& d : pass.opaque) found |= d.renderer == mr;
      // The check runs one way only. A mesh with no vertex in view may still be kept, since a
      // sphere is larger than the shape it encloses; dropping a visible one is the error.
      if (inside > 0) {
        EXPECT_TRUE(found) << mr->node()->name() << " shows " << inside << " vertices";
        // Counts meshes partly in view, the ones a culling test that is too tight would lose
        // first.
        straddling += inside < int(mr->mesh->vertices.size());
      }
      kept += found;
      dropped += !found;
    }
    // The placements reach past every side of the view, and some cross its edges.
    EXPECT_GT(dropped, 100);
    EXPECT_GT(kept, 20);
    EXPECT_GT(straddling, 5);
  }
}

TEST_F(FrameBuilderTest, ParticlesAndTrailsBecomeCameraFacingGeometry) {
  camera({0, 0, -10});
  Node* emitter = entry->createNode("Emitter");
  auto* burst = emitter->addComponent<ParticleBurst>();
  burst->setSeed(7);
  burst->startSize = 1;
  Node* runner = entry->createNode("Runner");
  auto* trail = runner->addComponent<Trail>();
  // Long enough that no point expires during the test, so the number of points depends on movement
  // alone.
  trail->time = 10;
  frames();
  burst->emit(3);
  for (int i = 0; i < 4; ++i) {
    runner->setLocalPosition({0, 0, static_cast<float>(i)});
    frames();
  }
  FrameData f;
  FrameBuilder::build(*engine, f);
  ASSERT_EQ(f.cameras.size(), 1u);
  // Particles are soft dots, trails plain bands: one batch each.
  const auto& effects = f.cameras[0].effects;
  ASSERT_EQ(effects.size(), 2u);
  // The order of the two batches is not part of the contract, so they are told apart by their
  // flag.
  const EffectBatch* dots = effects[0].softDots ? &effects[0] : &effects[1];
  const EffectBatch* band = effects[0].softDots ? &effects[1] : &effects[0];
  ASSERT_TRUE(dots->softDots);
  ASSERT_FALSE(band->softDots);
  for (const EffectBatch* b : {dots, band}) {
    EXPECT_EQ(b->blend, BlendMode::Additive);
    for (uint32_t i : b->indices) EXPECT_LT(i, b->vertices.size());
  }
  // Each particle is a quad of four corners, drawn as two triangles with six indices.
  EXPECT_EQ(dots->vertices.size(), 3u * 4);
  EXPECT_EQ(dots->indices.size(), 3u * 6);
  const size_t trailPoints = trail->points().size();
  ASSERT_GE(trailPoints, 4u);
  // Each trail point gives a left and a right vertex, and each gap between two points gives two
  // triangles. Four points would make 8 vertices and 18 indices.
  EXPECT_EQ(band->vertices.size(), trailPoints * 2);
  EXPECT_EQ(band->indices.size(), (trailPoints - 1) * 6);
  // The band spreads across x (perpendicular to its z travel, even straight away from the
  // camera), narrowing from full width at the head to nothing at the tail.
  const auto& v = band->vertices;
  // Vertices run from tail to head: the first pair has the width scaled by endWidthScale, the last
  // pair the full width.
  EXPECT_NEAR(std::fabs(v[0].position.x - v[1].position.x), trail->width * trail->endWidthScale, 1e-4f);
  EXPECT_NEAR(std::fabs(v[v.size() - 2].position.x - v[v.size() - 1].position.x), trail->width, 1e-4f);
}

// A shift moves what a subtree draws (meshes, their culling spheres, particles and trails),
// nested shifts adding up, and leaves the transforms and everything outside it alone.
TEST_F(FrameBuilderTest, ADrawShiftMovesWhatItsSubtreeDrawsAndNotItsTransforms) {
  camera({0, 0, 0});
  auto cube = Mesh::cube();
  auto mat = Material::make(Color::white());
  Node* track = entry->createNode("Track");
  track->addComponent<DrawShift>()->offset = {0, 0, -2};
  Node* dot = track->createChild("Dot");
  dot->setLocalPosition({0, 0, 10});
  dot->addComponent<MeshRenderer>(cube, mat);
  Node* inner = track->createChild("Inner");
  inner->addComponent<DrawShift>()->offset = {1, 0, 0};
  Node* deep = inner->createChild("Deep");
  deep->setLocalPosition({0, 0, 20});
  deep->addComponent<MeshRenderer>(cube, mat);
  // In view where it lies, behind the camera where it is drawn.
  Node* back = track->createChild("Back");
  back->setLocalPosition({0, 0, 1});
  // Kept small so that its bounds, drawn around z = 1 - 2 = -1, stay wholly behind the camera at
  // 0.
  back->setLocalScale(0.2f);
  back->addComponent<MeshRenderer>(cube, mat);
  track->createChild("Burst")->addComponent<ParticleBurst>()->setSeed(3);
  Node* runner = entry->createNode("Runner");
  runner->setLocalPosition({0, 0, 12});
  runner->addComponent<MeshRenderer>(cube, mat);
  frames();
  auto* burst = track->find("Burst")->getComponent<ParticleBurst>();
  burst->startSize = 1;
  burst->emit(1);
  frames();
  // Read after the last frame, as building does not advance time. The particle itself keeps its
  // unshifted position, and only the quad made from it moves.
  const Vec3 burstAt = burst->particles()[0].position;

  FrameData f;
  FrameBuilder::build(*engine, f);
  ASSERT_EQ(f.cameras.size(), 1u);
  // Returns null for a mesh that was culled, so one helper serves both the position checks and the
  // check on "Back".
  auto drawn = [&](const char* name) -> const MeshDraw* {
    for (const MeshDraw& d : f.cameras[0].opaque)
      if (d.renderer->node()->name() == name) return &d;
    return nullptr;
  };
  ASSERT_TRUE(drawn("Dot") && drawn("Deep") && drawn("Runner"));
  EXPECT_FLOAT_EQ(drawn("Dot")->model.transformPoint({}).z, 8);
  // The sphere's centre has to move along with the model matrix, or culling would judge the mesh
  // where it is not drawn.
  EXPECT_FLOAT_EQ(drawn("Dot")->centre.z, 8);
  const Vec3 deepAt = drawn("Deep")->model.transformPoint({});
  // Both shifts apply to "Deep": x takes 1 from the inner one, and z is 20 - 2 = 18 from the outer
  // one.
  EXPECT_FLOAT_EQ(deepAt.x, 1);
  EXPECT_FLOAT_EQ(deepAt.z, 18);
  EXPECT_FLOAT_EQ(drawn("Runner")->model.transformPoint({}).z, 12);
  EXPECT_EQ(drawn("Back"), nullptr) << "culled where it is drawn, behind the camera";
  EXPECT_FLOAT_EQ(dot->position().z, 10) << "the transform stays";
  EXPECT_FLOAT_EQ(deep->position().z, 20);
  ASSERT_EQ(f.cameras[0].effects.size(), 1u);
  const auto& quad = f.cameras[0].effects[0].vertices;
  ASSERT_EQ(quad.size(), 4u);
  // Corners 0 and 2 lie opposite each other, so their mean is the centre of the quad whichever way
  // it faces.
  EXPECT_NEAR((quad[0].position.z + quad[2].position.z) / 2, burstAt.z - 2, 1e-4f);
}

TEST_F(FrameBuilderTest, CameraProjectsAPointAheadToTheScreenCentre) {
  Node* cam = camera({0, 2, -5});
  frames();
  // The point is level with the camera and 5 - (-5) = 10 ahead of it. The result's z is that
  // distance in world units, not a depth between 0 and 1.
  Vec3 s = cam->getComponent<Camera>()->worldToScreenPoint({0, 2, 5});
  EXPECT_NEAR(s.x, 270, 0.01f);
  EXPECT_NEAR(s.y, 480, 0.01f);
  EXPECT_NEAR(s.z, 10, 1e-4f);
  Vec3 above = cam->getComponent<Camera>()->worldToScreenPoint({0, 4, 5});
  // Screen y grows upwards, so a higher point has the larger value.
  EXPECT_GT(above.y, 480);
  Vec3 right = cam->getComponent<Camera>()->worldToScreenPoint({2, 2, 5});
  EXPECT_GT(right.x, 270);
  // Points on one ray from the camera meet on one pixel, whatever their depth.
  Vec3 far = cam->getComponent<Camera>()->worldToScreenPoint({4, 6, 15});
  // Seen from the camera at (0, 2, -5) the two points lie at (4, 4, 20) and (2, 2, 10), the same
  // direction at twice the distance.
  EXPECT_NEAR(far.x, (cam->getComponent<Camera>()->worldToScreenPoint({2, 4, 5})).x, 0.01f);
  EXPECT_NEAR(far.y, (cam->getComponent<Camera>()->worldToScreenPoint({2, 4, 5})).y, 0.01f);
}

}  // namespace
// A window keeps its last frame while the signature stands, so every change the pictures show
// must move it, and a frame built again over an untouched scene must not.
TEST_F(FrameBuilderTest, TheSignatureMovesWithEveryChangeThatShowsAndStandsOtherwise) {
  Node* cam = camera({0, 0, -10});
  auto mesh = Mesh::cube();
  auto mat = Material::make(Color::white());
  auto tex = std::make_shared<Texture>();
  tex->width = tex->height = 1;
  tex->rgba = {255, 255, 255, 255};
  // The mesh and the sprite below share this texture, so it stays in the picture even after the
  // cube is hidden.
  mat->texture = tex;
  Node* cube = entry->createNode("Cube");
  cube->addComponent<MeshRenderer>(mesh, mat);
  Node* canvas = entry->createNode("Canvas");
  canvas->addComponent<Canvas>();
  Node* panel = uiBox(canvas, "Panel", {10, 10}, {200, 100});
  auto* group = panel->addComponent<CanvasGroup>();
  auto* img = panel->addComponent<Image>();
  img->sprite = std::make_shared<Sprite>();
  img->sprite->texture = tex;
  // Set before the first signature, so that the later shine entry tests a changed value and not
  // the arrival of a parameter block.
  img->material = std::make_shared<ShaderParams>();
  auto* label = uiBox(panel, "Label", {0, 0}, {200, 50})->addComponent<Text>();
  label->text = "Play";
  frames();

  FrameData f;
  // Builds into the same FrameData each time, so anything left over from the previous build would
  // show up as a changed signature.
  auto signature = [&] {
    FrameBuilder::build(*engine, f);
    return f.signature();
  };
  uint64_t last = signature();
  EXPECT_EQ(signature(), last) << "an untouched scene";
  // Matters for input only. If it moved the signature, the window would redraw an identical
  // picture.
  img->raycastTarget = false;  // not drawn
  EXPECT_EQ(signature(), last) << "a change the picture does not show";

  // The changes pile up and are never undone, and each is compared with the signature just before
  // it. Order therefore matters: what concerns the mesh and its material must come before "mesh
  // hidden", because afterwards the cube is not drawn and such a change would not show.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"mesh moved",
       [&] {
         // A tiny step, to prove that positions are not rounded before they enter the signature.
         cube->setLocalPosition({0.001f, 0, 0});
       }},
      {"camera moved",
       [&] {
         cam->setLocalPosition({0, 0, -9});
       }},
      {"mesh edited", [&] { mesh->markChanged(); }},
      {"material colour",
       [&] {
         mat->color = Color{1, 0, 0};
       }},
      {"material emission",
       [&] {
         mat->emission = Color{0, 1, 0};
       }},
      {"material parameter", [&] { mat->setFloat(Material::kOffsetX, 0.5f); }},
      {"material colour parameter",
       [&] {
         mat->setColor(ShaderParams::kShineColor, Color{0, 0, 1});
       }},
      {"texture pixels", [&] { tex->version = freshContentVersion(); }},
      {"mesh hidden", [&] { cube->setActive(false); }},
      {"image colour",
       [&] {
         img->color = Color{0, 1, 1};
       }},
      {"image fill",
       [&] {
         // Both fields change in one entry, so this shows that the pair moves the signature, not
         // that either one does so alone.
         img->type = ImageType::Filled;
         img->fillAmount = 0.5f;
       }},
      {"image corners", [&] { img->cornerRadius = 8; }},
      {"sprite part",
       [&] {
         // The image still points to the same sprite, so the signature has to take in the sprite's
         // contents and not just its address.
         img->sprite->uv = {0, 0, 0.5f, 1};
       }},
      {"image shine", [&] { img->material->setFloat(ShaderParams::kShinePercent, 0.3f); }},
      {"group alpha", [&] { group->alpha = 0.5f; }},
      {"text", [&] { label->text = "Pause"; }},
      {"text size", [&] { label->fontSize = 30; }},
      {"text shadow",
       [&] {
         label->shadowColor = Color{0, 0, 0, 0.5f};
       }},
      {"panel resized",
       [&] {
         panel->getComponent<RectTransform>()->sizeDelta = {220, 100};
       }},
  };
  for (const auto& [what, change] : changes) {
    change();
    // Lets the scene take up the change before it is built, as it would in a running program.
    frames();
    const uint64_t now = signature();
    EXPECT_NE(now, last) << what;
    // The second build guards the other direction: a signature that held something new on each
    // build would pass the check above but make the window redraw without end.
    EXPECT_EQ(signature(), now) << what << ", built again";
    last = now;
  }
  // Contents made afresh never repeat the version of one that lived before them, wherever the
  // allocator puts them.
  const uint64_t before = Mesh().version;
  // Each temporary dies at the end of its statement, so the next may get the same address. A
  // version that only rises still tells them apart, where an address would let a new mesh pass for
  // the old one.
  EXPECT_GT(Mesh().version, before);
  EXPECT_GT(Texture().version, before);
}

}  // namespace rb::test
