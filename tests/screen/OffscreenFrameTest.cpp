// Draws known scenes through the real OpenGL renderer with SDL's offscreen driver (EGL and
// Mesa's software rasteriser, no display) and checks colours by region. A machine that cannot
// make the GL context fails these tests: they are what proves the renderer works.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/core/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/render/Camera.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/ImageIo.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Trail.h"
#include "platform/render/Window.h"
#include "platform/scene/AlphaMask.h"
#include "platform/scene/SceneFixture.h"
#include "platform/scene/ScratchSurface.h"
#include "platform/scene/Ui.h"

namespace rb::test {
namespace {

struct Rgb {
  int r, g, b;
};

class OffscreenFrameTest : public SceneFixture {
 protected:
  virtual bool gles() const { return false; }
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SceneFixture::SetUp();
    RenderSettings::reset();
    auto w = Window::open({.width = 540, .height = 960, .vsync = false, .hidden = true, .gles = gles()});
    ASSERT_TRUE(w) << w.error();
    window = std::move(*w);
    fonts = std::make_unique<FontLibrary>();
    renderer = std::make_unique<GlRenderer>(*window, fonts.get());
    ASSERT_TRUE(renderer->ok()) << renderer->error();
    renderer->setPresent(false);
  }
  void TearDown() override {
    SceneFixture::TearDown();
    renderer.reset();
    fonts.reset();
    window.reset();
    RenderSettings::reset();
  }
  void draw() {
    frames();
    renderer->render(*engine);
    pixels = renderer->readPixels(width, height);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * height * 4);
  }
  // x, y in screen pixels from the bottom-left, like everything else here.
  Rgb at(int x, int y) const {
    const size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  static bool near(Rgb a, Rgb b, int tol = 12) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
  }
  Node* camera(Color background) {
    Node* n = entry->createNode("Camera");
    auto* c = n->addComponent<Camera>();
    c->backgroundColor = background;
    return n;
  }
  Node* uiBox(Node* parent, const char* name, Vec2 pos, Vec2 size) {
    Node* n = parent->createChild(name);
    auto* r = n->addComponent<RectTransform>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->pivot = {0, 0};
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return n;
  }
  // Every frame is kept as a PNG for people to look at (CI keeps the folder): in
  // $RB_SCREEN_ARTEFACTS, else in the build's tests/screen/artefacts.
  void keepArtefact(const char* name) {
    const char* env = std::getenv("RB_SCREEN_ARTEFACTS");
    const std::filesystem::path dir = env ? env : RB_SCREEN_ARTEFACTS_DIR;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    (void)savePng((dir / (std::string(name) + ".png")).string(), width, height, pixels);
  }

