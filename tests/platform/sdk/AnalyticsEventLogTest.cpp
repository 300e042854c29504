/*
 * Drives a local analytics log in a fresh temporary folder, under a clock the test sets by hand,
 * and checks what reaches the disk and the network. Records go in through the analytics,
 * attribution and crash wrappers or straight through append, and come out as JSON lines in a file
 * named after the day. With a usable endpoint they also wait in an outbox until an HTTP server
 * answers with success, for which a loopback collector stands in. The wrappers are built on a log,
 * so the tests declare the log first and let it go last. Full disks, killed processes and restarts
 * are produced for real, with fork, resource limits and reopened folders.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/sdk/AnalyticsEventLog.h"
#include "platform/sdk/AnalyticsLocalSdk.h"
#include "platform/sdk/AnalyticsRecorder.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/CrashReportingSdk.h"

namespace fs = std::filesystem;
using namespace rb;
using ojson = nlohmann::ordered_json;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp overwrites the trailing X characters with the name it picked, so the template has to
    // be a writable array and not a pointer to a literal.
    char tmpl[] = "/tmp/rb_analytics_XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() {
    // The error_code overload reports trouble through ec instead of throwing; an exception leaving
    // a destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Parses strictly: a line that is not complete JSON throws and fails the calling test. A file that
// cannot be opened gives an empty vector, which the size assertions in the callers catch.
std::vector<ojson> readLines(const std::string& file) {
  std::vector<ojson> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(ojson::parse(line));
  return out;
}

// Returns whatever props holds at the moment of the call, so a test changes the common properties
// by assigning the field.
class FixedCommon final : public AnalyticsCommonProperties {
 public:
  AnalyticsProperties props;
  AnalyticsProperties dynamicProperties() const override { return props; }
};

class EventLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    // The clock has to be in place before a log is opened, because record times and day file names
    // come from it. It is a fixture member, so the installed pointer stays valid until TearDown
    // takes it out again.
    Clock::install(&clock);
  }
  void TearDown() override { Clock::install(nullptr); }
  ManualClock clock{{2026, 3, 14, 9, 30, 5, 250}};
  TempDir dir;
};

}  // namespace

TEST(AnalyticsProperties, KeepsOrderReplacesInPlaceAndEventWinsOnMerge) {
  AnalyticsProperties p;
  p.set("b", 1);
  // A const char* converts to bool by a built-in conversion, which C++ prefers to the user-defined
  // one to std::string, so without care in set this value would become true.
  p.set("a", "text");  // a literal stays text, not bool
  p.set("b", 2);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].first, "b");
  EXPECT_EQ(std::get<int>(p[0].second), 2);
  EXPECT_EQ(valueKind(p[1].second), "string");

  AnalyticsProperties common{{"Name", std::string("common")}, {"IsNew", true}, {"Mode", std::string("")}};
  AnalyticsProperties own{{"Mode", std::string("Endless")}, {"Rate", 12.5f}};
  // The event's own entries come first in their own order, then the common ones whose names are
  // not taken: Mode, Rate, Name, IsNew. That is 2 + 3 entries less the shared Mode, so 4.
  auto m = AnalyticsProperties::merged(own, common);
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].first, "Mode");
  EXPECT_EQ(std::get<std::string>(m[0].second), "Endless");
  EXPECT_EQ(m[2].first, "Name");
  EXPECT_EQ(m[3].first, "IsNew");

  // The three values are easy to spoil on the way to JSON: 0.1f widened to double would print a
  // tail of extra digits, 1 << 40 does not fit in 32 bits, and the 6 milliseconds need padding to
  // 006.
  ojson j =
      toJson(AnalyticsProperties{{"f", 0.1f}, {"l", int64_t{1} << 40}, {"t", LocalDateTime{2026, 1, 2, 3, 4, 5, 6}}});
  EXPECT_EQ(j.dump(), R"({"f":0.1,"l":1099511627776,"t":"2026-01-02 03:04:05.006"})");
}

TEST_F(EventLogTest, WritesOneLinePerRecordIntoTheDayFileWithCommonPropertiesMerged) {
  {
    // The inner block destroys the wrappers and then the log before the files are read back.
    AnalyticsEventLog log({.folder = dir.path.string()});
    LocalAnalyticsSdk sdk(log);
    FixedCommon common;
    common.props = {{"Name", std::string("song")}, {"Levelid", 0}, {"IsNew", true}};
    sdk.setDynamicSuperProperties(&common);
    sdk.track("Login", {{"IsNew", false}, {"LogType", std::string("App")}});
    sdk.userAdd({{"OpenNum", 1}});
    LocalAttributionSdk attribution(log);
    attribution.initSDK("secret-dev-key", "app.id", nullptr);
    attribution.sendEvent("af_Level");
    LocalCrashReportingSdk crash(log);
    crash.logEvent("ad_impression", {{"value", 0.25}, {"currency", std::string("USD")}});
    // One day is 86400 seconds, so the clock moves from 09:30:05 on the 14th to the same time on
    // the 15th while the log stays open.
    clock.advanceSeconds(86400);  // the next record goes to the next day's file
    sdk.track("Late", {});
  }
  auto lines = readLines((dir.path / "events-2026-03-14.jsonl").string());
  // Login, the user_add, the attribution start, af_Level and ad_impression make five; Late belongs
  // to the next file.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["time"], "2026-03-14 09:30:05.250");
  EXPECT_EQ(lines[0]["channel"], "analytics");
  EXPECT_EQ(lines[0]["event"], "Login");
  // The event's IsNew=false beats the common true, and its own two properties stand ahead of the
  // common Name and Levelid.
  EXPECT_EQ(lines[0]["properties"].dump(), R"({"IsNew":false,"LogType":"App","Name":"song","Levelid":0})");
  EXPECT_EQ(lines[0]["distinct_id"].get<std::string>().size(), 32u);
  EXPECT_EQ(lines[1]["type"], "user_add");
  EXPECT_FALSE(lines[1].contains("event"));
  EXPECT_EQ(lines[2]["channel"], "attribution");
  EXPECT_EQ(lines[2]["properties"]["app_id"], "app.id");
  EXPECT_EQ(lines[3]["event"], "af_Level");
  EXPECT_EQ(lines[4]["channel"], "crash");
  // An exact match also shows that the common properties given to the analytics wrapper do not
  // leak into the crash channel.
  EXPECT_EQ(lines[4]["properties"].dump(), R"({"value":0.25,"currency":"USD"})");
  auto next = readLines((dir.path / "events-2026-03-15.jsonl").string());
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0]["event"], "Late");

  // The developer key is a secret: it is in no file of the state folder.
  for (const auto& f : fs::directory_iterator(dir.path)) {
    std::ifstream in(f.path());
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all.find("secret-dev-key"), std::string::npos) << f.path();
  }
}

TEST_F(EventLogTest, DistinctIdAndAutomaticEventsAcrossRuns) {
  std::string firstId;
  {
    AnalyticsEventLog log({.folder = dir.path.string()});
    EXPECT_TRUE(log.createdDistinctId());
    firstId = log.distinctId();
    LocalAnalyticsSdk sdk(log);
    sdk.enableAutoTrack(AnalyticsAutoTrack::All);
    // The run "crashes": the SDK is never destroyed, so its marker stays.
  }
  {
    AnalyticsEventLog log({.folder = dir.path.string()});
    EXPECT_FALSE(log.createdDistinctId());
    EXPECT_EQ(log.distinctId(), firstId);
    LocalAnalyticsSdk sdk(log);
    sdk.enableAutoTrack(AnalyticsAutoTrack::All);
  }
  std::vector<std::string> events;
  // The clock stands still, so both runs append to the same day file and the list is the two runs
  // joined. The install event appears just in the run that created the distinct id.
  for (auto& l : readLines((dir.path / "events-2026-03-14.jsonl").string())) events.push_back(l["event"]);
  // First run: install + start, but destroying the first LocalAnalyticsSdk ends it cleanly.
  EXPECT_EQ(events, (std::vector<std::string>{"app_install", "app_start", "app_end", "app_start", "app_end"}));
}

TEST_F(EventLogTest, PreviousRunWithoutEndIsReportedAsCrash) {
  { std::ofstream(dir.path / "analytics_running") << "x\n"; }
  AnalyticsEventLog log({.folder = dir.path.string()});
  {
    LocalAnalyticsSdk sdk(log);
    // The hand-written analytics_running file plays the part of a run that did not end. Turning
    // tracking on finds it and logs app_crash ahead of this run's app_start; app_end was not asked
    // for, so two lines are expected.
    sdk.enableAutoTrack(AnalyticsAutoTrack::AppCrash | AnalyticsAutoTrack::AppStart);
  }
  auto lines = readLines((dir.path / "events-2026-03-14.jsonl").string());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "app_crash");
  EXPECT_EQ(lines[1]["event"], "app_start");
  EXPECT_FALSE(fs::exists(dir.path / "analytics_running"));
}

// A killed program loses nothing it accepted: the child logs events frame after frame, tells
// the parent how many it has logged, and is killed with SIGKILL while still logging.
TEST_F(EventLogTest, SigkillLosesNoAcceptedEvent) {
  int pipeFd[2];
  ASSERT_EQ(::pipe(pipeFd), 0);
  // The child inherits the fixture with its installed clock and folder path, so it writes to the
  // same day file the parent reads later.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(pipeFd[0]);
    AnalyticsEventLog log({.folder = dir.path.string()});
    LocalAnalyticsSdk sdk(log);
    // The loop has no normal end: the child leaves by SIGKILL or by _exit(3), and so never returns
    // into the test framework to run the remaining tests a second time.
    for (int frame = 0;; ++frame) {
      sdk.track("Frame", {{"n", frame}, {"pad", std::string(200, 'x')}});
      // The count goes out after track has returned, so a number the parent reads stands for
      // records already accepted. Four bytes are far below PIPE_BUF, which makes each pipe write
      // atomic and keeps the parent's reads whole.
      int32_t done = frame + 1;
      if (::write(pipeFd[1], &done, sizeof done) != sizeof done) ::_exit(3);
    }
  }
  ::close(pipeFd[1]);
  int32_t acknowledged = 0;
  while (acknowledged < 500) ASSERT_EQ(::read(pipeFd[0], &acknowledged, sizeof acknowledged), 4);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Ending by a signal shows that the child was still logging when it was killed and had not left
  // through _exit(3).
  ASSERT_TRUE(WIFSIGNALED(status));
  // Drain what the child reported after our last read: those are acknowledged too.
  for (int32_t more; ::read(pipeFd[0], &more, sizeof more) == 4;) acknowledged = more;
  ::close(pipeFd[0]);

  std::ifstream in(dir.path / "events-2026-03-14.jsonl");
  int n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    // With exceptions turned off, parse returns a discarded value for a torn line, so the
    // assertion can name the line.
    auto j = ojson::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "torn line " << n;
    // The line number doubles as the expected frame number, so a lost, repeated or reordered
    // record fails as well as a torn one.
    ASSERT_EQ(j["properties"]["n"], n);
  }
  // The file may hold more than was acknowledged, since the kill can fall between writing a record
  // and reporting it.
  EXPECT_GE(n, acknowledged);
}

// A record cut short (the disk filled) never glues itself to the next one: the cut record's line
// is ended when the write fails, and a day file left ending inside a record (by an older build,
// say) is ended when it is opened. The outbox drops the cut record instead: it keeps whole lines.
TEST_F(EventLogTest, ARecordCutShortByAFullDiskLeavesTheNextRecordWhole) {
  const fs::path day = dir.path / "events-2026-03-14.jsonl";
  const fs::path outbox = dir.path / "events-outbox.jsonl";
  struct Case {
    const char* what;
    bool fullDisk;  // else the file is left torn before the log opens it
  };
  for (const Case& k : {Case{"disk full", true}, Case{"torn file from an earlier run", false}}) {
    SCOPED_TRACE(k.what);
    // Both cases share one folder, so the files of the case before have to go first.
    fs::remove(day);
    fs::remove(outbox);
    int accepted = 0;
    if (k.fullDisk) {
      // After its first record the child may grow no file past two and a half records: the
      // third is cut in the middle.
      pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // An endpoint is configured so that records go to the outbox as well as the day file;
        // nobody needs to answer at it.
        AnalyticsEventLog log(
            {.folder = dir.path.string(), .endpointUrl = "http://127.0.0.1:1/collect", .uploadIntervalSeconds = 3600});
        auto record = [&log](int i) {
          return log.append("analytics", "track", "Frame", {{"n", i}, {"pad", std::string(100, 'x')}});
        };
        int ok = record(0) ? 1 : 0;
        const auto size = static_cast<rlim_t>(fs::file_size(day));
        // The records have equal length, as the clock is fixed and i has one digit. If one takes
        // 200 bytes the limit is 500: records 0 and 1 reach 400 and record 2 is cut at 500. With
        // SIGXFSZ ignored, a write beyond the limit fails with an error instead of killing the
        // child.
        const rlimit limit{size * 5 / 2, size * 5 / 2};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
        // The number of accepted records travels back as the exit status, with 100 kept for a
        // failed setrlimit. _exit skips destructors, so the child does not delete the folder the
        // parent still needs.
        for (int i = 1; i < 6; ++i) ok += record(i) ? 1 : 0;
        ::_exit(ok);
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      accepted = WEXITSTATUS(status);
      ASSERT_EQ(accepted, 2);
      std::ifstream in(outbox);
      int whole = 0;
      for (std::string line; std::getline(in, line); ++whole)
        EXPECT_FALSE(ojson::parse(line, nullptr, false).is_discarded());
      EXPECT_EQ(whole, 2) << "the outbox holds the accepted records, whole";
    } else {
      // One whole line and then a fragment with no newline, ending in the character 3, as if a run
      // had stopped in the middle of a write.
      std::ofstream(day, std::ios::binary) << R"({"event":"Whole"})"
                                           << "\n"
                                           << R"({"time":"2026-03-14 09:3)";
      accepted = 1;
    }
    {
      std::ifstream in(day, std::ios::binary);
      std::string all((std::istreambuf_iterator<char>(in)), {});
      ASSERT_FALSE(all.empty());
      // After the full disk the failing log has already ended the line itself. The hand-made file
      // still ends in 3, because no log has opened it yet.
      EXPECT_EQ(all.back(), k.fullDisk ? '\n' : '3') << "the cut record's line is ended at once";
    }
    {
      AnalyticsEventLog log({.folder = dir.path.string()});
      ASSERT_TRUE(log.append("analytics", "track", "After", ojson::object()));
    }
    std::ifstream in(day);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The two extra lines are the cut record and After: four lines in the first case, three in the
    // second.
    ASSERT_EQ(lines.size(), static_cast<size_t>(accepted) + 2) << "one line for each record, the cut one too";
    for (size_t i = 0; i < lines.size(); ++i) {
      const auto j = ojson::parse(lines[i], nullptr, false);
      // The cut record is the last but one, index 2 of 4 or 1 of 3, and must be the one line that
      // does not parse.
      EXPECT_EQ(j.is_discarded(), i == lines.size() - 2) << lines[i];
    }
    EXPECT_EQ(ojson::parse(lines.back())["event"], "After");
  }
}

namespace {
// A loopback collector that refuses the first `failures` posts.
struct Collector {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  // Guards batches, which the server's threads fill while the test thread counts.
  std::mutex mu;
  std::vector<std::string> batches;
  std::atomic<int> failures{0};
  std::atomic<int> posts{0};

  Collector() {
    server.set_tcp_nodelay(true);
    server.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
      ++posts;
      if (failures > 0) {
        --failures;
        // A refused batch counts as a post but is not stored, so batches holds just what was
        // acknowledged with 200.
        res.status = 503;
        return;
      }
      std::lock_guard lk(mu);
      batches.push_back(req.body);
      res.status = 200;
    });
    // Binding happens before the thread starts, so the port is known when the constructor returns
    // and can go straight into an endpoint URL.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  ~Collector() {
    // stop makes listen_after_bind return, without which join would wait forever; destroying a
    // thread that was not joined would end the program.
    server.stop();
    thread.join();
  }
  int receivedLines() {
    std::lock_guard lk(mu);
    int n = 0;
    // Records are newline-terminated, so counting newlines counts records whatever the batch sizes
    // were.
    for (auto& b : batches) n += static_cast<int>(std::count(b.begin(), b.end(), '\n'));
    return n;
  }
};

// Polls every 5 ms on the steady clock, since the installed clock does not move by itself. The
// condition is tried once more after the deadline, so a result that arrives during the last sleep
// still counts.
template <typename F>
bool waitFor(F&& cond, double seconds = 10) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  while (std::chrono::steady_clock::now() < until) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return cond();
}
}  // namespace

TEST_F(EventLogTest, UploadKeepsBatchesUntilAcknowledgedAndBacksOff) {
  Collector collector;
  collector.failures = 2;
  AnalyticsEventLogConfig cfg{.folder = dir.path.string(),
                              .endpointUrl = "http://127.0.0.1:" + std::to_string(collector.port) + "/collect",
                              .batchSize = 4,
                              .uploadIntervalSeconds = 30,
                              .initialBackoffSeconds = 0.05,
                              .maxBackoffSeconds = 0.2};
  {
    AnalyticsEventLog log(cfg);
    ASSERT_TRUE(log.uploading());
    LocalAnalyticsSdk sdk(log);
    for (int i = 0; i < 10; ++i) sdk.track("E", {{"i", i}});
    // Asks for the upload now; waitFor gives up after 10 seconds, well short of the 30 second
    // interval.
    sdk.flush();
    ASSERT_TRUE(waitFor([&] { return log.pendingUploads() == 0; }));
    EXPECT_EQ(collector.receivedLines(), 10);
    EXPECT_EQ(collector.posts.load(), 2 + 3);  // two refused, then batches of 4, 4, 2
    EXPECT_EQ(log.acknowledgedBatches(), 3);
  }
  // Order is kept across batches, and the emptied outbox starts afresh.
  std::vector<int> seen;
  // The log has been destroyed and nothing else posts, so the batches are read without taking the
  // lock.
  for (auto& b : collector.batches) {
    std::istringstream in(b);
    for (std::string line; std::getline(in, line);) seen.push_back(ojson::parse(line)["properties"]["i"]);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(fs::file_size(dir.path / "events-outbox.jsonl"), 0u);
}

TEST_F(EventLogTest, UnacknowledgedRecordsWaitInTheOutboxForTheNextRun) {
  // The first run's collector refuses every batch.
  auto refusing = std::make_unique<Collector>();
  refusing->failures = 1000000;
  AnalyticsEventLogConfig cfg{.folder = dir.path.string(),
                              .endpointUrl = "http://127.0.0.1:" + std::to_string(refusing->port) + "/collect",
                              .batchSize = 100,
                              .uploadIntervalSeconds = 30,
                              .initialBackoffSeconds = 0.05,
                              .maxBackoffSeconds = 0.05};
  {
    AnalyticsEventLog log(cfg);
    LocalAnalyticsSdk sdk(log);
    for (int i = 0; i < 3; ++i) sdk.track("E", {{"i", i}});
    sdk.flush();
    // Leaves time for several attempts at a 0.05 second backoff. As all are refused, the three
    // records must still be pending.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(log.pendingUploads(), 3);
  }
  EXPECT_GT(refusing->posts.load(), 0);
  refusing.reset();
  Collector collector;
  cfg.endpointUrl = "http://127.0.0.1:" + std::to_string(collector.port) + "/collect";
  AnalyticsEventLog log(cfg);
  // Nothing has been tracked in this run yet, so the three can only come from the outbox file.
  EXPECT_EQ(log.pendingUploads(), 3);
  log.flush();
  ASSERT_TRUE(waitFor([&] { return log.pendingUploads() == 0; }));
  EXPECT_EQ(collector.receivedLines(), 3);
}

TEST_F(EventLogTest, QuittingDoesNotWaitForASilentServer) {
  httplib::Server silent;
  silent.Post("/collect", [](const httplib::Request&, httplib::Response& res) {
    // The handler sleeps twice as long as the one second allowed below, so a log that waited for
    // the answer on its way out would fail the test.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    res.status = 200;
  });
  int port = silent.bind_to_any_port("127.0.0.1");
  std::thread t([&] { silent.listen_after_bind(); });
  auto started = std::chrono::steady_clock::now();
  {
    AnalyticsEventLog log(
        {.folder = dir.path.string(), .endpointUrl = "http://127.0.0.1:" + std::to_string(port) + "/collect"});
    log.append("analytics", "track", "E", ojson::object());
    log.flush();
    // Gives the upload time to reach the server, so that the log is destroyed with a request under
    // way.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Measured before the server is stopped, because stopping may itself wait for the sleeping
  // handler.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
  silent.stop();
  t.join();
}

TEST_F(EventLogTest, BadEndpointLeavesLocalLoggingOn) {
  AnalyticsEventLog log({.folder = dir.path.string(), .endpointUrl = "ftp://example/x"});
  EXPECT_FALSE(log.uploading());
  EXPECT_TRUE(log.append("analytics", "track", "E", ojson::object()));
  EXPECT_EQ(readLines((dir.path / "events-2026-03-14.jsonl").string()).size(), 1u);
}

// A record kept on the device (the desktop review card's) is in the day file and never in the
// outbox, whatever the endpoint; the others around it still go.
TEST_F(EventLogTest, ARecordKeptOnTheDeviceNeverReachesTheOutbox) {
  Collector collector;
  collector.failures = 1000000;
  AnalyticsEventLog log({.folder = dir.path.string(),
                         .endpointUrl = "http://127.0.0.1:" + std::to_string(collector.port) + "/collect",
                         .uploadIntervalSeconds = 3600});
  log.append("review", "review", "Review", {{"stars", 5}, {"text", "kept here"}}, /*upload=*/false);
  log.append("analytics", "track", "E", ojson::object());
  // The collector refuses whatever it is sent, so the second record stays pending and the count of
  // 1 cannot be blurred by a finished upload.
  EXPECT_EQ(log.pendingUploads(), 1);
  auto lines = readLines((dir.path / "events-2026-03-14.jsonl").string());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["properties"]["text"], "kept here");
}

TEST(AttributionSdk, CallbackPayloadBecomesAMap) {
  log::setQuiet(true);
  auto m = AttributionSdk::callbackStringToDictionary(R"({"af_status":"Organic","is_first_launch":true,"n":3})");
  // Values that are not strings are kept as their JSON text, so true becomes "true" and 3 becomes
  // "3".
  EXPECT_EQ(m["af_status"], "Organic");
  EXPECT_EQ(m["is_first_launch"], "true");
  EXPECT_EQ(m["n"], "3");
  EXPECT_TRUE(AttributionSdk::callbackStringToDictionary("not json").empty());
  // Valid JSON that is not an object is treated like broken input: an empty map and no exception.
  EXPECT_TRUE(AttributionSdk::callbackStringToDictionary("[1,2]").empty());
}
