// What only the SQLite store does: recovering from a damaged profile, falling back when no file
// can be had, keeping a second copy of the game out, surviving a kill in the middle of a stream
// of writes, and holding on to values while the disk refuses them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/store/MemorySettingsStore.h"
#include "platform/store/SqliteSettingsStore.h"
#include "platform/store/StoreTestSupport.h"

namespace rb {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::runInChild;
using test::TempDir;
using test::writeFile;

// Gives each test its own temporary folder and a clock that stands still. The clock goes in as a
// pointer to a fixture member, so TearDown takes it out before the fixture is destroyed.
class SqliteStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    // A fatal failure here keeps the test body from running, so no test works with an empty folder
    // path.
    ASSERT_TRUE(dir_.ok());
    Clock::install(&clock_);
  }
  void TearDown() override { Clock::install(nullptr); }

  // Creates the folder but not the file, so a store opened on the result starts from nothing. With
  // no argument the profile sits directly in the temporary folder.
  std::string profile(const std::string& folder = {}) const {
    fs::path d = dir_.path() / folder;
    fs::create_directories(d);
    return (d / "profile.sqlite3").string();
  }

  // Names in `folder` other than the live profile.
  std::vector<std::string> keptAside(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
      std::string n = e.path().filename().string();
      // A log moved aside with its database carries the same infix, so it is listed too.
      if (n.find(".broken-") != std::string::npos) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The store goes out of scope on return, which closes it, so callers may damage or copy the file
  // straight away. Each value is 300 copies of a letter picked by index: key 2 holds 'c', and key
  // 26 starts again at 'a'. With 400 keys that is 120,000 bytes of values, enough to spread over
  // many pages.
  static void fillProfile(const std::string& path, int keys) {
    auto s = SqliteSettingsStore::open(path, nullptr);
    ASSERT_TRUE(s);
    for (int i = 0; i < keys; ++i) s->setString("MusicUnlock_song" + std::to_string(i), std::string(300, 'a' + i % 26));
  }

  // Works on the file through plain SQLite, past the store's own checks. sqlite3_open creates a
  // missing file, which the case with the foreign table layout depends on.
  static void runSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  TempDir dir_;
  // Gives the suffix 20261223-013012 that the tests look for. No test moves the clock on, so two
  // recoveries in one test fall in the same second.
  ManualClock clock_{{2026, 12, 23, 1, 30, 12, 0}};
};

TEST_F(SqliteStoreTest, CleanOpenReportsNothing) {
  const std::string path = profile();
  // A value open would never report, so the check for an empty string proves that a clean open
  // clears the report instead of leaving it alone.
  std::string report = "unset";
  auto s = SqliteSettingsStore::open(path, &report);
  ASSERT_TRUE(s);
  EXPECT_EQ(report, "");
  EXPECT_EQ(s->openProblem(), "");
  EXPECT_TRUE(s->isPersistent());
  EXPECT_TRUE(fs::exists(path));
  s.reset();
  EXPECT_FALSE(fs::exists(path + "-wal")) << "closing folds the log back into the file";
}

// One way to spoil a profile. The path given to apply lies in an existing folder but has no file
// yet, so each case creates what it damages.
struct Damage {
  const char* name;
  std::function<void(const std::string& path)> apply;
};

