// The game's window on a desktop, run for real on an X server (an Xvfb of the test's own,
// 1280 × 1024, no window manager): F11 through the SDL input backend switches full screen and back, the window opens
// again where it was left (size, place, full screen), a remembered place that is damaged or off
// every display gives way to the default centred portrait window with a line in the log, and a
// window out of sight draws nothing and idles until it is back.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "GameRun.h"
#include "platform/render/ImageIo.h"

namespace rb::test {
namespace {

class DesktopWindowTest : public GameRunTest {
 protected:
  void TearDown() override {
    StopServer();
    GameRunTest::TearDown();
  }
  void StopServer() {
    if (xvfb_ > 0) {
      ::kill(xvfb_, SIGTERM);
      ::waitpid(xvfb_, nullptr, 0);
    }
    xvfb_ = -1;
    display_.clear();
  }
  // An X server of the test's own. The server picks a free display itself and says which:
  // xvfb-run's own pick races with other tests starting servers at the same moment.
  bool StartServer() {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    xvfb_ = ::fork();
    if (xvfb_ == 0) {
      ::close(fds[0]);
      const int log = ::open(file("xvfb.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      ::dup2(log, 1);
      ::dup2(log, 2);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    char buf[16] = {};
    const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    if (n <= 0) return false;
    display_ = ":" + std::to_string(std::atoi(buf));
    return true;
  }
  // Runs the program in a window over the test's data folder (as the last run left it), with
  // the script lines and a picture of the last frame; returns its exit status.
  int RunWindowed(const std::vector<std::string>& args, const std::vector<std::string>& script) {
    int status = RunOnce(args, script);
    // A server that another one on this machine got in the way of (seen on a loaded machine
    // with several test suites at once): the same run again on a fresh one.
    if (output.find("x11 not available") != std::string::npos) {
      std::cerr << "the X server " << display_ << " took no connection; a fresh one for the same run\n";
      StopServer();
      status = RunOnce(args, script);
    }
    return status;
  }
  int RunOnce(const std::vector<std::string>& args, const std::vector<std::string>& script) {
    if (display_.empty() && !StartServer()) {
      ADD_FAILURE() << "cannot start Xvfb";
      return -1;
    }
    std::ofstream(file("window-script.txt")) << [&] {
      std::string all;
      for (const auto& l : script) all += l + "\n";
      return all;
    }();
    std::string cmd = "LSAN_OPTIONS=suppressions='" + Suppressions() + "':print_suppressions=0 DISPLAY=" + display_ +
                      " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy '" + RB_RAILBEAT "' --data-dir '" +
                      dataDir().string() + "' --script '" + file("window-script.txt").string() + "' --screenshot '" +
                      file("window.png").string() + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " >'" + file("window-output.txt").string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream f(file("window-output.txt"));
    output.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (output.find("x11 not available") != std::string::npos) {
      std::ifstream x(file("xvfb.log"));
      output += "--- the X server's log:\n" + std::string(std::istreambuf_iterator<char>(x), {});
    }
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  // The sound thread's priority goes through D-Bus inside SDL, whose connection lives as long
  // as the process (sanitizer builds): not the game's leak.
  std::string Suppressions() {
    std::ofstream(file("lsan.supp")) << "leak:libdbus-1.so\n";
    return file("lsan.supp").string();
  }
  // Width and height of the last frame's picture.
  std::pair<int, int> PictureSize() {
    auto t = loadImage(file("window.png").string());
    EXPECT_TRUE(t) << t.error();
    return t ? std::pair{(*t)->width, (*t)->height} : std::pair{0, 0};
  }
  std::string Place() { return ProfileValue(dataDir() / "profile.sqlite3", "WindowPlace_").value_or("(none)"); }
  void StartFromSeed() {
    fs::remove_all(dataDir());
    fs::copy(seedDir(), dataDir(), fs::copy_options::recursive);
  }
  std::string output;
  pid_t xvfb_ = -1;
  std::string display_;
};

TEST_F(DesktopWindowTest, F11SwitchesFullScreenAndBackAndTheNextLaunchOpensAsItWasLeft) {
  ASSERT_EQ(RunWindowed({"--window", "600x900"}, {At(1, "key f11"), At(2, "quit")}), 0) << output;
  EXPECT_NE(output.find("window: full screen on, 1280x1024"), std::string::npos) << output;
  EXPECT_EQ(PictureSize(), (std::pair{1280, 1024}));
  // Kept with the window it goes back to: 600 × 900, centred.
  EXPECT_EQ(Place(), "340,62,600,900,1");

  // Reopened full screen; F11 brings back the window as it was.
  ASSERT_EQ(RunWindowed({}, {At(1, "key f11"), At(2, "quit")}), 0) << output;
  EXPECT_NE(output.find("window 1280x1024 full screen"), std::string::npos) << output;
  EXPECT_NE(output.find("window: full screen off, 600x900"), std::string::npos) << output;
  EXPECT_EQ(PictureSize(), (std::pair{600, 900}));
  EXPECT_EQ(Place(), "340,62,600,900,0");

  // And the next launch opens that window, where it stood.
  ASSERT_EQ(RunWindowed({}, {At(0.5, "quit")}), 0) << output;
  EXPECT_NE(output.find("window 600x900 at 340,62 "), std::string::npos) << output;
  EXPECT_EQ(PictureSize(), (std::pair{600, 900}));
}

TEST_F(DesktopWindowTest, ASavedPlaceIsReopenedUnlessItIsDamagedOrOffEveryDisplay) {
  struct Case {
    const char* saved;
    const char* opened;   // the log's line
    const char* problem;  // the warning, if any
    std::pair<int, int> size;
    const char* keptAfter;
  };
  const Case cases[] = {
      {"300,40,500,880,0", "window 500x880 at 300,40 ", nullptr, {500, 880}, "300,40,500,880,0"},
      {"5000,5000,500,880,0",
       "window 540x960 at 370,32 ",
       "the saved window place 5000,5000,500,880,0 is off every display",
       {540, 960},
       "370,32,540,960,0"},
      {"300,40,500,880",
       "window 540x960 at 370,32 ",
       "the saved window place '300,40,500,880' is damaged",
       {540, 960},
       "370,32,540,960,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    SeedProfile({{"WindowPlace_", "string", c.saved}});
    StartFromSeed();
    ASSERT_EQ(RunWindowed({}, {At(0.5, "quit")}), 0) << output;
    EXPECT_NE(output.find(c.opened), std::string::npos) << output;
    if (c.problem)
      EXPECT_NE(output.find(std::string(c.problem) + "; opening the default centred portrait window"),
                std::string::npos)
          << output;
    else
      EXPECT_EQ(output.find("window: the saved"), std::string::npos) << output;
    EXPECT_EQ(PictureSize(), c.size);
    EXPECT_EQ(Place(), c.keptAfter);
  }
}

TEST_F(DesktopWindowTest, OutOfSightTheWindowDrawsNothingAndIdlesUntilItIsBack) {
  ASSERT_EQ(RunWindowed({}, {At(1, "minimise"), At(3, "restore"), At(3.5, "quit")}), 0) << output;
  const size_t away = output.find("out of sight: drawing nothing, waking 10 times a second");
  ASSERT_NE(away, std::string::npos) << output;
  const size_t back = output.find("back in sight after ", away);
  ASSERT_NE(back, std::string::npos) << output;
  // About twenty wake-ups in two seconds, where a drawn second has sixty frames.
  const size_t open = output.find('(', back);
  const int idleFrames = std::atoi(output.c_str() + open + 1);
  EXPECT_GE(idleFrames, 2) << output.substr(back, 80);
  EXPECT_LE(idleFrames, 40) << output.substr(back, 80);
  const size_t none = output.find(" frames, none drawn; ", back);
  ASSERT_NE(none, std::string::npos) << output.substr(back, 120);
  const int drawnBefore = std::atoi(output.c_str() + none + std::strlen(" frames, none drawn; "));
  // None of those was drawn (a still screen keeps some frames of its own as well), and the
  // return drew the window again.
  const size_t stop = output.find("stopping after ", back);
  ASSERT_NE(stop, std::string::npos) << output;
  int frames = 0, drawn = 0;
  double seconds = 0;
  ASSERT_EQ(std::sscanf(output.c_str() + stop, "stopping after %d frames (%lf s), %d drawn", &frames, &seconds, &drawn),
            3);
  EXPECT_GE(frames - drawn, idleFrames);
  EXPECT_GT(drawn, drawnBefore) << "the window was drawn again after its return";
  EXPECT_EQ(PictureSize(), (std::pair{540, 960}));
}

}  // namespace
}  // namespace rb::test
