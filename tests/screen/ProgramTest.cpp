// The railbeat program itself, run as a child process: headless screenshots of the demo through
// the offscreen driver, scripted input, and the exit status of command-line mistakes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/ImageIo.h"

namespace rb::test {
namespace {

namespace fs = std::filesystem;

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("rb_program_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Runs the program with `args`; returns its exit status.
  int run(const std::string& args, const std::string& video = "offscreen", const std::string& wrapper = "") {
    std::string cmd = "SDL_VIDEODRIVER=" + video + " SDL_AUDIODRIVER=dummy " + wrapper +
                      " '" RB_RAILBEAT "' --data-dir '" + (dir / "data").string() + "' " + args + " >'" +
                      (dir / "out.txt").string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::string output() const {
    std::ifstream f(dir / "out.txt");
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  std::string file(const char* name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  fs::path dir;
};

TEST_F(ProgramTest, HeadlessScreenshotShowsTheDemoScene) {
  const std::string shot = (dir / "shot.png").string();
  ASSERT_EQ(run("--demo --headless --seconds 1 --window 270x480 --screenshot '" + shot + "'"), 0) << output();
  // Only the kept frame is drawn.
  EXPECT_NE(output().find("stopping after 60 frames (1 s), 1 drawn"), std::string::npos) << output();
  auto t = loadImage(shot);
  ASSERT_TRUE(t) << t.error();
  EXPECT_EQ((*t)->width, 270);
  EXPECT_EQ((*t)->height, 480);
  // The sky is the demo's dark blue; the track below is bright pink and cyan.
  auto px = [&](int x, int y) { return &(*t)->rgba[(static_cast<size_t>(y) * 270 + x) * 4]; };
  const uint8_t* sky = px(5, 120);
  EXPECT_LT(sky[0], 60);
  EXPECT_LT(sky[1], 60);
  int bright = 0;
  for (int y = 300; y < 480; ++y)
    for (int x = 0; x < 270; ++x)
      if (px(x, y)[0] > 200 || px(x, y)[2] > 200) ++bright;
  EXPECT_GT(bright, 270 * 180 / 4);
}

// In a real window on an X server (Xvfb, as the CI machine has no screen), with scripted taps.
TEST_F(ProgramTest, WindowedUnderXvfbTheScreenshotShowsTheDemo) {
  const std::string shot = (dir / "xshot.png").string();
  const std::string taps = file("taps.txt", "at 0.3 tap\nat 0.6 tap\nat 0.9 tap\nat 1.2 quit\n");
  // In a sanitizer build: the sound thread's priority goes through D-Bus inside SDL, whose
  // connection lives as long as the process; that is not the game's leak.
  const std::string supp = file("lsan.supp", "leak:libdbus-1.so\n");
  ASSERT_EQ(
      run("--demo --script '" + taps + "' --screenshot '" + shot + "'", "x11",
          "LSAN_OPTIONS=suppressions='" + supp + "':print_suppressions=0 xvfb-run -a -s '-screen 0 1080x1920x24'"),
      0)
      << output();
  EXPECT_NE(output().find("on x11"), std::string::npos) << output();
  auto t = loadImage(shot);
  ASSERT_TRUE(t) << t.error();
  EXPECT_EQ((*t)->width, 540);
  EXPECT_EQ((*t)->height, 960);
  // Three taps put the ball in the right lane: yellow shows right of the middle, low down.
  int leftYellow = 0, rightYellow = 0;
  for (int y = 480; y < 900; ++y)
    for (int x = 0; x < 540; ++x) {
      const uint8_t* p = &(*t)->rgba[(static_cast<size_t>(y) * 540 + x) * 4];
      if (p[0] > 200 && p[1] > 180 && p[2] < 120) (x < 270 ? leftYellow : rightYellow)++;
    }
  EXPECT_GT(rightYellow, 1000);
  EXPECT_LT(leftYellow, rightYellow / 10);

  // Fullscreen fills the X screen even with no window manager to resize the window.
  const std::string full = (dir / "full.png").string();
  ASSERT_EQ(
      run("--demo --fullscreen --seconds 0.3 --screenshot '" + full + "'", "x11",
          "LSAN_OPTIONS=suppressions='" + supp + "':print_suppressions=0 xvfb-run -a -s '-screen 0 1080x1920x24'"),
      0)
      << output();
  auto f = loadImage(full);
  ASSERT_TRUE(f) << f.error();
  EXPECT_EQ((*f)->width, 1080);
  EXPECT_EQ((*f)->height, 1920);
  const uint8_t* topRight = &(*f)->rgba[(static_cast<size_t>(20) * 1080 + 1060) * 4];
  EXPECT_GT(topRight[2], 30) << "the sky reaches the top-right corner";
}

TEST_F(ProgramTest, ScriptedQuitEndsTheRunAndMistakesExitWithStatusTwo) {
  EXPECT_EQ(run("--headless --script '" + file("ok.txt", "at 0.2 tap\nat 0.5 quit\n") + "'"), 0) << output();
  EXPECT_NE(output().find("stopping after 30 frames"), std::string::npos) << output();

  EXPECT_EQ(run("--headless --seconds 1 --script '" + file("bad.txt", "at 0.2 tap\nat 0.3 hop\n") + "'"), 2);
  EXPECT_NE(output().find("line 2: unknown command 'hop'"), std::string::npos) << output();
  EXPECT_EQ(run("--headless --script '" + (dir / "none.txt").string() + "'"), 2);
  EXPECT_EQ(run("--no-such-flag"), 2);
  EXPECT_NE(output().find("Usage"), std::string::npos) << output();
  for (const char* bad : {"540by960", "0x960", "540x", "x960", "99999x960", "540x960x2", "-540x960", "5 40x960"})
    EXPECT_EQ(run(std::string("--window '") + bad + "'"), 2) << bad;
  EXPECT_EQ(run("--headless --seconds 0.1 --window 64x8192"), 0) << output();
  EXPECT_EQ(run("--help"), 0);
  EXPECT_NE(output().find("--screenshot"), std::string::npos);
}

TEST_F(ProgramTest, AHeadlessRunWithoutPicturesOpensNoWindow) {
  // With a video driver that does not exist, only a run that never opens a window succeeds.
  EXPECT_EQ(run("--headless --seconds 0.5 --show-fps", "no-such-driver"), 0) << output();
  const std::string shot = (dir / "never.png").string();
  EXPECT_EQ(run("--headless --seconds 0.5 --screenshot '" + shot + "'", "no-such-driver"), 1);
  EXPECT_NE(output().find("cannot"), std::string::npos) << output();
  EXPECT_FALSE(fs::exists(shot));
}

}  // namespace
}  // namespace rb::test