std::string randomBytes(size_t n, unsigned seed) {
  // The standard fixes the output of mt19937 for a given seed, so every run damages the files with
  // the same bytes.
  std::mt19937 rng(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  return bytes;
}

// Each damaged profile is kept aside byte for byte under the dated name, companions included,
// and a fresh profile takes its place and keeps what is written to it.
TEST_F(SqliteStoreTest, DamagedProfileIsKeptAsideAndAFreshOneStarts) {
  // The cases run from a file that is no database at all to one that is sound SQLite but has the
  // wrong columns, so a check of the header or of the pages alone would not catch them all.
  const std::vector<Damage> damages = {
      {"garbage bytes with a garbage log",
       [](const std::string& p) {
         writeFile(p, randomBytes(65536, 1));
         writeFile(p + "-wal", randomBytes(8192, 2));
       }},
      {"truncated database",
       [](const std::string& p) {
         fillProfile(p, 400);
         // The first half, header included, stays intact, so the start of the file still looks
         // like a database.
         fs::resize_file(p, fs::file_size(p) / 2);
       }},
      {"zeroed header",
       [](const std::string& p) {
         fillProfile(p, 50);
         std::string bytes = readFile(p);
         // The SQLite file header is exactly the first 100 bytes; everything behind it is left as
         // it was.
         std::fill(bytes.begin(), bytes.begin() + 100, '\0');
         writeFile(p, bytes);
       }},
      {"pages overwritten in the middle",
       [](const std::string& p) {
         fillProfile(p, 400);
         std::string bytes = readFile(p);
         std::string noise = randomBytes(bytes.size() / 3, 3);
         // The noise covers the middle third only: in a file of 120,000 bytes, offsets 40,000 to
         // 79,999. The header and the tail remain valid.
         std::copy(noise.begin(), noise.end(), bytes.begin() + static_cast<long>(bytes.size() / 3));
         writeFile(p, bytes);
       }},
      {"a settings table of another layout",
       [](const std::string& p) { runSql(p, "CREATE TABLE settings(name TEXT, data BLOB)"); }},
  };
  int n = 0;
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    // With the clock standing still, cases sharing a folder would compete for one dated name, and
    // the later ones would get a numbered suffix instead of the name expected below.
    const std::string folder = "case" + std::to_string(n++);
    const std::string path = profile(folder);
    d.apply(path);
    // Both snapshots have to be taken before open, which moves the files away and puts new ones
    // under the same names.
    const std::string original = readFile(path);
    const bool hadLog = fs::exists(path + "-wal");
    const std::string originalLog = hadLog ? readFile(path + "-wal") : "";

    std::string report;
    auto s = SqliteSettingsStore::open(path, &report);
    ASSERT_TRUE(s);
    EXPECT_NE(report.find("profile.sqlite3.broken-20261223-013012"), std::string::npos) << report;
    EXPECT_EQ(s->openProblem(), report);

    const std::string kept = path + ".broken-20261223-013012";
    ASSERT_TRUE(fs::exists(kept));
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole binary content of both
    // files.
    EXPECT_TRUE(readFile(kept) == original) << "the kept file is the damaged one, unchanged";
    if (hadLog) {
      EXPECT_TRUE(readFile(kept + "-wal") == originalLog) << "its log travels with it";
      // The fresh store is still open and may have a log of its own under this name, so the check
      // is on the content and not on the absence of the file.
      EXPECT_FALSE(fs::exists(path + "-wal") && readFile(path + "-wal") == originalLog);
    }

    s->setInt("PlayerGold", 5);
    // The assignment below would call open before it let go of the old store, and a profile still
    // held by a store is refused as in use. The explicit reset closes it first.
    s.reset();
    std::string again = "unset";
    s = SqliteSettingsStore::open(path, &again);
    ASSERT_TRUE(s);
    EXPECT_EQ(again, "") << "the fresh profile is healthy";
    EXPECT_EQ(s->getInt("PlayerGold"), 5);
    // The cases built with fillProfile did hold this key, so its absence shows that the new
    // profile began empty.
    EXPECT_FALSE(s->hasKey("MusicUnlock_song1"));
  }
}

TEST_F(SqliteStoreTest, SecondDamageInTheSameSecondGetsItsOwnName) {
  const std::string path = profile();
  writeFile(path, "first garbage that is not a database at all");
  // The returned store is a temporary that is gone once the check is done, so the file is closed
  // again before the next line overwrites it.
  ASSERT_TRUE(SqliteSettingsStore::open(path, nullptr));
  writeFile(path, "second garbage that is not a database either");
  std::string report;
  ASSERT_TRUE(SqliteSettingsStore::open(path, &report));
  // The first kept file already has the plain dated name. The second gets "-2" added, and both
  // contents must survive, so neither rename may replace the other.
  EXPECT_NE(report.find("broken-20261223-013012-2"), std::string::npos) << report;
  EXPECT_EQ(readFile(path + ".broken-20261223-013012"), "first garbage that is not a database at all");
  EXPECT_EQ(readFile(path + ".broken-20261223-013012-2"), "second garbage that is not a database either");
}

TEST_F(SqliteStoreTest, NoFileCanBeCreatedSoTheGameRunsOnMemory) {
  // A plain file where the parent folder should be makes the path impossible for every user, root
  // included, so this case needs no change of permissions.
  writeFile(dir_.path() / "plain-file", "x");
  const std::string path = (dir_.path() / "plain-file" / "profile.sqlite3").string();

  std::string report;
  // open gives back nothing and a reason, while openOrMemory below turns the same failure into a
  // working store that keeps the reason in openProblem.
  EXPECT_FALSE(SqliteSettingsStore::open(path, &report));
  EXPECT_NE(report, "");

  std::string fallbackReport;
  auto s = SqliteSettingsStore::openOrMemory(path, &fallbackReport);
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->isPersistent());
  EXPECT_NE(fallbackReport.find("will not be saved"), std::string::npos) << fallbackReport;
  EXPECT_EQ(s->openProblem(), fallbackReport);
  s->setInt("PlayerGold", 7);
  EXPECT_EQ(s->getInt("PlayerGold"), 7);
  EXPECT_EQ(readFile(dir_.path() / "plain-file"), "x");
}

