/*
 * Each test gets a folder of its own with a seed area and a data area; a run copies the first over
 * the second unless it continues from an earlier run. The program is then forked and executed
 * against that data, with its output sent to a file and a wall-clock limit on the wait. Scenarios
 * read widget positions from one run's dump, turn them into timed press lines and replay the
 * longer script from the start. Seeding must therefore come before the run that is to see it, and
 * the profile, log and analytics readers work on what the finished run left behind.
 */
#include "GameRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace rb::test {

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace

// The match must begin at a path segment: "PlayButton" finds "Panel/PlayButton" but not
// "Panel/ReplayButton". The pointer refers into `widgets`, so it lasts only as long as this dump
// and its vector stay unchanged.
const Widget* UiDump::find(const std::string& suffix) const {
  for (const auto& w : widgets) {
    if (w.path.size() < suffix.size()) continue;
    if (w.path.compare(w.path.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    if (w.path.size() == suffix.size() || w.path[w.path.size() - suffix.size() - 1] == '/') return &w;
  }
  return nullptr;
}

std::string UiDump::describe() const {
  std::string s;
  for (const auto& w : widgets) s += "  " + w.kind + " " + w.path + (w.text.empty() ? "" : " '" + w.text + "'") + "\n";
  return s;
}

Widget UiDump::freeSpot(const Widget& w) const {
  // Other widgets count with an 8 pixel margin, so a press does not land on their very edge. The
  // trailing slash in the prefix test exempts real descendants only: for "A/Play", "A/Play/Icon"
  // is skipped but "A/PlayMore" still covers.
  auto covered = [&](float x, float y) {
    for (const auto& o : widgets) {
      if (o.path == w.path || o.path.rfind(w.path + "/", 0) == 0) continue;
      if (x >= o.x - 8 && x <= o.x + o.w + 8 && y >= o.y - 8 && y <= o.y + o.h + 8) return true;
    }
    return false;
  };
  // From the middle outwards, row by row, so the spot is somewhere a thumb would go.
  for (float dy = 0; dy <= w.h / 2; dy += 20)
    for (float sign : {-1.f, 1.f})
      for (float x = w.x + 20; x < w.x + w.w - 20; x += 20) {
        const float y = w.y + w.h / 2 + sign * dy;
        // The spot comes back as a widget of zero size, so its cx() and cy() are exactly x and y
        // and it can go straight to ClickLine.
        if (!covered(x, y)) return Widget{w.path, w.kind, w.text, x, y, 0, 0, w.interactable};
      }
  return w;
}

// A table that cannot be read, or is not an object, gives an empty list rather than a failure, so
// callers have to check for that themselves.
std::vector<SongRow> BuiltInSongs() {
  std::vector<SongRow> out;
  auto table = readJsonFile(RB_SONG_TABLE);
  if (!table || !table->is_object()) return out;
  for (const auto& [key, row] : table->items()) {
    if (!json::getBool(row, "builtin") || json::getBool(row, "disable")) continue;
    out.push_back({json::getInt(row, "id"), json::getString(row, "musicPath"), json::getString(row, "musicName")});
  }
  // The table's keys are strings, whose order need not be numeric ("10" sorts before "2"); sorting
  // by id gives a numeric order.
  std::sort(out.begin(), out.end(), [](const SongRow& a, const SongRow& b) { return a.id < b.id; });
  return out;
}

void GameRunTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  // The process id keeps test processes running side by side out of each other's folders. Only the
  // seed folder is created here; the data folder appears with the first run.
  dir_ = fs::temp_directory_path() / ("rb_game_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(dir_);
  fs::create_directories(seedDir());
}

void GameRunTest::TearDown() {
  if (HasFailure()) {
    std::cerr << "kept the run's folder for a look: " << dir_ << "\n";
    return;
  }
  // The error_code overload keeps a failed clean-up from throwing out of a test that passed.
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

namespace {

// Starts the program with `argv`, its stdout and stderr into `outFile`.
pid_t startProgram(std::vector<std::string> argv, const fs::path& outFile) {
  // The parent leaves at once with the child's id, or -1 when the fork failed. Everything below
  // runs in the child alone, so the environment changes never reach the test process or later
  // runs.
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Under the sanitizer, the leak checker's tracer has crashed on the way out of a run that drew
  // its picture through the software GL driver (after the run was done): such a run goes without
  // the exit-time leak check; every other run keeps it.
  if (const char* asan = ::getenv("ASAN_OPTIONS");
      asan && std::find(argv.begin(), argv.end(), "--screenshot") != argv.end())
    ::setenv("ASAN_OPTIONS", (std::string(asan) + ":detect_leaks=0").c_str(), 1);
  const int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::close(fd);
  }
  // execv wants a null-terminated array of pointers; these point into `argv`'s own strings, which
  // must stay untouched until the call.
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  ::execv(cargv[0], cargv.data());
  ::_exit(127);
}

}  // namespace

std::vector<std::string> GameRunTest::ProgramArgs(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{RB_RAILBEAT, "--data-dir", dataDir().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

void GameRunTest::PrepareData(bool keepData) {
  // With keepData but no data folder yet, the seed is still copied, so a first run may pass either
  // value. Once a kept folder exists, later changes to the seed do not reach it.
  if (!keepData || !fs::exists(dataDir())) {
    fs::remove_all(dataDir());
    fs::copy(seedDir(), dataDir(), fs::copy_options::recursive);
  }
}

RunResult GameRunTest::Run(const std::vector<std::string>& args, const std::vector<std::string>& script, bool keepData,
                           int wallSeconds) {
  PrepareData(keepData);
  std::vector<std::string> argv = ProgramArgs(args);
  if (!script.empty()) {
    const fs::path scriptFile = file("script.txt");
    // The stream closes at the end of this block, which flushes the script to disk before the
    // child starts reading it.
    std::ofstream out(scriptFile, std::ios::trunc);
    for (const auto& line : script) out << line << "\n";
    argv.push_back("--script");
    argv.push_back(scriptFile.string());
  }
  const fs::path outFile = file("output.txt");
  RunResult r;
  const pid_t pid = startProgram(argv, outFile);
  if (pid < 0) return r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wallSeconds);
  int status = 0;
  // Polling without blocking is what lets the deadline be checked; after a kill, a blocking wait
  // reaps the child so that no zombie remains.
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      r.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  r.output = readFile(outFile);
  // A child ended by a signal keeps status -1 with timedOut false, which tells a crash from a
  // timeout. A program that could not be executed reports 127.
  if (!r.timedOut && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  return r;
}

pid_t GameRunTest::Spawn(const std::vector<std::string>& args, const std::string& outputName, bool keepData) {
  PrepareData(keepData);
  return startProgram(ProgramArgs(args), file(outputName));
}

UiDump GameRunTest::DumpAt(double seconds, const std::vector<std::string>& script,
                           const std::vector<std::string>& extra, bool keepData, int wallSeconds) {
  const fs::path dumpFile = file("ui.json");
  // The dump lies outside the data folder, so PrepareData does not clear it; left in place, a
  // failed run would be read as the previous run's widgets.
  fs::remove(dumpFile);
  std::vector<std::string> args{"--headless", "--seconds", std::to_string(seconds), "--dump-ui", dumpFile.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  RunResult r = Run(args, script, keepData, wallSeconds);
  EXPECT_FALSE(r.timedOut) << "the run took more than " << wallSeconds << " s\n" << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  UiDump dump;
  auto parsed = readJsonFile(dumpFile.string());
  // A function returning a value cannot use ASSERT, so a missing dump is recorded as a failure and
  // an empty UiDump goes back; callers' lookups then find nothing.
  EXPECT_TRUE(parsed) << "no widget dump after " << seconds << " s:\n" << r.output;
  if (!parsed) return dump;
  if (const Json* ws = json::member(*parsed, "widgets"); ws && ws->is_array()) {
    for (const auto& j : *ws) {
      Widget w;
      w.path = json::getString(j, "path");
      w.kind = json::getString(j, "kind");
      w.text = json::getString(j, "text");
      w.interactable = json::getBool(j, "interactable");
      if (const Json* rc = json::member(j, "rect")) {
        w.x = json::getFloat(*rc, "x");
        w.y = json::getFloat(*rc, "y");
        w.w = json::getFloat(*rc, "w");
        w.h = json::getFloat(*rc, "h");
      }
      dump.widgets.push_back(std::move(w));
    }
  }
  return dump;
}

std::string GameRunTest::At(double t, const std::string& action) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "at %.3f ", t);
  return buf + action;
}

// A 40 by 20 widget at (100, 50) pressed at 2.6 gives "at 2.600 click 120 60".
std::string GameRunTest::ClickLine(double t, const Widget& w) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "click %.0f %.0f", w.cx(), w.cy());
  return At(t, buf);
}

std::string GameRunTest::LogText() const {
  std::string all;
  // Logs from several subfolders are joined in directory order, which is unspecified, so the
  // result suits searching rather than comparing times across files.
  for (const auto& e : fs::recursive_directory_iterator(dataDir()))
    if (e.path().filename() == "railbeat.log") all += readFile(e.path());
  return all;
}

UiDump GameRunTest::PlayGuideSongToResults(std::vector<std::string>& script, const std::vector<std::string>& extra) {
  std::vector<std::string> args{"--auto"};
  args.insert(args.end(), extra.begin(), extra.end());
  // Each dump is taken just before the next press (1.5 before 1.6, 2.5 before 2.6), so the
  // position read is the one pressed. An early return leaves in `script` the presses added so far.
  UiDump guide = DumpAt(1.5, script, args);
  const Widget* gotIt = guide.find("Guide/GuideCard/GuideButton");
  EXPECT_TRUE(gotIt) << "a first launch shows the guide card\n" << guide.describe();
  if (!gotIt) return {};
  script.push_back(ClickLine(1.6, *gotIt));
  UiDump home = DumpAt(2.5, script, args);
  EXPECT_FALSE(home.has("Guide/GuideCard/GuideButton")) << home.describe();
  const Widget* play = home.find("InternalStartPlayUIPanel/PlayButton");
  EXPECT_TRUE(play) << home.describe();
  if (!play) return {};
  script.push_back(ClickLine(2.6, home.freeSpot(*play)));
  UiDump running = DumpAt(8, script, args);
  EXPECT_FALSE(running.has("InternalStartPlayUIPanel/PlayButton")) << "play starts the run\n" << running.describe();
  EXPECT_TRUE(running.has("ProgressScoreUIPanel/scoreTextBG/Score")) << running.describe();
  return DumpAt(kGuideResultsAt, script, args);
}

void GameRunTest::SeedProfile(const std::vector<std::array<std::string, 3>>& values) {
  sqlite3* db = nullptr;
  const std::string path = (seedDir() / "profile.sqlite3").string();
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(
          db,
          "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID",
          nullptr, nullptr, nullptr),
      SQLITE_OK);
  // Rows replace earlier ones with the same key, so several seeding calls add up and the last
  // value wins.
  for (const auto& [key, type, value] : values) {
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)", -1, &st,
                                 nullptr),
              SQLITE_OK);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, type.c_str(), -1, SQLITE_TRANSIENT);
    // The value column has no declared type, so SQLite stores what is bound: "5" becomes the
    // integer 5 under "int" and stays text otherwise. Non-numeric text under "int" makes stoll
    // throw.
    if (type == "int")
      sqlite3_bind_int64(st, 3, std::stoll(value));
    else
      sqlite3_bind_text(st, 3, value.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
}

