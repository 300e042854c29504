// Launches over a profile that cannot simply be opened: a second copy of the game on the same
// data folder, a damaged profile, one saved by a newer build, a folder in the profile's place.
// The game never stops for them and never loses the player's file; it tells the player once.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "GameRun.h"

namespace rb::test {
namespace {

using ProfileOpeningTest = GameRunTest;

constexpr const char* kNotice = "ProfileNoticeUIPanel/goNotice/NoticeCard";

std::string readAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> keptAside(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind("profile.sqlite3.broken-", 0) == 0) out.push_back(e.path());
  return out;
}

int userVersion(const fs::path& profile) {
  sqlite3* db = nullptr;
  int version = -1;
  if (sqlite3_open_v2(profile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return version;
}

TEST_F(ProfileOpeningTest, SecondCopyOnTheSameDataFolderSaysAlreadyRunningAndLeavesTheProfileAlone) {
  // The first copy idles headless until it is killed.
  const pid_t first = Spawn({"--headless"}, "first.txt");
  ASSERT_GT(first, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (LogText().find("launch 1") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_NE(LogText().find("launch 1"), std::string::npos) << "the first copy never started\n"
                                                           << readAll(file("first.txt"));

  RunResult second = Run({"--headless", "--seconds", "2"}, {}, /*keepData=*/true, /*wallSeconds=*/30);
  EXPECT_EQ(second.status, 1) << second.output;
  EXPECT_NE(second.output.find("already running"), std::string::npos) << second.output;

  // A kill leaves no lock behind: the next launch is the second one the profile counts, so
  // the refused copy neither counted itself nor set anything aside.
  ::kill(first, SIGKILL);
  int status = 0;
  ::waitpid(first, &status, 0);
  RunResult third = Run({"--headless", "--seconds", "1"}, {}, /*keepData=*/true);
  EXPECT_EQ(third.status, 0) << third.output;
  EXPECT_EQ(ProfileValue(dataDir() / "profile.sqlite3", "KEY_LOGIN_TIME"), "2");
  EXPECT_TRUE(keptAside(dataDir()).empty());
}

struct UnusableProfile {
  std::string name;
  std::function<void(const fs::path& profile)> make;
  std::string says;  // part of the notice
  // What must hold of the data folder after the launch (the player's file is never lost).
  std::function<void(const fs::path& profile)> check;
};

TEST_F(ProfileOpeningTest, AProfileThatCannotBeUsedIsExplainedOnceOverTheHomeScreen) {
  const std::string garbage(4096, 'x');
  const std::vector<UnusableProfile> cases = {
      {"damaged", [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << garbage; },
       "was kept as profile.sqlite3.broken-",
       [&](const fs::path& p) {
         const auto kept = keptAside(p.parent_path());
         ASSERT_EQ(kept.size(), 1u);
         EXPECT_EQ(readAll(kept[0]), garbage);
       }},
      {"newer build",
       [&](const fs::path&) {
         SeedProfile({{"PlayerGold", "int", "750"}});
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open((seedDir() / "profile.sqlite3").c_str(), &db), SQLITE_OK);
         EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version=7", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(db);
       },
       "newer version of the game",
       [&](const fs::path& p) {
         EXPECT_EQ(userVersion(p), 7);
         EXPECT_EQ(ProfileValue(p, "PlayerGold"), "750");
         EXPECT_TRUE(keptAside(p.parent_path()).empty());
       }},
      {"folder in its place", [&](const fs::path& p) { fs::create_directories(p / "keep"); }, "a folder has its name",
       [&](const fs::path& p) { EXPECT_TRUE(fs::is_directory(p / "keep")); }},
  };
  for (const UnusableProfile& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(seedDir());
    fs::create_directories(seedDir());
    c.make(seedDir() / "profile.sqlite3");

    std::vector<std::string> script;
    UiDump up = DumpAt(2.5, script);
    const Widget* message = up.find(std::string(kNotice) + "/Message");
    ASSERT_TRUE(message) << up.describe();
    EXPECT_NE(message->text.find(c.says), std::string::npos) << message->text;
    // Over the home screen, the guide card of a fresh start beneath it.
    EXPECT_TRUE(up.has("Guide/GuideCard/GuideButton")) << up.describe();
    c.check(dataDir() / "profile.sqlite3");

    const Widget* ok = up.find(std::string(kNotice) + "/OkButton");
    ASSERT_TRUE(ok) << up.describe();
    script.push_back(ClickLine(2.6, *ok));
    UiDump after = DumpAt(4, script);
    EXPECT_FALSE(after.has(kNotice)) << after.describe();
    EXPECT_TRUE(after.has("Guide/GuideCard/GuideButton")) << "the press went to the notice only\n" << after.describe();
  }
  // The damaged profile's fresh replacement opens cleanly next time: nothing more to say.
  fs::remove_all(seedDir());
  fs::create_directories(seedDir());
  std::ofstream(seedDir() / "profile.sqlite3", std::ios::binary) << garbage;
  DumpAt(2.5, {});
  UiDump next = DumpAt(2.5, {}, {}, /*keepData=*/true);
  EXPECT_FALSE(next.has(kNotice)) << next.describe();
}

}  // namespace
}  // namespace rb::test
