// A screen test over any engine fixture: a hidden 540 × 960 window on SDL's offscreen driver
// (EGL and Mesa, no display), the fonts and the real OpenGL renderer, and the tools to judge a
// frame by region: the picture kept beside the test, a pixel read, a widget's rectangle from
// the UI dump and a count of the pixels in it that pass a colour test.
//
// The fixture must give `engine` and `entry`. Its own set-up runs first, so it may set the
// screen size it likes; the window's size is set after it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Json.h"
#include "platform/core/Math.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/ImageIo.h"
#include "platform/render/Window.h"
#include "platform/scene/Ui.h"
#include "ui/UiDump.h"

namespace rb::test {

struct Rgb {
  int r, g, b;
};
// The kit's white text and its gold (coins, reached steps), as pixels of a picture.
inline bool IsWhite(Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; }
inline bool IsGolden(Rgb c) { return c.r > 200 && c.g > 150 && c.b < 120; }

template <typename Fixture>
class OffscreenScreen : public Fixture {
 protected:
  static constexpr int kWidth = 540, kHeight = 960;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Fixture::SetUp();
    Screen::set(kWidth, kHeight);
    auto w = Window::open({.width = kWidth, .height = kHeight, .vsync = false, .hidden = true});
    ASSERT_TRUE(w) << w.error();
    window = std::move(*w);
    fonts = std::make_unique<FontLibrary>();
    if (fonts->ok()) fonts->installMeasurer();
    renderer = std::make_unique<GlRenderer>(*window, fonts.get());
    ASSERT_TRUE(renderer->ok()) << renderer->error();
    renderer->setPresent(false);
  }
  void TearDown() override {
    Fixture::TearDown();
    Text::setMeasurer(nullptr);
    renderer.reset();
    fonts.reset();
    window.reset();
  }

  // Draws the current frame, keeps it as `file` (a real picture is larger than `minBytes`)
  // and dumps the widgets that drew it.
  void shoot(const char* file, std::uintmax_t minBytes = 8000) {
    renderer->render(*this->engine);
    pixels = renderer->readPixels(width, height);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    ASSERT_TRUE(savePng(file, width, height, pixels).ok());
    EXPECT_GT(std::filesystem::file_size(file), minBytes);
    dump = DumpUiJson(*this->entry);
  }
  // The colour at a point in screen pixels, y up.
  Rgb at(float x, float y) const {
    int xi = std::clamp(static_cast<int>(x), 0, width - 1), yi = std::clamp(static_cast<int>(y), 0, height - 1);
    const size_t i = (static_cast<size_t>(height - 1 - yi) * width + xi) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  // The screen rectangle of the first dumped widget whose path ends in `suffix`.
  Rect rectOf(const std::string& suffix) const {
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
  Json dump;
};

}  // namespace rb::test