  std::unique_ptr<Window> window;
  std::unique_ptr<FontLibrary> fonts;
  std::unique_ptr<GlRenderer> renderer;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

TEST_F(OffscreenFrameTest, MeshesLightAndFogLandWhereTheCameraSeesThem) {
  ASSERT_TRUE(renderer);
  ASSERT_EQ(window->pixelWidth(), 540);
  camera(Color{0, 0, 1});
  RenderSettings& rs = RenderSettings::current();
  rs.fog = true;
  rs.fogColor = Color{1, 0, 1};
  rs.fogStart = 20;
  rs.fogEnd = 40;
  rs.ambient = Color{0.2f, 0.2f, 0.2f};
  // Left: an unlit red quad, near. Right: a lit white cube facing a head-on light.
  Node* red = entry->createNode("Red");
  red->setLocalPosition({-0.8f, 0, 5});
  red->setLocalScale({1.4f, 2, 1});
  red->addComponent<MeshRenderer>(Mesh::quad(), Material::unlit(Color{1, 0, 0}));
  Node* cube = entry->createNode("Cube");
  cube->setLocalPosition({0.8f, 0, 5});
  cube->addComponent<MeshRenderer>(Mesh::cube(), Material::make(Color::white()));
  Node* sun = entry->createNode("Sun");
  sun->addComponent<Light>()->intensity = 0.5f;  // shines along +z onto the cube's near face
  // Top: a green quad beyond the fog's end disappears into the fog colour.
  Node* far = entry->createNode("Far");
  far->setLocalPosition({0, 20, 60});
  far->setLocalScale(30);
  far->addComponent<MeshRenderer>(Mesh::quad(), Material::unlit(Color{0, 1, 0}));
  // A transparent black quad over the left half of the red one darkens it by half.
  Node* glass = entry->createNode("Glass");
  glass->setLocalPosition({-0.8f, -0.75f, 4});
  glass->setLocalScale({1.2f, 0.4f, 1});
  glass->addComponent<MeshRenderer>(Mesh::quad(), Material::unlit(Color{0, 0, 0, 0.5f}, BlendMode::Transparent));
  draw();
  keepArtefact("meshes");

  EXPECT_TRUE(near(at(135, 480), {255, 0, 0})) << "red quad";
  EXPECT_TRUE(near(at(5, 480), {0, 0, 255})) << "background at the left edge";
  // Lit at 0.5 + ambient 0.2: about 0.7 of white.
  Rgb lit = at(405, 480);
  EXPECT_TRUE(near(lit, {179, 179, 179}, 15)) << lit.r << " " << lit.g << " " << lit.b;
  EXPECT_TRUE(near(at(270, 900), {255, 0, 255})) << "fogged far quad";
  Rgb dim = at(135, 330);
  EXPECT_TRUE(near(dim, {128, 0, 0}, 15)) << dim.r << " " << dim.g << " " << dim.b;
}

TEST_F(OffscreenFrameTest, UiDrawsRoundedFilledFadedClippedAndTextElements) {
  camera(Color{0, 0, 0});
  Node* canvas = entry->createNode("Canvas");
  canvas->addComponent<Canvas>();  // 1080 × 1920 reference at half scale
  // A green rounded panel in the top-right quarter: canvas 560..1040 × 1000..1480.
  Node* panel = uiBox(canvas, "Panel", {560, 1000}, {480, 480});
  auto* img = panel->addComponent<Image>();
  img->color = Color{0, 1, 0};
  img->cornerRadius = 120;
  // Bottom-left: a radial fill of a half, clockwise from the bottom: the left half shows.
  Node* ring = uiBox(canvas, "Ring", {40, 40}, {400, 400});
  auto* fill = ring->addComponent<Image>();
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Radial360;
  fill->fillAmount = 0.5f;
  fill->color = Color{1, 1, 0};
  // Bottom-right: white at group alpha 0.5 over black.
  Node* faded = uiBox(canvas, "Faded", {600, 40}, {400, 200});
  faded->addComponent<CanvasGroup>()->alpha = 0.5f;
  faded->addComponent<Image>();
  // A mask holding a much larger red child: only the mask's rectangle turns red.
  Node* mask = uiBox(canvas, "Mask", {600, 300}, {200, 200});
  mask->addComponent<RectMask>();
  Node* big = uiBox(mask, "Big", {-300, -300}, {1000, 1000});
  big->addComponent<Image>()->color = Color{1, 0, 0};
  // A horizontal fill of a quarter from the left.
  Node* bar = uiBox(canvas, "Bar", {40, 1600}, {1000, 100});
  auto* barImg = bar->addComponent<Image>();
  barImg->type = ImageType::Filled;
  barImg->fillAmount = 0.25f;
  barImg->color = Color{0, 1, 1};
  // A vertical gradient from red to blue inside a white outline.
  Node* grad = uiBox(canvas, "Gradient", {40, 500}, {400, 400});
  auto* gImg = grad->addComponent<Image>();
  gImg->color = Color{1, 0, 0};
  gImg->gradientBottom = Color{0, 0, 1};
  gImg->outlineWidth = 20;
  gImg->outlineColor = Color::white();
  // Text in white at the top.
  Node* label = uiBox(canvas, "Label", {40, 1750}, {1000, 150});
  auto* text = label->addComponent<Text>();
  text->text = "RAILBEAT";
  text->fontSize = 100;
  text->fontStyle = FontStyle::Bold;
  draw();
  keepArtefact("ui");

  EXPECT_TRUE(near(at(400, 620), {0, 255, 0})) << "panel centre";
  EXPECT_TRUE(near(at(281, 501), {0, 0, 0})) << "a rounded corner stays clear";
  EXPECT_TRUE(near(at(290, 620), {0, 255, 0})) << "the straight left edge is filled";
  EXPECT_TRUE(near(at(60, 120), {255, 255, 0})) << "left half of the radial fill";
  EXPECT_TRUE(near(at(180, 120), {0, 0, 0})) << "right half stays empty";
  EXPECT_TRUE(near(at(400, 70), {128, 128, 128}, 3)) << "group alpha";
  EXPECT_TRUE(near(at(350, 200), {255, 0, 0})) << "inside the mask";
  EXPECT_TRUE(near(at(290, 200), {0, 0, 0})) << "outside the mask, left";
  EXPECT_TRUE(near(at(350, 260), {0, 0, 0})) << "outside the mask, above";
  EXPECT_TRUE(near(at(120, 350), {128, 0, 128}, 8)) << "gradient middle";
  EXPECT_GT(at(120, 435).r, 220) << "gradient top";
  EXPECT_GT(at(120, 265).b, 220) << "gradient bottom";
  EXPECT_TRUE(near(at(120, 446), {255, 255, 255})) << "outline";
  EXPECT_TRUE(near(at(24, 350), {255, 255, 255})) << "outline";
  EXPECT_TRUE(near(at(100, 825), {0, 255, 255})) << "filled part of the bar";
  EXPECT_TRUE(near(at(300, 825), {0, 0, 0})) << "unfilled part of the bar";
  int bright = 0, grey = 0;
  for (int y = 875; y < 950; ++y)
    for (int x = 20; x < 520; ++x) {
      Rgb p = at(x, y);
      if (p.r > 200 && p.g > 200 && p.b > 200) ++bright;
      if (p.r > 40 && p.r < 200) ++grey;  // antialiased edges
    }
  EXPECT_GT(bright, 1500) << "text glyphs drawn";
  EXPECT_GT(grey, 100) << "glyph edges are smooth";
}

// Images keep their orientation (first row at the top) on meshes and in the UI, and the
// tiling parameters repeat them.
TEST_F(OffscreenFrameTest, TexturesKeepTheirOrientationAndTile) {
  camera(Color{0, 0, 0});
  // 2 × 2: red, green on top; blue, white below.
  auto tex = std::make_shared<Texture>();
  tex->width = tex->height = 2;
  tex->rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  // A quad filling the upper half of the view, tiled twice across.
  Node* quad = entry->createNode("Quad");
  quad->setLocalPosition({0, 1.443f, 5});
  quad->setLocalScale({3.25f, 2.887f, 1});
  auto mat = Material::unlit(Color::white());
  mat->texture = tex;
  mat->setFloat(Material::kTilingX, 2);
  quad->addComponent<MeshRenderer>(Mesh::quad(), mat);
  // The same image as a sprite in the lower-left quarter of the screen.
  Node* canvas = entry->createNode("Canvas");
  canvas->addComponent<Canvas>();
  Node* pic = uiBox(canvas, "Picture", {0, 0}, {540, 960});
  pic->addComponent<Image>()->sprite = makeSprite(tex);
  draw();
  keepArtefact("textures");

  // Texels are sampled linearly, so read the middle of each texel's area. Quad: x 0..540 holds
  // two copies of the image, y 480..960.
  EXPECT_TRUE(near(at(67, 840), {255, 0, 0}, 40)) << "first copy, top left";
  EXPECT_TRUE(near(at(202, 840), {0, 255, 0}, 40)) << "first copy, top right";
  EXPECT_TRUE(near(at(67, 600), {0, 0, 255}, 40)) << "first copy, bottom left";
  EXPECT_TRUE(near(at(337, 840), {255, 0, 0}, 40)) << "second copy, top left";
  // Sprite: x 0..270, y 0..480.
  EXPECT_TRUE(near(at(67, 360), {255, 0, 0}, 40)) << "sprite top left";
  EXPECT_TRUE(near(at(202, 120), {255, 255, 255}, 40)) << "sprite bottom right";
  EXPECT_TRUE(near(at(67, 120), {0, 0, 255}, 40)) << "sprite bottom left";
}

// The shine: a band swept across an element by its "_Percent", leaning by "_Angle", "_Width"
// wide, drawn over UI images (width in canvas pixels) and meshes (in hundredths of the texture).
TEST_F(OffscreenFrameTest, AShineSweepsABandAcrossImagesAndMeshes) {
  camera(Color{0, 0, 0});
  auto shine = [](float percent, float widthParam) {
    auto m = std::make_shared<ShaderParams>();
    m->setFloat(ShaderParams::kShinePercent, percent);
    m->setFloat(ShaderParams::kShineAngle, 0);
    m->setFloat(ShaderParams::kShineWidth, widthParam);
    m->setColor(ShaderParams::kShineColor, Color::white());
    return m;
  };
  // The upper half: a dark red quad with the band half way across (a fifth of it wide).
  Node* quad = entry->createNode("Quad");
  quad->setLocalPosition({0, 1.443f, 5});
  quad->setLocalScale({3.25f, 2.887f, 1});
  auto mat = Material::unlit(Color{0.4f, 0, 0});
  mat->setFloat(ShaderParams::kShinePercent, 0.5f);
  mat->setFloat(ShaderParams::kShineAngle, 0);
  mat->setFloat(ShaderParams::kShineWidth, 20);
  quad->addComponent<MeshRenderer>(Mesh::quad(), mat);
  // Two dark blue bars, screen x 20..520: the lower one shines half way, the upper one's band
  // is past its far edge (percent 1).
  Node* canvas = entry->createNode("Canvas");
  canvas->addComponent<Canvas>();
  auto bar = [&](const char* name, float y, float percent) {
    auto* img = uiBox(canvas, name, {40, y}, {1000, 200})->addComponent<Image>();
    img->color = Color{0, 0, 0.4f};
    img->material = shine(percent, 60);
  };
  bar("Shining", 100, 0.5f);
  bar("Done", 500, 1.f);
  draw();
  keepArtefact("shine");

  // The UI band is 30 screen pixels wide around x 270 (the bar's middle).
  EXPECT_GT(at(270, 100).r, 230) << "band centre";
  EXPECT_TRUE(near(at(60, 100), {0, 0, 102})) << "left of the band";
  EXPECT_TRUE(near(at(480, 100), {0, 0, 102})) << "right of the band";
  EXPECT_TRUE(near(at(270, 300), {0, 0, 102})) << "a finished sweep leaves no band";
  // The mesh's band: a fifth of the quad's width around its middle.
  EXPECT_GT(at(270, 720).g, 230) << "mesh band centre";
  EXPECT_TRUE(near(at(40, 720), {102, 0, 0})) << "mesh left of the band";
  EXPECT_TRUE(near(at(500, 720), {102, 0, 0})) << "mesh right of the band";
}

// A camera drawing into a texture that the main camera's materials show in the same frame,
// by mesh coordinates and by screen position (as a planar reflection samples it).
TEST_F(OffscreenFrameTest, CamerasDrawIntoTexturesThatMaterialsShow) {
  auto target = std::make_shared<Texture>();
  target->width = target->height = 64;
  target->name = "mirror";
  Node* mirrorCam = entry->createNode("MirrorCamera");
  mirrorCam->setLocalPosition({0, 0, -10});
  auto* mc = mirrorCam->addComponent<Camera>();
  mc->backgroundColor = Color{0, 1, 0};
  mc->targetTexture = target;
  // Red over the upper half of what the mirror camera sees, on a layer of its own.
  Node* red = entry->createNode("Red");
  red->setLocalPosition({0, 2.9f, 0});
  red->setLocalScale({11.6f, 5.8f, 1});
  red->addComponent<MeshRenderer>(Mesh::quad(), Material::unlit(Color{1, 0, 0}))->layer = 3;

  Node* main = entry->createNode("Main");
  main->setLocalPosition({100, 0, 0});
  auto* cam = main->addComponent<Camera>();
  cam->cullingMask = ~(1u << 3);
  EXPECT_EQ(Camera::main(), cam);
  auto shown = Material::unlit(Color::white());
  shown->texture = target;
  Node* left = entry->createNode("Left");
  left->setLocalPosition({100 - 0.812f, 0, 5});
  left->setLocalScale({1.624f, 5.774f, 1});
  left->addComponent<MeshRenderer>(Mesh::quad(), shown);
  auto screenSpace = shown->clone();
  screenSpace->setFloat(Material::kScreenSpace, 1);
  Node* right = entry->createNode("Right");
  right->setLocalPosition({100 + 0.812f, 0, 5});
  right->setLocalScale({1.624f, 5.774f, 1});
  right->addComponent<MeshRenderer>(Mesh::quad(), screenSpace);
  // In the main camera's view too, but on the layer it leaves out.
  Node* hidden = entry->createNode("Hidden");
  hidden->setLocalPosition({100, 0, 4});
  hidden->addComponent<MeshRenderer>(Mesh::quad(), Material::unlit(Color{1, 0, 1}))->layer = 3;
  draw();
  keepArtefact("target");

  for (int x : {135, 405}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(near(at(x, 800), {255, 0, 0}, 20)) << "upper half";
    EXPECT_TRUE(near(at(x, 150), {0, 255, 0}, 20)) << "lower half";
  }
  Rgb centre = at(270, 440);
  EXPECT_FALSE(near(centre, {255, 0, 255}, 60)) << "the left-out layer";
}

// Meshes that share a mesh and a kind of material are drawn as instances of one call, each
// with its own colour and place; an alpha-blended one joins an earlier call only when nothing
// drawn in between overlaps it, so the nearer of two overlapping ones still covers the other.
TEST_F(OffscreenFrameTest, RepeatedMeshesShareDrawCallsAndKeepTheirColoursAndOrder) {
  camera(Color{0, 0, 0});
  const Color colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
  for (int i = 0; i < 6; ++i) {
    Node* n = entry->createNode("Row");
    n->setLocalPosition({-1.25f + 0.5f * float(i), 1.5f, 5});
    n->setLocalScale(0.4f);
    n->addComponent<MeshRenderer>(Mesh::quad(), Material::unlit(colours[i]));
  }
  // Far to near, each in front of the last: a red quad, a green box over it, a blue quad over
  // the box (it may not be drawn with the red one), and a blue quad off to the side (it may).
  auto glass = [&](const char* name, std::shared_ptr<Mesh> mesh, Color c, Vec3 at, Vec3 scale) {
    Node* n = entry->createNode(name);
    n->setLocalPosition(at);
    n->setLocalScale(scale);
    n->addComponent<MeshRenderer>(std::move(mesh), Material::unlit(c, BlendMode::Transparent));
  };
  glass("FarRed", Mesh::quad(), {1, 0, 0}, {0, -1, 7}, {1.6f, 1.6f, 1});
  glass("MidGreen", Mesh::cube(), {0, 1, 0}, {0, -1, 6}, {1, 1, 0.01f});
  glass("NearBlue", Mesh::quad(), {0, 0, 1}, {0, -1, 5}, {0.4f, 0.4f, 1});
  glass("SideBlue", Mesh::quad(), {0, 0, 1}, {-1.2f, -2.2f, 5}, {0.3f, 0.3f, 1});
  draw();
  keepArtefact("instances");

  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Rgb want{int(colours[i].r * 255), int(colours[i].g * 255), int(colours[i].b * 255)};
    const Rgb got = at(270 + int((-1.25f + 0.5f * float(i)) * 168.75f), 733);
    EXPECT_TRUE(near(got, want)) << got.r << " " << got.g << " " << got.b;
  }
  EXPECT_TRUE(near(at(270, 311), {0, 0, 255})) << "the near quad over the box";
  EXPECT_TRUE(near(at(270, 390), {0, 255, 0})) << "the box over the far quad";
  EXPECT_TRUE(near(at(350, 300), {255, 0, 0})) << "the far quad";
  EXPECT_TRUE(near(at(270 - int(1.2f * 168.75f), 480 - int(2.2f * 168.75f)), {0, 0, 255})) << "the side quad";
  // The row in one call; red, green and the two blue ones in three.
  EXPECT_EQ(renderer->drawStats().meshes, 10);
  EXPECT_EQ(renderer->drawStats().drawCalls, 4);
}