TEST_F(SqliteStoreTest, ProfileNameTakenByAFolderIsLeftAlone) {
  const std::string path = profile();
  // The subfolder makes the folder non-empty and serves as a marker: had recovery renamed whatever
  // stands at the profile's path, "inside" would no longer be found there.
  fs::create_directories(fs::path(path) / "inside");
  auto s = SqliteSettingsStore::openOrMemory(path, nullptr);
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->isPersistent());
  EXPECT_TRUE(fs::is_directory(fs::path(path) / "inside"));
}

// Permissions do not bind root, so the read-only case runs as an unprivileged user when needed.
int asUnprivileged(const std::function<int()>& body) {
  return runInChild([&] {
    // The group goes first, because a process that has given up root may no longer change its
    // group. The drop cannot be undone, hence the child process. Code 90 lies outside the codes
    // the body returns, so the caller can tell a failed drop from a failed check.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 90;
    return body();
  });
}

TEST_F(SqliteStoreTest, ReadOnlyFolderLeavesEvenADamagedFileUntouched) {
  const fs::path folder = dir_.path() / "locked";
  const std::string damaged = profile("locked");
  writeFile(damaged, "not a database");
  const std::string healthy = (folder / "healthy.sqlite3").string();
  fillProfile(healthy, 3);
  // mkdtemp creates the folder for its owner alone, so another user could not even reach the files
  // inside. This lets others list and enter it, still without write access.
  fs::permissions(dir_.path(), fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
  // Without write permission on the folder no entry can be created, renamed or removed in it,
  // which is what moving a damaged file aside would need. Both files therefore had to be written
  // before this point.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

  const int code = asUnprivileged([&] {
    std::string report;
    // Only the exit code gets back to the parent, so each failed check returns a number of its own
    // instead of using an assertion.
    if (SqliteSettingsStore::open(damaged, &report)) return 1;
    if (report.find("could not be moved aside") == std::string::npos) return 2;
    auto s = SqliteSettingsStore::openOrMemory(healthy, &report);
    if (!s || s->isPersistent() || report.empty()) return 3;
    return 0;
  });
  if (code == 90) GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readFile(damaged), "not a database");
  EXPECT_TRUE(keptAside(folder).empty());
  auto s = SqliteSettingsStore::open(healthy, nullptr);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->getString("MusicUnlock_song2"), std::string(300, 'c'));
}

TEST_F(SqliteStoreTest, SecondCopyOfTheGameGetsMemoryAndTheFileStaysWhole) {
  const std::string path = profile();
  auto first = SqliteSettingsStore::open(path, nullptr);
  ASSERT_TRUE(first);
  first->setInt("PlayerGold", 10);

  // The first store stays open through all of this, so the file is held while the second one asks
  // for it.
  std::string report;
  auto second = SqliteSettingsStore::openOrMemory(path, &report);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->isPersistent());
  EXPECT_NE(report.find("in use"), std::string::npos) << report;
  second->setInt("PlayerGold", 99);
  // A file that is in use must not be taken for a damaged one: moving it aside would pull it from
  // under the first store.
  EXPECT_TRUE(keptAside(dir_.path()).empty());

  // The first store goes on writing after the refused attempt. Reading back 11, and neither 10 nor
  // 99, shows that its later write landed and that the second store's value stayed in memory.
  first->setInt("PlayerGold", 11);
  first.reset();
  auto reopened = SqliteSettingsStore::open(path, nullptr);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->getInt("PlayerGold"), 11);
}

TEST_F(SqliteStoreTest, ProfileOfANewerFormatIsNeitherUsedNorMovedAside) {
  const std::string path = profile();
  fillProfile(path, 2);
  // The content stays valid and only the format number rises, so a refusal can come from nothing
  // but that number.
  runSql(path, "PRAGMA user_version=2");
  const std::string original = readFile(path);
  std::string report;
  EXPECT_FALSE(SqliteSettingsStore::open(path, &report));
  EXPECT_NE(report.find("newer version"), std::string::npos) << report;
  // Not a single byte may change, so that the program which wrote the newer format can still use
  // its profile.
  EXPECT_EQ(readFile(path), original);
  EXPECT_TRUE(keptAside(dir_.path()).empty());
}

