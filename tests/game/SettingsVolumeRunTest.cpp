// The volume sliders in the real program: the settings opened with the mouse, the music slider
// dragged with it and the effects slider stepped with the arrow keys and the d-pad (all through
// the SDL input backend); both are stored, and the next launch sets the sound to them before
// anything plays and shows them again.
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

class SettingsVolumeRunTest : public QuietHomeRunTest {
 protected:
  void SetUp() override {
    QuietHomeRunTest::SetUp();
    // A returning player: no first-run guide over the home screen.
    SeedProfile({{"GuideInternalStart", "int", "1"}, {"ExternalGuide", "int", "1"}});
  }
  // A mouse click through the SDL backend: down, then up a frame later.
  static void MouseClick(std::vector<std::string>& script, double t, float x, float y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    script.push_back(At(t, "mousedown " + at));
    script.push_back(At(t + 0.05, "mouseup " + at));
  }
};

TEST_F(SettingsVolumeRunTest, TheSlidersFollowAMouseDragAndTheKeysAndAreKeptForTheNextLaunch) {
  UiDump home = DumpAt(1.5, {});
  const Widget* set = home.find("InternalStartPlayUIPanel/SetButton");
  ASSERT_TRUE(set) << home.describe();
  std::vector<std::string> script;
  MouseClick(script, 1.6, set->cx(), set->cy());
  UiDump settings = DumpAt(2.5, script);
  const Widget* music = settings.find("Volume/MusicVolumeSlider");
  const Widget* effects = settings.find("Volume/EffectsVolumeSlider");
  ASSERT_TRUE(music && effects) << settings.describe();
  EXPECT_EQ(music->kind, "Slider");
  EXPECT_EQ(music->text, "100") << "full on a first launch";
  EXPECT_EQ(effects->text, "100");

  // The handle (64 px) is grabbed at the right end and dragged to 40 %, past the left end and back.
  const float y = music->cy();
  const float left = music->x + 32, span = music->w - 64;
  script.push_back(At(2.6, "mousedown " + std::to_string(left + span) + " " + std::to_string(y)));
  script.push_back(At(2.7, "mousemove " + std::to_string(music->x - 100) + " " + std::to_string(y + 40)));
  script.push_back(At(2.8, "mousemove " + std::to_string(left + span * 0.4f) + " " + std::to_string(y + 60)));
  script.push_back(At(2.9, "mouseup " + std::to_string(left + span * 0.4f) + " " + std::to_string(y + 60)));
  // The focus starts on Done (the first key only shows it); Up reaches the effects slider,
  // whose Left steps 5 at a time, from the keyboard and the d-pad alike.
  double t = 3.0;
  for (const char* k : {"key up", "key up", "key left", "key left", "pad left", "pad right", "pad left"}) {
    script.push_back(At(t, k));
    t += 0.2;
  }
  UiDump after = DumpAt(t + 0.3, script);
  music = after.find("Volume/MusicVolumeSlider");
  effects = after.find("Volume/EffectsVolumeSlider");
  ASSERT_TRUE(music && effects) << after.describe();
  EXPECT_EQ(music->text, "40");
  EXPECT_EQ(effects->text, "85");
  const Widget* musicText = after.find("Volume/MusicVolumeText");
  ASSERT_TRUE(musicText);
  EXPECT_EQ(musicText->text, "40 %");
  EXPECT_EQ(ProfileValue(dataDir() / "profile.sqlite3", "MusicVolume_"), "40");
  EXPECT_EQ(ProfileValue(dataDir() / "profile.sqlite3", "EffectsVolume_"), "85");

  // The next launch sets the sound to them at once, and the screen shows them. Each run below
  // starts from the folder as this one left it (a returning launch shows the app-open advert,
  // closed first).
  fs::remove_all(seedDir());
  fs::copy(dataDir(), seedDir(), fs::copy_options::recursive);
  UiDump returning = DumpAt(1.5, {});
  std::vector<std::string> reopen;
  if (const Widget* advert = returning.find("Advert_APP_OPEN/CloseButton"))
    MouseClick(reopen, 1.6, advert->cx(), advert->cy());
  MouseClick(reopen, 2.2, set->cx(), set->cy());
  UiDump again = DumpAt(3.0, reopen);
  EXPECT_NE(LogText().find("music volume 40 %, effects volume 85 %"), std::string::npos) << LogText();
  music = again.find("Volume/MusicVolumeSlider");
  effects = again.find("Volume/EffectsVolumeSlider");
  ASSERT_TRUE(music && effects) << again.describe();
  EXPECT_EQ(music->text, "40");
  EXPECT_EQ(effects->text, "85");
}

}  // namespace
}  // namespace rb::test