// A camera that draws into its texture only every third frame: in between the texture keeps
// its picture, and a texture of a new size is drawn at once.
TEST_F(OffscreenFrameTest, ACameraTargetDrawnEveryThirdFrameKeepsItsPictureBetween) {
  auto target = std::make_shared<Texture>();
  target->width = target->height = 32;
  auto* mirror = entry->createNode("Mirror")->addComponent<Camera>();
  mirror->targetTexture = target;
  mirror->renderInterval = 3;
  mirror->cullingMask = 1u << 3;
  auto seen = Material::unlit(Color{1, 0, 0});
  Node* filler = entry->createNode("Filler");
  filler->setLocalPosition({0, 0, 1});
  filler->setLocalScale(5);
  filler->addComponent<MeshRenderer>(Mesh::quad(), seen)->layer = 3;
  camera(Color{0, 0, 0})->getComponent<Camera>()->cullingMask = ~(1u << 3);
  auto shown = Material::unlit(Color::white());
  shown->texture = target;
  Node* screen = entry->createNode("Screen");
  screen->setLocalPosition({0, 0, 5});
  screen->setLocalScale(2);
  screen->addComponent<MeshRenderer>(Mesh::quad(), shown);

  struct Step {
    Color colour;  // of what the mirror sees, set before the frame
    int width;     // of its texture
    Rgb shown;
    int targetPasses;
  };
  const Step steps[] = {
      {{1, 0, 0}, 32, {255, 0, 0}, 1},  // a new texture: drawn
      {{0, 1, 0}, 32, {255, 0, 0}, 0},  // kept
      {{0, 1, 0}, 32, {255, 0, 0}, 0},  // kept
      {{0, 1, 0}, 32, {0, 255, 0}, 1},  // the third frame after: drawn
      {{0, 0, 1}, 32, {0, 255, 0}, 0},  // kept
      {{0, 0, 1}, 48, {0, 0, 255}, 1},  // resized: drawn at once
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    seen->color = steps[i].colour;
    target->width = target->height = steps[i].width;
    draw();
    EXPECT_EQ(renderer->drawStats().targetPasses, steps[i].targetPasses);
    const Rgb got = at(270, 480);
    EXPECT_TRUE(near(got, steps[i].shown)) << got.r << " " << got.g << " " << got.b;
  }
}