// One write of the kill test's stream: distinct keys on even steps, a small set of keys that
// are overwritten (with changing types and lengths) on odd steps.
void applyStep(SettingsStore& s, uint32_t i) {
  // The step number alone decides key, type and value, so the parent can rebuild the child's
  // writes from the numbers it receives.
  const int v = static_cast<int>(i);
  if (i % 2 == 0) {
    s.setInt("u" + std::to_string(i), v);
    return;
  }
  // Only odd steps get here, so a key returns every 122 steps, and as 122 is no multiple of 3 its
  // type changes each time. Key k1 holds the float 1.5 after step 1, the int 123 after step 123,
  // and after step 245 a string of 245 letters followed by "245".
  const std::string key = "k" + std::to_string(i % 61);
  switch (i % 3) {
    case 0: s.setInt(key, v); break;
    case 1: s.setFloat(key, static_cast<float>(v) + 0.5f); break;
    default: s.setString(key, std::string(i % 700, 's') + std::to_string(i)); break;
  }
}

bool sameValue(const MemorySettingsStore::Value& v, const SettingsStore& s, const std::string& key) {
  // The default differs from the expected value on purpose. If the getter falls back to it, for
  // instance with 5 expected and 6 as default, the comparison fails instead of passing by
  // accident.
  if (const int* i = std::get_if<int>(&v)) return s.hasKey(key) && s.getInt(key, *i + 1) == *i;
  if (const float* f = std::get_if<float>(&v)) return s.hasKey(key) && s.getFloat(key, *f + 1) == *f;
  const std::string& str = std::get<std::string>(v);
  return s.hasKey(key) && s.getString(key, str + "!") == str;
}

// Once writes pause, the values reach the database file itself and no longer depend on the
// log: a copy of the file alone holds them, without closing the store.
TEST_F(SqliteStoreTest, AfterAPauseTheValuesAreInTheFileItself) {
  const std::string path = profile("live");
  // An idle time of 20 ms is shorter than the 50 ms sleep in the loop below, so each attempt
  // leaves the store time to fold its log.
  auto s = SqliteSettingsStore::open(path, nullptr, {.checkpointAfterIdle = std::chrono::milliseconds(20)});
  ASSERT_TRUE(s);
  for (int i = 0; i < 300; ++i) s->setString("MusicUnlock_song" + std::to_string(i), std::string(100, 'v'));
  const std::string copy = profile("copy");
  bool found = false;
  // Tries for up to 100 times 50 ms, about five seconds, so a slow machine does not fail the test.
  // A copy taken too early lacks the values and costs one more attempt.
  for (int attempt = 0; attempt < 100 && !found; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // copy_file throws when the target exists. The store on the previous copy was closed at the
    // end of its iteration, so the file is free to be removed.
    fs::remove(copy);
    fs::copy_file(path, copy);
    auto c = SqliteSettingsStore::open(copy, nullptr);
    found = c && c->getString("MusicUnlock_song299") == std::string(100, 'v') &&
            c->getString("MusicUnlock_song0") == std::string(100, 'v');
  }
  EXPECT_TRUE(found) << "the log was never folded into the file while the store stayed open";
  EXPECT_EQ(s->getString("MusicUnlock_song299"), std::string(100, 'v'));
}