std::optional<std::string> ProfileValue(const fs::path& profile, const std::string& key) {
  sqlite3* db = nullptr;
  // Opening read-only means a missing profile yields nullopt instead of being created as an empty
  // database.
  if (sqlite3_open_v2(profile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return std::nullopt;
  }
  std::optional<std::string> value;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(st, 0);
      // SQLite turns a stored integer into text here, so 5 reads as "5", and a NULL becomes an
      // empty string, distinct from nullopt for no row. The copy is needed because the text dies
      // with the statement.
      value = text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return value;
}

std::vector<Json> AnalyticsRecords(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("events-", 0) == 0 && e.path().extension() == ".jsonl") files.push_back(e.path());
  }
  // Directory order is unspecified; sorting by path makes the record order repeatable, with lines
  // kept in file order.
  std::sort(files.begin(), files.end());
  std::vector<Json> out;
  for (const auto& f : files) {
    std::istringstream lines(readFile(f));
    for (std::string line; std::getline(lines, line);) {
      if (line.empty()) continue;
      // A line that does not parse fails the test but reading goes on, so one bad record does not
      // hide the rest.
      if (auto j = parseJson(line))
        out.push_back(std::move(*j));
      else
        ADD_FAILURE() << f << ": unreadable analytics record: " << line;
    }
  }
  return out;
}

// Text after the digits is skipped first, then the digits are walked back: "6Day" gives 6 and
// "Level 12" gives 12. A run too large for int makes stoi throw.
int TrailingNumber(const std::string& s) {
  size_t end = s.size();
  while (end > 0 && !isdigit(static_cast<unsigned char>(s[end - 1]))) --end;
  size_t begin = end;
  while (begin > 0 && isdigit(static_cast<unsigned char>(s[begin - 1]))) --begin;
  return begin < end ? std::stoi(s.substr(begin, end - begin)) : -1;
}

}  // namespace rb::test
