// Odd command lines through the real program: usage mistakes end it with status 2 before
// anything starts, a report it cannot write with status 1 (deleting nothing), a song the table
// does not offer with status 2 (the player's own song kept), and an installation without its
// content says so instead of reading a manifest from the working folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GameRun.h"

namespace rb::test {
namespace {

std::string readText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// How RunBare starts the program.
struct Bare {
  fs::path program = RB_RAILBEAT;
  fs::path workDir;               // the working folder (the test's own when empty)
  std::optional<rlim_t> maxFile;  // a file-size limit, as a full disk imposes one
};

class CommandLineTest : public GameRunTest {
 protected:
  // Runs the program with exactly `args`, its home and XDG folders inside the test's folder,
  // so that a run which wrongly starts touches nothing outside it.
  RunResult RunBare(const std::vector<std::string>& args, const Bare& how = {}, int wallSeconds = 60) {
    const fs::path home = file("home");
    fs::create_directories(home);
    const fs::path work = how.workDir.empty() ? file("work") : how.workDir;
    fs::create_directories(work);
    std::vector<std::string> argv{how.program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // The output comes through a pipe: a file-size limit does not reach it.
    int pipeFd[2];
    if (::pipe(pipeFd) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      ::setenv("HOME", home.c_str(), 1);
      for (const char* v : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) ::unsetenv(v);
      if (::chdir(work.c_str()) != 0) ::_exit(126);
      ::dup2(pipeFd[1], 1);
      ::dup2(pipeFd[1], 2);
      ::close(pipeFd[0]);
      ::close(pipeFd[1]);
      if (how.maxFile) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{*how.maxFile, *how.maxFile};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
      }
      std::vector<char*> cargv;
      for (auto& a : argv) cargv.push_back(a.data());
      cargv.push_back(nullptr);
      ::execv(cargv[0], cargv.data());
      ::_exit(127);
    }
    ::close(pipeFd[1]);
    RunResult r;
    if (pid < 0) {
      ::close(pipeFd[0]);
      return r;
    }
    ::fcntl(pipeFd[0], F_SETFL, O_NONBLOCK);
    auto drain = [&] {
      char buf[4096];
      for (ssize_t n; (n = ::read(pipeFd[0], buf, sizeof buf)) > 0;) r.output.append(buf, static_cast<size_t>(n));
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wallSeconds);
    int status = 0;
    for (;;) {
      drain();
      if (::waitpid(pid, &status, WNOHANG) == pid) break;
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        r.timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    drain();
    ::close(pipeFd[0]);
    if (!r.timedOut && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
  }
  // Nothing of a game was started: no data folder given, none made in the home folder.
  void ExpectNothingStarted(const std::string& what) {
    EXPECT_FALSE(fs::exists(dataDir())) << what;
    EXPECT_FALSE(fs::exists(file("home") / ".local")) << what;
  }
};

TEST_F(CommandLineTest, MistakesEndTheRunWithTheUsageAndStatusTwoBeforeAnythingStarts) {
  const fs::path folder = file("a-folder");
  fs::create_directories(folder);
  const std::string data = dataDir().string();
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const std::vector<Case> cases = {
      {{"--data-dir", data, "--headless", "--seconds", "nan"}, "--seconds: expected a number of seconds"},
      {{"--data-dir", data, "--headless", "--seconds", "inf"}, "--seconds: expected a number of seconds"},
      {{"--data-dir", data, "--headless", "--seconds", "-1"}, "--seconds: expected a number of seconds"},
      {{"--data-dir", "", "--headless", "--seconds", "1"}, "--data-dir: expected a folder, not an empty name"},
      {{"--data-dir", data, "--headless", "--content-dir", ""}, "--content-dir: expected a content folder"},
      {{"--data-dir", data, "--headless", "--demo", "--report", file("r.json").string()}, "--demo excludes --report"},
      {{"--data-dir", data, "--headless", "--script", folder.string()}, "is a folder, not a script"},
      {{"--data-dir", data, "--headless", "--script", "/dev/zero"}, "is longer than 1 MB"},
  };
  for (const Case& c : cases) {
    const std::string what = ::testing::PrintToString(c.args);
    RunResult r = RunBare(c.args, {}, /*wallSeconds=*/20);
    ASSERT_FALSE(r.timedOut) << what << "\n" << r.output;
    EXPECT_EQ(r.status, 2) << what << "\n" << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << what << "\n" << r.output;
    ExpectNothingStarted(what);
  }
}

TEST_F(CommandLineTest, AReportThatCannotBeWrittenEndsTheRunAtOnceWithStatusOneAndDeletesNothing) {
  const fs::path empty = file("empty-folder");
  const fs::path full = file("full-folder");
  fs::create_directories(empty);
  fs::create_directories(full / "inner");
  std::ofstream(full / "inner" / "kept.txt") << "kept";
  struct Case {
    fs::path report;
    std::string said;
  };
  const std::vector<Case> cases = {
      {empty, "empty-folder is a folder"},
      {full, "full-folder is a folder"},
      {file("no-such-folder") / "report.json", "cannot write"},
  };
  for (const Case& c : cases) {
    RunResult r = RunBare(
        {"--data-dir", dataDir().string(), "--headless", "--song", "NeonCauseway", "--report", c.report.string()}, {},
        /*wallSeconds=*/20);
    ASSERT_FALSE(r.timedOut) << c.report << "\n" << r.output;
    EXPECT_EQ(r.status, 1) << c.report << "\n" << r.output;
    EXPECT_NE(r.output.find("railbeat: --report: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.report.string()), std::string::npos) << r.output;
    ExpectNothingStarted(c.report.string());
  }
  EXPECT_TRUE(fs::is_directory(empty));
  EXPECT_EQ(readText(full / "inner" / "kept.txt"), "kept");
  EXPECT_FALSE(fs::exists(file("no-such-folder")));
}

TEST_F(CommandLineTest, AReportTheDiskHasNoRoomForFailsTheRun) {
  // No file may grow at all, as on a full disk: the report is made but stays empty.
  const fs::path report = file("report.json");
  Bare how;
  how.maxFile = 0;
  RunResult r = RunBare(
      {"--data-dir", dataDir().string(), "--headless", "--song", "NeonCauseway", "--report", report.string()}, how);
  ASSERT_FALSE(r.timedOut) << "the run never ended\n" << r.output;
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("level report: cannot write " + report.string()), std::string::npos) << r.output;
}

TEST_F(CommandLineTest, ASongTheTableDoesNotOfferEndsTheRunWithStatusTwoAndKeepsThePlayersSong) {
  SeedProfile(
      {{"PlayerPlayMusicID_", "string", "GlassGarden"}, {"ExternalGuide", "int", "0"}, {"KEY_LOGIN_TIME", "int", "3"}});
  RunResult r =
      Run({"--headless", "--seconds", "30", "--song", "NoSuchSong"}, {}, /*keepData=*/false, /*wallSeconds=*/60);
  ASSERT_FALSE(r.timedOut) << r.output;
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("--song NoSuchSong: the song table has no song of that name"), std::string::npos) << r.output;
  const fs::path profile = dataDir() / "profile.sqlite3";
  EXPECT_EQ(ProfileValue(profile, "PlayerPlayMusicID_"), "GlassGarden");
  EXPECT_EQ(ProfileValue(profile, "ExternalGuide"), "0");
}

TEST_F(CommandLineTest, WithoutAContentFolderTheProgramSaysSoAndReadsNoneFromTheWorkingFolder) {
  // The program alone in a folder of its own, started where a manifest lies about.
  Bare how;
  how.program = file("bin") / "railbeat";
  fs::create_directories(how.program.parent_path());
  fs::copy_file(RB_RAILBEAT, how.program);
  how.workDir = file("elsewhere");
  fs::create_directories(how.workDir);
  std::ofstream(how.workDir / "manifest.json") << R"({"version": 1, "assets": {}})";
  RunResult r = RunBare({"--data-dir", dataDir().string(), "--headless", "--seconds", "1"}, how);
  ASSERT_FALSE(r.timedOut) << r.output;
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("no content folder"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--content-dir"), std::string::npos) << r.output;
  ExpectNothingStarted("no content");
}

}  // namespace
}  // namespace rb::test