// A child writes a stream of values and reports each write once the setter has returned; the
// parent kills it part-way (several times over the same file) and every reported write must be
// found on reopening. The one write in flight at the kill may or may not have landed. Some rounds
// have the log folded into the file after every write, so kills also land inside checkpoints.
TEST_F(SqliteStoreTest, KilledWriterLosesNoAcknowledgedWrite) {
  const std::string path = profile();
  MemorySettingsStore acked;  // the values every acknowledged write left behind
  uint32_t next = 0;
  struct Round {
    uint32_t target;
    std::chrono::milliseconds checkpointAfterIdle;
  };
  const Round rounds[] = {{150, std::chrono::seconds(1)},
                          {400, std::chrono::milliseconds(0)},
                          {3000, std::chrono::seconds(1)},
                          {200, std::chrono::milliseconds(0)},
                          {40, std::chrono::seconds(1)}};
  for (const Round& round : rounds) {
    const uint32_t target = round.target;
    SCOPED_TRACE("kill after " + std::to_string(target) + " acknowledgements");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Fixed before the fork, so both processes agree on the number of the first step.
    const uint32_t first = next;
    // The store that checked the previous round was closed at the end of the loop body, so the
    // child inherits no open SQLite connection and finds the profile free.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      auto s = SqliteSettingsStore::open(path, nullptr, {.checkpointAfterIdle = round.checkpointAfterIdle});
      if (!s) _exit(3);
      // The loop has no normal end. The child leaves by SIGKILL or _exit, so it never runs on into
      // the parent's checks.
      for (uint32_t i = first;; ++i) {
        applyStep(*s, i);
        // Sent only after the setter has returned, which is what makes the write acknowledged.
        // Pipe writes this small are atomic, so the parent never reads half a number.
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
      }
    }
    // While the parent held a write end of its own, read would never report the end of the stream
    // and the loop below would hang after the kill.
    close(fds[1]);
    uint32_t got = 0, last = first, ack = 0;
    bool killed = false;
    // Acks still in the pipe after the kill were sent after their setter returned: they count.
    while (read(fds[0], &ack, sizeof ack) == sizeof ack) {
      EXPECT_EQ(ack, first + got) << "acknowledgements arrive in order";
      last = ack;
      ++got;
      applyStep(acked, ack);
      if (got == target && !killed) {
        kill(pid, SIGKILL);
        killed = true;
      }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Tells the intended kill from a child that left by itself, with code 3 when the store did not
    // open or 4 when the pipe failed.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with status " << status;
    ASSERT_GE(got, target);

    std::string report = "unset";
    auto s = SqliteSettingsStore::open(path, &report);
    ASSERT_TRUE(s);
    EXPECT_EQ(report, "") << "a killed writer must not leave a damaged profile";

    // The write in flight: either its value or the acknowledged one before it.
    MemorySettingsStore withInFlight;
    // This model holds the single key of the unacknowledged step. With 150 as the last
    // acknowledged step, that is step 151: key k29 with the float 151.5.
    applyStep(withInFlight, last + 1);
    withInFlight.forEach([&](const std::string& key, const MemorySettingsStore::Value& v) {
      // If the new value landed, the model adopts it. If not, the model keeps the acknowledged
      // one, for k29 the string from step 29, and the check below demands exactly that.
      if (sameValue(v, *s, key)) {
        acked.put(key, v);
      }
    });

    int missing = 0;
    acked.forEach([&](const std::string& key, const MemorySettingsStore::Value& v) {
      // Prints the first five lost keys at most, while the count goes on for the final check.
      if (!sameValue(v, *s, key) && ++missing <= 5) ADD_FAILURE() << "lost or wrong after the kill: " << key;
    });
    EXPECT_EQ(missing, 0);
    // Step last + 1 may already have been written, so its number is not used again: after 150 the
    // next round starts at 152.
    next = last + 2;
  }
}

