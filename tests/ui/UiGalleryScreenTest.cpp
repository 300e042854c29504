// Draws the widget gallery through the real OpenGL renderer (SDL's offscreen driver: EGL and
// Mesa, no display), keeps the picture as ui_gallery.png beside the test, and checks what can
// be checked robustly: colours by region at places the widget dump reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/ImageIo.h"
#include "platform/render/Window.h"
#include "platform/scene/SceneFixture.h"
#include "ui/UiDump.h"
#include "ui/UiGallery.h"

namespace rb::test {
namespace {

struct Rgb {
  int r, g, b;
};

class UiGalleryScreenTest : public SceneFixture {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Time::reset();
    Screen::set(540, 960);
    SceneFixture::SetUp();
    auto w = Window::open({.width = 540, .height = 960, .vsync = false, .hidden = true});
    ASSERT_TRUE(w) << w.error();
    window = std::move(*w);
    fonts = std::make_unique<FontLibrary>();
    if (fonts->ok()) fonts->installMeasurer();
    renderer = std::make_unique<GlRenderer>(*window, fonts.get());
    ASSERT_TRUE(renderer->ok()) << renderer->error();
    renderer->setPresent(false);
  }
  void TearDown() override {
    SceneFixture::TearDown();
    Text::setMeasurer(nullptr);
    renderer.reset();
    fonts.reset();
    window.reset();
  }
  Rgb at(float x, float y) const {  // screen pixels, y up
    int xi = std::clamp(static_cast<int>(x), 0, width - 1), yi = std::clamp(static_cast<int>(y), 0, height - 1);
    const size_t i = (static_cast<size_t>(height - 1 - yi) * width + xi) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  Rect rectOf(const Json& dump, const std::string& suffix) const {
    for (const Json& w : dump["widgets"]) {
      std::string p = w["path"];
      if (p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0) {
        const Json& r = w["rect"];
        const float s = dump["canvases"][0]["scale"];
        return {r["x"].get<float>() * s, r["y"].get<float>() * s, r["w"].get<float>() * s, r["h"].get<float>() * s};
      }
    }
    ADD_FAILURE() << "no widget " << suffix;
    return {};
  }
  // Pixels in a screen rectangle that pass a test.
  template <typename F>
  int count(const Rect& r, F&& pass) const {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) n += pass(at(x, y)) ? 1 : 0;
    return n;
  }

  std::unique_ptr<Window> window;
  std::unique_ptr<FontLibrary> fonts;
  std::unique_ptr<GlRenderer> renderer;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

TEST_F(UiGalleryScreenTest, RendersEveryWidgetToAPicture) {
  BuildUiGallery(*entry);
  frames(30);
  renderer->render(*engine);
  pixels = renderer->readPixels(width, height);
  ASSERT_EQ(width, 540);
  ASSERT_EQ(height, 960);
  ASSERT_TRUE(savePng("ui_gallery.png", width, height, pixels).ok());
  EXPECT_GT(std::filesystem::file_size("ui_gallery.png"), 10000u);
  Json dump = DumpUiJson(*entry);

  // The dark ground at a corner.
  Rgb corner = at(3, 3);
  EXPECT_LT(corner.r + corner.g + corner.b, 120);
  // The main theme's rose button, sampled beside its label.
  Rect play = rectOf(dump, "Buttons/PlayButton");
  Rgb rose = at(play.x + play.w * 0.1f, play.center().y);
  EXPECT_GT(rose.r, 180);
  EXPECT_LT(rose.g, 140);
  // The disabled button is duller than an enabled one of the same style.
  Rect locked = rectOf(dump, "Buttons/LockedButton");
  Rgb dull = at(locked.x + locked.w * 0.1f, locked.center().y);
  EXPECT_LT(dull.r, rose.r - 40);
  // The pressed button draws smaller than its 300 × 100 siblings.
  EXPECT_LT(rectOf(dump, "Buttons/PressedButton").w, rectOf(dump, "Buttons/RetryButton").w - 5);
  // Icons and texts really draw: gold in the coin glyph, white in the title.
  auto gold = [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 120; };
  auto white = [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; };
  EXPECT_GT(count(rectOf(dump, "Header/Gold/Icon"), gold), 40);
  EXPECT_GT(count(rectOf(dump, "Header/Title"), white), 200);
  // The selected toggle carries the accent; the other does not.
  Rect normal = rectOf(dump, "ModeToggles/Toggle0"), endless = rectOf(dump, "ModeToggles/Toggle1");
  auto rosy = [](Rgb c) { return c.r > 150 && c.g < 120; };
  EXPECT_GT(count(normal, rosy), count(endless, rosy) + 500);
}

}  // namespace
}  // namespace rb::test
