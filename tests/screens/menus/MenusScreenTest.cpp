// Draws the home, pause, settings and gold-offer screens through the real OpenGL renderer
// (SDL's offscreen driver: EGL and Mesa, no display), keeps each picture beside the test
// (menus_*.png) and checks by region what can be checked robustly.
#include "MenusFixture.h"
#include "support/OffscreenScreen.h"

namespace rb::test {
namespace {

class MenusScreenTest : public OffscreenScreen<MenusFixture> {
 protected:
  // Draws a settled frame (the screens' entry animations are over) and keeps it as `file`.
  void shoot(const char* file) {
    frames(40);
    OffscreenScreen::shoot(file);
  }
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

TEST_F(MenusScreenTest, HomeScreenLevelStripAndBoardCountdown) {
  profile->SetPlayLevelNumber(7);
  profile->SetSieveNumberTime("2026_3_3");  // the board's third day: 4Day 12:00 to the week's end
  ProfileTuning t = *profile;
  t.monopolyDatas.assign(10, MonopolyDatas{});
  profile->ApplyTuning(t);
  home()->Init(songA(), false);
  ASSERT_EQ(home()->monopolyText->text, "4Day 12:00");
  shoot("menus_home_strip_board.png");
  EXPECT_GT(count(rectOf("MonopolyButton/MonopolyTextPill/MonopolyText"), golden), 60);
  EXPECT_GT(count(rectOf("LevelProgress/Level2/LevelText"), white), 10) << "level 7 on the second step";
  // The fill (0.4: level 7 of 6 to 10) covers the track between the first two steps and stops
  // short of the gap between the third and the fourth.
  auto accent = [](Rgb c) { return c.r > 120 && c.b > 60 && c.g < 110; };
  const Rect track = rectOf("LevelProgress/ProgressImage");
  auto gap = [&](float from) { return Rect{track.x + from * track.w, track.y, 0.06f * track.w, track.h}; };
  EXPECT_GT(count(gap(0.17f), accent), 20);
  EXPECT_EQ(count(gap(0.57f), accent), 0);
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
