// Draws the death screen (both offers) and the settlement through the real OpenGL renderer
// (SDL's offscreen driver: EGL and Mesa, no display), keeps each picture beside the test
// (rewards_*.png) and checks by region what can be checked robustly.
#include <cstdlib>
#include <filesystem>

#include "RewardsFixture.h"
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

class RewardsScreenTest : public RewardsFixture {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    RewardsFixture::SetUp();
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
    RewardsFixture::TearDown();
    Text::setMeasurer(nullptr);
    renderer.reset();
    fonts.reset();
    window.reset();
  }
  void shoot(const char* file) {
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
auto green = [](Rgb c) { return c.g > 150 && c.r < 120; };

TEST_F(RewardsScreenTest, DeathScreenWithTheVideoOfferAndThenTheDeclineButton) {
  scoreSongs(3);
  profile->PlayerDiamondUpdate(IncreaseOrDecrease::Increase, 35);
  death()->Show(run(1200, 0.62f), 1);
  frames(70);  // 1.2 s into the countdown
  shoot("rewards_death_video.png");
  EXPECT_EQ(death()->countdownText->text, "2");
  EXPECT_GT(count(rectOf("Ring/CountdownText"), white), 200);
  EXPECT_GT(count(rectOf("Continue/ContinueButton"), green), 2000);
  EXPECT_GT(count(rectOf("DiamondChip/DiamondSumText"), white), 40);

  frames(150);  // run out, and the decline button 0.3 s later
  shoot("rewards_death_over.png");
  EXPECT_EQ(death()->countdownText->text, "0");
  const Rect decline = rectOf("NoThanks/NoThanksButton");
  EXPECT_LT(decline.w, 300.f);
  EXPECT_GT(count(rectOf("NoThanks/NoThanksButton/Label"), [](Rgb c) { return c.r + c.g + c.b > 400; }), 60);
}

TEST_F(RewardsScreenTest, DeathScreenWithTheFreeOffer) {
  scoreSongs(1);
  death()->Show(run(300, 0.2f), 1);
  frames(30);
  shoot("rewards_death_free.png");
  EXPECT_GT(count(rectOf("Guide/GuideButton/Label"), white), 150);
  EXPECT_GT(count(rectOf("Guide/Heart"), [](Rgb c) { return c.r > 200 && c.g < 120; }), 1000);
}

TEST_F(RewardsScreenTest, SettlementWithThreeStarsAndTheMultiplier) {
  profile->SetPlayerPlayMusicID("song_3");
  GameData g = run(48250, 1.f);
  g.IsSuccess = true;
  g.Coin = 24;
  settlement()->Show(g);
  frames(130);  // the reveal and the count-up are over
  settlement()->SetMarker(0);
  frames(1);
  settlement()->SetMarker(0);
  shoot("rewards_settlement.png");
  EXPECT_EQ(settlement()->scoreText->text, "48,250");
  EXPECT_GT(count(rectOf("Stars/Icon1/Lit/Icon"), golden), 300);
  EXPECT_GT(count(rectOf("ScoreText"), white), 300);
  EXPECT_GT(count(rectOf("GoldRow/PlayGoldText"), golden), 100);
  EXPECT_GT(count(rectOf("Ad_Button"), green), 2000);
  EXPECT_GT(count(rectOf("MusicNameText"), white), 150);
}

TEST_F(RewardsScreenTest, EndlessSettlementWithTwoCrownsOfThree) {
  GameData g = run(91200, 0.7f);
  g.IsIfiniteMode = true;
  g.IfiniteCount = 1;
  settlement()->Show(g);
  frames(130);
  shoot("rewards_settlement_endless.png");
  EXPECT_EQ(settlement()->sumStarCrownCount, 5);
  EXPECT_GT(count(rectOf("Crowns/Icon1/Lit/Icon"), golden), 300);
  EXPECT_EQ(count(rectOf("Crowns/Icon2/Dim"), golden), 0);
  EXPECT_GT(count(rectOf("TitleText"), golden), 100);
}

}  // namespace
}  // namespace rb::test