// The disk refuses writes part-way through a run (here through a file-size limit, which fails
// writes the way a full disk does). Values stay readable, nothing is lost once the disk takes
// writes again, and closing the store saves what is still waiting.
TEST_F(SqliteStoreTest, RefusedWritesAreKeptAndSavedOnceTheDiskRecovers) {
  const std::string path = profile();
  const int code = runInChild([&] {
    // By default SIGXFSZ ends the process. Once it is ignored, a write beyond the limit fails with
    // an error that SQLite can report. Signal handling and limits belong to the process, so all of
    // this stays in a child.
    signal(SIGXFSZ, SIG_IGN);
    rlimit original{};
    if (getrlimit(RLIMIT_FSIZE, &original) != 0) return 10;
    auto refuse = [&] {
      rlimit tiny = original;
      // Lowers only the soft limit. The hard limit keeps its value, so an unprivileged process can
      // raise the soft one again later.
      tiny.rlim_cur = 1;
      return setrlimit(RLIMIT_FSIZE, &tiny) == 0;
    };
    auto allow = [&] { return setrlimit(RLIMIT_FSIZE, &original) == 0; };

    auto s = SqliteSettingsStore::open(path, nullptr);
    if (!s) return 11;
    s->setInt("before", 1);
    s->setInt("gone", 1);
    s->setString("wiped", "x");
    if (!refuse()) return 12;
    s->setString("big", std::string(5000, 'b'));
    s->setInt("during", 2);
    s->deleteKey("gone");
    // The two values and the deletion are all waiting, so a refused deletion counts like a refused
    // write.
    if (s->unsavedCount() != 3) return 13;
    // Reads must follow the waiting changes and not the file, where "gone" still has its row.
    if (s->getString("big") != std::string(5000, 'b') || s->getInt("during") != 2 || s->hasKey("gone")) return 14;
    if (!allow()) return 15;
    // One accepted write has to take the three waiting changes along with it, or the count would
    // not drop to zero.
    s->setInt("after", 3);
    if (s->unsavedCount() != 0) return 16;

    if (!refuse()) return 17;
    s->deleteKey("wiped");
    s->setFloat("at close", 0.25f);
    if (s->unsavedCount() != 2) return 18;
    if (!allow()) return 19;
    // No setter runs between lifting the limit and this line, so closing is the only chance left
    // for the last two changes to be saved.
    s.reset();  // closing retries what is waiting
    return 0;
  });
  // The code names the step that failed. The checks that follow read the profile from disk in the
  // parent, which never saw the child's values in memory.
  ASSERT_EQ(code, 0);

  std::string report = "unset";
  auto s = SqliteSettingsStore::open(path, &report);
  ASSERT_TRUE(s);
  EXPECT_EQ(report, "");
  EXPECT_EQ(s->getInt("before"), 1);
  EXPECT_EQ(s->getString("big"), std::string(5000, 'b'));
  EXPECT_EQ(s->getInt("during"), 2);
  EXPECT_EQ(s->getInt("after"), 3);
  EXPECT_FALSE(s->hasKey("gone"));
  EXPECT_FALSE(s->hasKey("wiped"));
  EXPECT_EQ(s->getFloat("at close"), 0.25f);
}

TEST_F(SqliteStoreTest, DeleteAllRefusedByTheDiskIsRedoneWithLaterValues) {
  const std::string path = profile();
  const int code = runInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit original{};
    if (getrlimit(RLIMIT_FSIZE, &original) != 0) return 10;
    rlimit tiny = original;
    tiny.rlim_cur = 1;
    auto s = SqliteSettingsStore::open(path, nullptr);
    if (!s) return 11;
    s->setInt("old", 1);
    if (setrlimit(RLIMIT_FSIZE, &tiny) != 0) return 12;
    s->deleteAll();
    s->setInt("new", 2);
    // Asks only that something is waiting, so the test does not settle how a refused deleteAll is
    // counted.
    if (s->unsavedCount() == 0) return 13;
    if (setrlimit(RLIMIT_FSIZE, &original) != 0) return 14;
    // The order matters when the waiting work is redone: clearing has to come before "new" is
    // stored. The other way round would wipe "new", and leaving the clearing out would bring "old"
    // back.
    s->setInt("later", 3);
    // The count is taken while the store is still open, so a zero comes from the write of "later"
    // and not from closing.
    return s->unsavedCount() == 0 ? 0 : 15;
  });
  ASSERT_EQ(code, 0);
  auto s = SqliteSettingsStore::open(path, nullptr);
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->hasKey("old"));
  EXPECT_EQ(s->getInt("new"), 2);
  EXPECT_EQ(s->getInt("later"), 3);
}

// Rows a hand edit or a foreign tool left behind are skipped; the rest of the profile loads.
TEST_F(SqliteStoreTest, RowsOfUnknownTypeAreSkippedNotFatal) {
  const std::string path = profile();
  fillProfile(path, 1);
  // Three rows break a rule each: a type name the store does not know, a number above the 32-bit
  // maximum of 2,147,483,647, and text in a row marked as int. The valid row goes in last, so it
  // also shows that loading continues after the bad ones.
  runSql(path,
         "INSERT INTO settings VALUES('strange', 'blob', x'00ff');"
         "INSERT INTO settings VALUES('huge', 'int', 9000000000);"
         "INSERT INTO settings VALUES('mislabelled', 'int', 'text');"
         "INSERT INTO settings VALUES('ok', 'int', 4);");
  std::string report = "unset";
  auto s = SqliteSettingsStore::open(path, &report);
  ASSERT_TRUE(s);
  // Skipped rows do not count as damage: the report stays empty and the profile remains in use.
  EXPECT_EQ(report, "");
  EXPECT_EQ(s->getInt("ok"), 4);
  EXPECT_EQ(s->getString("MusicUnlock_song0"), std::string(300, 'a'));
  for (const char* k : {"strange", "huge", "mislabelled"}) EXPECT_FALSE(s->hasKey(k)) << k;
}

}  // namespace
}  // namespace rb
