// The railbeat program itself with a sound device that cannot open at launch and can a moment
// later: SDL's disk driver writing into a folder that does not exist yet. The program plays on
// silent, reopens the device once the folder is there, and the device then receives the music.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioTestUtil.h"

namespace rb {
namespace {

namespace fs = std::filesystem;

int countOf(const std::string& text, const std::string& needle) {
  int n = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

TEST(AudioProgram, SoundThatCannotOpenAtLaunchComesBackWhileTheDemoPlays) {
  const fs::path dir = fs::temp_directory_path() / ("rb_audio_program_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct Remove {
    fs::path p;
    ~Remove() { fs::remove_all(p); }
  } cleanup{dir};
  const fs::path later = dir / "later";
  const fs::path raw = later / "sound.raw";
  const fs::path out = dir / "out.txt";

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(fd);
    }
    const std::string data = (dir / "data").string();
    std::vector<std::string> args{RB_RAILBEAT, "--data-dir", data, "--demo", "--seconds", "8", "--window", "270x480"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  fs::create_directories(later);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      FAIL() << "the program did not stop";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::ifstream log(out);
  const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  EXPECT_EQ(countOf(text, "did not start"), 1) << text;
  EXPECT_EQ(countOf(text, "sound is back"), 1) << text;

  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // At least two seconds of float stereo reached the device, and its second half is the music.
  ASSERT_GT(bytes.size(), 2u * 48000 * 8) << text;
  const auto* samples = reinterpret_cast<const float*>(bytes.data());
  const std::size_t n = bytes.size() / sizeof(float);
  EXPECT_GT(test::rms(samples + n / 2, n / 2), 0.02);
}

}  // namespace
}  // namespace rb
