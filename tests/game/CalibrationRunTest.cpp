// The calibration in the real program: opened from the settings, started, and tapped along
// 20 ms after each click with the mouse, Space, Enter and the controller's south button in
// turn (through the SDL input backend); it saves +20 ms to the profile.
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

class CalibrationRunTest : public QuietHomeRunTest {
 protected:
  void SetUp() override {
    QuietHomeRunTest::SetUp();
    // A returning player: no first-run guide over the home screen.
    SeedProfile({{"GuideInternalStart", "int", "1"}, {"ExternalGuide", "int", "1"}});
  }
};

TEST_F(CalibrationRunTest, TappingAlongWithEveryInputSavesTheOffsetAndShowsIt) {
  UiDump home = DumpAt(1.5, {});
  const Widget* set = home.find("InternalStartPlayUIPanel/SetButton");
  ASSERT_TRUE(set) << home.describe();
  std::vector<std::string> script{ClickLine(1.6, *set)};
  UiDump settings = DumpAt(2.5, script);
  const Widget* calibrate = settings.find("SetUIPanel/Window/Card/CalibrateButton");
  ASSERT_TRUE(calibrate) << settings.describe();
  EXPECT_TRUE(settings.has("AudioOffset/AudioOffsetValue"));
  script.push_back(ClickLine(2.6, *calibrate));
  UiDump ready = DumpAt(3.2, script);
  const Widget* start = ready.find("CalibrationUIPanel/Window/Card/StartButton");
  ASSERT_TRUE(start) << ready.describe();
  // The start takes the click's release, a frame (1/60 s) after its press; the first click
  // sounds half a beat later, then one every half second.
  constexpr double kPressAt = 3.5;
  script.push_back(ClickLine(kPressAt, *start));
  const double first = kPressAt + 1.0 / 60 + 0.25;
  const char* inputs[] = {"tap", "key space", "key enter", "pad south"};
  for (int i = 0; i < 16; ++i) script.push_back(At(first + 0.5 * i + 0.020, inputs[i % 4]));
  const std::string artefacts = RB_GAME_ARTEFACTS_DIR;

  UiDump mid = DumpAt(first + 0.5 * 7 + 0.05, script, {"--screenshot", artefacts + "/calibration_running.png"});
  const Widget* status = mid.find("CalibrationUIPanel/Window/Card/StatusText");
  ASSERT_TRUE(status) << mid.describe();
  EXPECT_EQ(status->text, "8 / 16");
  EXPECT_FALSE(mid.has("CalibrationUIPanel/Window/Card/StartButton")) << "no start while it runs";

  UiDump done = DumpAt(first + 0.5 * 16 + 0.5, script, {"--screenshot", artefacts + "/calibration_result.png"});
  status = done.find("CalibrationUIPanel/Window/Card/StatusText");
  ASSERT_TRUE(status) << done.describe();
  EXPECT_EQ(status->text, "Audio offset +20 ms");
  EXPECT_EQ(ProfileValue(dataDir() / "profile.sqlite3", "AudioOffsetMs_"), "20");
}

}  // namespace
}  // namespace rb::test
