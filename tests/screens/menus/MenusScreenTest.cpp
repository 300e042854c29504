// Draws the home, pause, settings and gold-offer screens through the real OpenGL renderer
// (SDL's offscreen driver: EGL and Mesa, no display), keeps each picture beside the test
// (menus_*.png) and checks by region what can be checked robustly.
#include <cstdlib>
#include <filesystem>

#include "MenusFixture.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/ImageIo.h"
#include "platform/render/Window.h"
#include "ui/UiDump.h"

namespace rb::test {
namespace {

struct Rgb {
  int r, g, b;
};

class MenusScreenTest : public MenusFixture {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    MenusFixture::SetUp();
    Screen::set(540, 960);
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
    MenusFixture::TearDown();
    Text::setMeasurer(nullptr);
    renderer.reset();
    fonts.reset();
    window.reset();
  }
  // Draws the current frame and keeps it as `file`.
  void shoot(const char* file) {
    frames(40);
    renderer->render(*engine);
    pixels = renderer->readPixels(width, height);
    ASSERT_EQ(width, 540);
    ASSERT_TRUE(savePng(file, width, height, pixels).ok());
    EXPECT_GT(std::filesystem::file_size(file), 8000u);
    dump = DumpUiJson(*entry);
  }
  Rgb at(float x, float y) const {
    int xi = std::clamp(static_cast<int>(x), 0, width - 1), yi = std::clamp(static_cast<int>(y), 0, height - 1);
    const size_t i = (static_cast<size_t>(height - 1 - yi) * width + xi) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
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

auto white = [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; };
auto golden = [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 120; };

TEST_F(MenusScreenTest, HomeScreen) {
  profile->PlayerGoldUpdate(IncreaseOrDecrease::Increase, 12500);
  profile->SetNormalPatternStar("song_b", 2);
  profile->SetEndlessPatternStar("song_b", 5);
  profile->SetEndlessPatternScore("song_b", 8800);
  profile->SetMaxScore("song_b", 5120);
  for (const char* s : {"song_a", "song_b", "song_c"}) profile->SetMusicStarCrownCount(s, 3);
  profile->SetPlayLevelNumber(7);
  home()->Init(DataCfg::datatable_levels.at(2), false);
  shoot("menus_home.png");
  EXPECT_GT(count(rectOf("SongCard/MusicName"), white), 150);
  EXPECT_GT(count(rectOf("NormalStars/Slot0/Star"), golden), 30);
  EXPECT_GT(count(rectOf("CoinsButton/GoldIcon"), golden), 30);
  EXPECT_GT(count(rectOf("Hint/Prompt"), white), 150);
}

TEST_F(MenusScreenTest, HomeScreenGuideAndExtraLife) {
  profile->SetGuideInternalStart(0);
  home()->Init(songA(), false);
  shoot("menus_home_guide.png");
  EXPECT_GT(count(rectOf("GuideCard/Title"), white), 150);
  EXPECT_GT(count(rectOf("GuideCard/GuideButton"), [](Rgb c) { return c.r > 180 && c.g < 140; }), 500);

  home()->GoGuideClick();
  profile->SetExternalGuide(4);
  home()->Init(songA(), false);
  frames(30);  // the card's entry ends and the extra-life offer appears
  ASSERT_TRUE(home()->playVideoButton->node()->activeSelf());
  shoot("menus_home_extra_life.png");
  EXPECT_GT(count(rectOf("PlayVideoButton/Love"), [](Rgb c) { return c.r > 180 && c.g < 120; }), 30);
}

TEST_F(MenusScreenTest, PauseScreen) {
  home()->Init(songA(), false);
  home()->Hide();
  stop()->Show(GameData{}, false);
  shoot("menus_pause.png");
  EXPECT_GT(count(rectOf("StopWindow/Title"), white), 150);
  EXPECT_GT(count(rectOf("StopWindow/QuitButton"), [](Rgb c) { return c.r + c.g + c.b > 150; }), 500);
}

TEST_F(MenusScreenTest, SettingsScreen) {
  home()->Init(songA(), false);
  profile->SetSetShock(1);
  settings()->Show();
  shoot("menus_settings.png");
  auto green = [](Rgb c) { return c.g > 150 && c.r < 120; };
  EXPECT_GT(count(rectOf("Voice/VoiceButton/On"), green), 300);
  EXPECT_LT(count(rectOf("Shock/ShockButton/Off"), green), 20);
  EXPECT_GT(count(rectOf("Post/Title"), white), 100);
}

TEST_F(MenusScreenTest, GoldOffer) {
  home()->Init(songA(), false);
  profile->SetGoldAdNumber(2);
  gold()->Init(false);
  shoot("menus_gold.png");
  EXPECT_GT(count(rectOf("Card/GoldText"), golden), 200);
  EXPECT_GT(count(rectOf("Card/GetButton"), [](Rgb c) { return c.g > 120 && c.r < 120; }), 500);
}

}  // namespace
}  // namespace rb::test