// In a window a frame that would look like the one shown is not drawn again: a still menu would
// otherwise cost the software rasteriser whole cores. What changes, a lost window and a camera
// picture left for a later frame are drawn.
TEST_F(OffscreenFrameTest, AWindowKeepsAStillFrameAndDrawsWhatChanges) {
  renderer->setPresent(true);
  auto target = std::make_shared<Texture>();
  target->width = target->height = 32;
  auto* mirror = entry->createNode("Mirror")->addComponent<Camera>();
  mirror->targetTexture = target;
  mirror->renderInterval = 2;
  mirror->cullingMask = 1u << 3;
  auto seen = Material::unlit(Color{1, 0, 0});
  Node* filler = entry->createNode("Filler");
  filler->setLocalPosition({0, 0, 1});
  filler->addComponent<MeshRenderer>(Mesh::quad(), seen)->layer = 3;
  camera(Color{0, 0, 0})->getComponent<Camera>()->cullingMask = ~(1u << 3);
  auto shown = Material::unlit(Color::white());
  shown->texture = target;
  entry->createNode("Screen")->addComponent<MeshRenderer>(Mesh::quad(), shown);

  struct Step {
    const char* what;
    std::function<void()> change;
    bool drawn;
    int targetPasses;  // when drawn: every other frame drawn, or at once for a new picture
  };
  const Step steps[] = {
      {"the first frame", [] {}, true, 1},
      {"nothing moved", [] {}, false, 0},
      {"the mirror's scene changed between its pictures",
       [&] {
         seen->color = Color{0, 1, 0};
       },
       true, 0},
      {"still, but the mirror owes its picture", [] {}, true, 1},
      {"still", [] {}, false, 0},
      {"the window lost its pixels", [&] { renderer->redrawNext(); }, true, 0},
      {"the frame-rate line", [&] { renderer->setOverlayText("60 fps"); }, true, 1},
      {"still again", [] {}, false, 0},
      {"the mirror's camera moved",
       [&] {
         mirror->node()->setLocalPosition({0, 0, -1});
       },
       true, 0},
      {"still, the mirror owing its picture again", [] {}, true, 1},
      {"still at last", [] {}, false, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    const int64_t before = renderer->framesDrawn();
    frames();
    renderer->render(*engine);
    EXPECT_EQ(renderer->keptLastFrame(), !step.drawn);
    EXPECT_EQ(renderer->framesDrawn(), before + (step.drawn ? 1 : 0));
    if (step.drawn) {
      EXPECT_EQ(renderer->drawStats().targetPasses, step.targetPasses);
    }
  }
}

// Slides its node sideways a step per frame, counting its own frames (the clock is global).
class Slider : public Behaviour {
 public:
  Slider() { wantUpdate(); }
  void update() override { node()->setLocalPosition({-2.f + 0.06f * float(++steps_), 0.5f, 5}); }

 private:
  int steps_ = 0;
};

// A headless run keeps one picture, of its last frame, and draws only that frame. So a frame
// drawn by a cold renderer must show exactly what it shows after every earlier frame was drawn:
// a moving quad with its trail, a camera drawing into a texture that the screen shows, text.
TEST_F(OffscreenFrameTest, AFrameDrawnColdShowsWhatItShowsAfterEveryEarlierFrame) {
  auto build = [this] {
    camera(Color{0, 0, 0.3f});
    Node* mover = entry->createNode("Mover");
    mover->addComponent<MeshRenderer>(Mesh::quad(), Material::unlit(Color{1, 0, 0}));
    mover->addComponent<Slider>();
    auto* trail = mover->addComponent<Trail>();
    trail->time = 0.4f;
    trail->width = 0.5f;
    trail->headColor = Color{1, 1, 0};
    auto target = std::make_shared<Texture>();
    target->width = target->height = 64;
    target->name = "mirror";
    auto* mirror = entry->createNode("Mirror")->addComponent<Camera>();
    mirror->backgroundColor = Color{0, 0.6f, 0};
    mirror->targetTexture = target;
    mirror->cullingMask = ~(1u << 3);
    auto shown = Material::unlit(Color::white());
    shown->texture = target;
    Node* screen = entry->createNode("Screen");
    screen->setLocalPosition({0, -1.5f, 5});
    screen->setLocalScale({3, 1.5f, 1});
    screen->addComponent<MeshRenderer>(Mesh::quad(), shown)->layer = 3;
    Node* canvas = entry->createNode("Canvas");
    canvas->addComponent<Canvas>();
    auto* text = uiBox(canvas, "Label", {40, 1750}, {1000, 150})->addComponent<Text>();
    text->text = "RAILBEAT";
    text->fontSize = 100;
  };
  constexpr int kFrames = 40;
  build();
  for (int i = 0; i < kFrames; ++i) {
    frames();
    renderer->render(*engine);
  }
  const std::vector<uint8_t> everyFrame = renderer->readPixels(width, height);
  pixels = everyFrame;
  keepArtefact("every_frame");

  renderer.reset();
  engine.reset();
  engine = std::make_unique<Engine>();
  entry = engine->scenes().loadEntryScene("Entry");
  renderer = std::make_unique<GlRenderer>(*window, fonts.get());
  ASSERT_TRUE(renderer->ok()) << renderer->error();
  renderer->setPresent(false);
  build();
  frames(kFrames);
  renderer->render(*engine);
  EXPECT_EQ(renderer->framesDrawn(), 1);
  pixels = renderer->readPixels(width, height);
  keepArtefact("last_frame_only");
  ASSERT_EQ(pixels.size(), everyFrame.size());
  size_t differing = 0;
  for (size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != everyFrame[i];
  EXPECT_EQ(differing, 0u);
  // What is compared is a real picture: the quad has moved right of the middle, its trail
  // behind it, and the mirror's texture shows below.
  EXPECT_TRUE(near(at(380, 500), {255, 0, 0}, 20)) << "the quad after its slide";
  EXPECT_GT(at(220, 563).r, 100) << "its trail";
  EXPECT_TRUE(near(at(60, 250), {0, 153, 0}, 20)) << "the mirror's picture";
}

// A scratch card over its prize: a gold prize panel, and the foil cover on top of it with
// its left half rubbed in a few hand-drawn strokes.
class ScratchCardFrameTest : public OffscreenFrameTest {
 protected:
  static constexpr Vec2 kCentre{540, 1000}, kSize{760, 440};
  void build() {
    camera(Color::hex(0x14112A));
    Node* canvas = entry->createNode("Canvas");
    canvas->addComponent<Canvas>();
    auto* ticket = uiBox(canvas, "Ticket", {110, 720}, {860, 660})->addComponent<Image>();
    ticket->color = Color::hex(0x2B2652);
    ticket->cornerRadius = 44;
    ticket->outlineWidth = 4;
    ticket->outlineColor = Color::hex(0x413B73);
    auto* title = uiBox(canvas, "Title", {110, 1236}, {860, 130})->addComponent<Text>();
    title->text = "SCRATCH TO WIN";
    title->fontSize = 72;
    title->fontStyle = FontStyle::Bold;
    title->color = Color::hex(0xFFC93C);
    const Vec2 corner = kCentre - kSize * 0.5f;
    auto* prize = uiBox(canvas, "Prize", corner, kSize)->addComponent<Image>();
    prize->color = Color::hex(0xFFD75E);
    prize->gradientBottom = Color::hex(0xFFA620);
    prize->cornerRadius = 28;
    auto* amount = uiBox(prize->node(), "Amount", {0, 150}, {760, 240})->addComponent<Text>();
    amount->text = "+500";
    amount->fontSize = 200;
    amount->fontStyle = FontStyle::Bold;
    amount->color = Color::hex(0x7A3E00);
    auto* gold = uiBox(prize->node(), "Gold", {0, 50}, {760, 100})->addComponent<Text>();
    gold->text = "GOLD";
    gold->fontSize = 64;
    gold->fontStyle = FontStyle::Bold;
    gold->color = Color::hex(0x9A5200);
    Node* cover = uiBox(canvas, "Cover", corner, kSize);
    cover->rectTransform()->pivot = {0.5f, 0.5f};
    cover->rectTransform()->anchoredPosition = kCentre;
    cover->addComponent<Image>()->cornerRadius = 28;
    card = cover->addComponent<ScratchSurface>();
  }
  // Every 12 canvas pixels of the card away from its rounded corners: where the mask around
  // the point is wholly clear the prize must show, where it is wholly whole the foil; the soft
  // edges between are left out. Both kinds must be plentiful.
  void expectPrizeWhereErasedAndFoilElsewhere() {
    const AlphaMask& m = card->mask();
    auto prizeLike = [](Rgb c) { return c.b < 100 && c.r > c.b + 80; };
    auto foilLike = [](Rgb c) { return c.b > 120 && c.b + 30 >= c.r; };
    int prizeSeen = 0, foilSeen = 0, wrong = 0;
    for (float ly = -kSize.y / 2 + 30; ly <= kSize.y / 2 - 30; ly += 12)
      for (float lx = -kSize.x / 2 + 30; lx <= kSize.x / 2 - 30; lx += 12) {
        const Vec2 mp = card->toMask({lx, ly});
        int lo = 255, hi = 0;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx) {
            const int v = m.at(std::clamp(static_cast<int>(mp.x) + dx, 0, m.width() - 1),
                               std::clamp(static_cast<int>(mp.y) + dy, 0, m.height() - 1));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
          }
        const Vec2 sp = (kCentre + Vec2{lx, ly}) * 0.5f;
        const Rgb c = at(static_cast<int>(sp.x), static_cast<int>(sp.y));
        if (hi == 0) {
          ++prizeSeen;
          if (!prizeLike(c)) {
            ++wrong;
            ADD_FAILURE() << "prize hidden at " << lx << "," << ly << ": " << c.r << " " << c.g << " " << c.b;
          }
        } else if (lo == 255) {
          ++foilSeen;
          if (!foilLike(c)) {
            ++wrong;
            ADD_FAILURE() << "cover missing at " << lx << "," << ly << ": " << c.r << " " << c.g << " " << c.b;
          }
        }
        if (wrong > 5) return;
      }
    EXPECT_GT(prizeSeen, 200);
    EXPECT_GT(foilSeen, 400);
  }
  ScratchSurface* card = nullptr;
};

TEST_F(ScratchCardFrameTest, AHalfScratchedCardShowsThePrizeWhereRubbedAndTheFoilElsewhere) {
  build();
  // Hand-drawn strokes over the left half, each a single segment as a fast finger leaves it.
  const Vec2 strokes[] = {{-350, 170}, {-40, 185},  {-330, 95},  {-60, 60},    {-345, 10},
                          {-20, -20},  {-320, -80}, {-70, -120}, {-300, -175}, {-90, -170}};
  for (size_t i = 1; i < std::size(strokes); ++i) card->scratch(strokes[i - 1], strokes[i]);
  EXPECT_GT(card->erasedFraction(), 0.3f);
  EXPECT_LT(card->erasedFraction(), 0.55f);
  draw();
  keepArtefact("scratch_card");
  expectPrizeWhereErasedAndFoilElsewhere();
  const int64_t full = static_cast<int64_t>(card->mask().width()) * card->mask().height();
  EXPECT_GE(renderer->maskTexelsUploaded(), full) << "the first frame sends the whole mask";

  // One more stroke in the next frame, on the right: only its rectangle goes to the GPU, and
  // it lands in the right place.
  const int64_t before = renderer->maskTexelsUploaded();
  card->scratch({120, -60}, {300, -90});
  const int64_t changed = card->mask().dirty().area();
  draw();
  EXPECT_EQ(renderer->maskTexelsUploaded() - before, changed);
  EXPECT_LT(changed, full / 4);
  expectPrizeWhereErasedAndFoilElsewhere();
  // A frame without scratching sends nothing.
  const int64_t idle = renderer->maskTexelsUploaded();
  draw();
  EXPECT_EQ(renderer->maskTexelsUploaded(), idle);
  // Paid: cleared, the whole prize shows.
  card->clear();
  draw();
  const Rgb mid = at(270, 470);
  EXPECT_TRUE(mid.b < 100 && mid.r > mid.b + 80) << mid.r << " " << mid.g << " " << mid.b;
}

// The mouse and the first finger through the real SDL backend: a press on the card and one
// move across it scratch a continuous band.
TEST_F(ScratchCardFrameTest, TheMouseAndAFingerScratchThroughTheSdlBackend) {
  build();
  SdlInput input;
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  auto send = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
  auto step = [&] {
    input.pump();
    frames();
  };
  // Window pixels, y down: the card spans x 80..460 and y 350..570.
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 110;
  down.button.y = 420;
  send(down);
  step();
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 430;
  move.motion.y = 440;
  send(move);
  step();
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  up.button.x = 430;
  up.button.y = 440;
  send(up);
  step();
  // Screen pixels y up: the mouse went from (110, 540) to (430, 520).
  auto texel = [&](Vec2 screen) {
    const Vec2 m = card->toMask(screen * 2.f - kCentre);
    return card->mask().at(static_cast<int>(m.x), static_cast<int>(m.y));
  };
  for (float x = 110; x <= 430; x += 8) EXPECT_EQ(texel({x, 540 - (x - 110) / 16}), 0) << "mouse, at x " << x;
  EXPECT_EQ(texel({270, 420}), 255);

  auto finger = [&](Uint32 type, float x, float y) {
    SDL_Event f{};
    f.type = type;
    f.tfinger.fingerId = 3;
    f.tfinger.x = x / 540.f;
    f.tfinger.y = y / 960.f;
    send(f);
    step();
  };
  finger(SDL_FINGERDOWN, 120, 500);
  finger(SDL_FINGERMOTION, 420, 500);
  finger(SDL_FINGERUP, 420, 500);
  for (float x = 120; x <= 420; x += 8) EXPECT_EQ(texel({x, 460}), 0) << "finger, at x " << x;
  EXPECT_EQ(texel({270, 400}), 255);
}

TEST_F(OffscreenFrameTest, ScreenshotsWriteTheLastFrame) {
  camera(Color{1, 0.5f, 0});
  draw();
  const auto path = (std::filesystem::temp_directory_path() / "rb_offscreen_shot.png").string();
  ASSERT_TRUE(renderer->saveScreenshot(path));
  auto t = loadImage(path);
  ASSERT_TRUE(t) << t.error();
  EXPECT_EQ((*t)->width, 540);
  EXPECT_EQ((*t)->height, 960);
  const uint8_t* p = (*t)->rgba.data();
  EXPECT_EQ(p[0], 255);
  EXPECT_NEAR(p[1], 128, 2);
  EXPECT_EQ(p[2], 0);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace rb::test

namespace rb::test {
namespace {

// The same shaders on an OpenGL ES 3.0 context: they stay inside the subset phones accept.
class OffscreenGlesFrameTest : public OffscreenFrameTest {
 protected:
  bool gles() const override { return true; }
};

TEST_F(OffscreenGlesFrameTest, TheSharedShadersBuildAndDrawOnOpenGlEs3) {
  ASSERT_TRUE(window->isGles()) << window->glVersion();
  camera(Color{0, 0, 1});
  Node* red = entry->createNode("Red");
  red->setLocalPosition({-0.8f, 0, 5});
  red->setLocalScale({1.4f, 2, 1});
  red->addComponent<MeshRenderer>(Mesh::quad(), Material::unlit(Color{1, 0, 0}));
  Node* canvas = entry->createNode("Canvas");
  canvas->addComponent<Canvas>();
  Node* panel = uiBox(canvas, "Panel", {560, 1000}, {480, 480});
  auto* img = panel->addComponent<Image>();
  img->color = Color{0, 1, 0};
  img->cornerRadius = 120;
  Node* label = uiBox(canvas, "Label", {40, 1750}, {1000, 150});
  auto* text = label->addComponent<Text>();
  text->text = "ES 3";
  text->fontSize = 100;
  // A magenta square (screen 20..220 × 20..220) through an alpha mask whose left half is clear.
  auto mask = std::make_shared<AlphaMask>(100, 100);
  mask->erase({25, -10}, {25, 110}, 25, 1);
  auto* masked = uiBox(canvas, "Masked", {40, 40}, {400, 400})->addComponent<Image>();
  masked->color = Color{1, 0, 1};
  masked->alphaMask = mask;
  draw();
  keepArtefact("gles");
  EXPECT_TRUE(near(at(70, 120), {0, 0, 255})) << "the mask's clear half";
  EXPECT_TRUE(near(at(170, 120), {255, 0, 255})) << "its covered half";
  // Changed in a later frame: the changed rectangle alone is sent, row length and all.
  mask->erase({75, 0}, {75, 50}, 12, 1);
  draw();
  EXPECT_TRUE(near(at(170, 200), {0, 0, 255})) << "cleared in the top right";
  EXPECT_TRUE(near(at(170, 60), {255, 0, 255})) << "still covered below it";
  EXPECT_TRUE(near(at(135, 480), {255, 0, 0}));
  EXPECT_TRUE(near(at(400, 620), {0, 255, 0}));
  EXPECT_TRUE(near(at(281, 501), {0, 0, 255})) << "rounded corner";
  int bright = 0;
  for (int y = 875; y < 950; ++y)
    for (int x = 20; x < 520; ++x) bright += at(x, y).r > 200 ? 1 : 0;
  EXPECT_GT(bright, 200) << "text";
}

}  // namespace
}  // namespace rb::test
