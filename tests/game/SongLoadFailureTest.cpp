// A song that cannot be loaded, through the real program: one whose file in a copy of the
// content folder is damaged, one the song table does not offer, and one whose download breaks.
// The loading screen says what failed, offers what can mend it, and never locks the game: the
// next start goes on with the song the way out chose.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "GameRun.h"
#include "platform/core/Sha256.h"

namespace rb::test {
namespace {

constexpr const char* kCard = "LoadingUIPanel/failNode/FailCard";

std::string readAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class SongLoadFailureTest : public GameRunTest {
 protected:
  // A copy of the built content whose `damaged` file (relative to the folder) is cut short;
  // every other file is a link to the original.
  fs::path DamagedContent(const std::string& damaged) {
    const fs::path dir = file("content");
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::recursive_directory_iterator(RB_CONTENT_DIR)) {
      const fs::path to = dir / fs::relative(e.path(), RB_CONTENT_DIR);
      if (e.is_directory())
        fs::create_directories(to);
      else
        fs::create_symlink(e.path(), to);
    }
    const std::string bytes = readAll(fs::path(RB_CONTENT_DIR) / damaged);
    fs::remove(dir / damaged);
    std::ofstream(dir / damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    return dir;
  }
  // A returning player (guide done) whose current song is Neon Causeway; the value an older
  // build left under "Last_Level_RUNTIME" names the same song.
  void SeedNeonCausewayPlayer(std::vector<std::array<std::string, 3>> more = {}) {
    more.push_back({"PlayerPlayMusicID_", "string", "NeonCauseway"});
    more.push_back({"Last_Level_RUNTIME", "string", "NeonCauseway"});
    more.push_back({"ExternalGuide", "int", "1"});
    more.push_back({"GuideInternalStart", "int", "1"});
    SeedProfile(more);
  }
  fs::path Profile() const { return dataDir() / "profile.sqlite3"; }
};

TEST_F(SongLoadFailureTest, ADamagedSongSaysSoOffersTheWayHomeAndTheNextStartIsNotLocked) {
  for (const std::string damaged : {"beats/NeonCauseway.json", "songs/NeonCauseway.ogg"}) {
    SCOPED_TRACE(damaged);
    fs::remove_all(seedDir());
    fs::create_directories(seedDir());
    SeedNeonCausewayPlayer();
    const std::vector<std::string> content{"--content-dir", DamagedContent(damaged).string()};

    std::vector<std::string> script;
    UiDump failed = DumpAt(2.5, script, content);
    const Widget* message = failed.find(std::string(kCard) + "/Message");
    ASSERT_TRUE(message) << failed.describe();
    for (const char* part : {"Neon Causeway", "damaged", "Morning Lanterns"})
      EXPECT_NE(message->text.find(part), std::string::npos) << message->text;
    EXPECT_EQ(message->text.find("connection"), std::string::npos) << message->text;
    EXPECT_FALSE(failed.has(std::string(kCard) + "/RetryButton")) << "a retry of a damaged file cannot succeed";
    const Widget* home = failed.find(std::string(kCard) + "/HomeButton");
    ASSERT_TRUE(home) << failed.describe();

    script.push_back(ClickLine(2.6, *home));
    UiDump after = DumpAt(6, script, content);
    EXPECT_FALSE(after.has(kCard)) << after.describe();
    const Widget* song = after.find(kHomeSongName);
    ASSERT_TRUE(song) << "the home screen is up\n" << after.describe();
    EXPECT_EQ(song->text, "Morning Lanterns");
    EXPECT_EQ(ProfileValue(Profile(), "PlayerPlayMusicID_"), "MorningLanterns");
    // The level never writes the last-song key: what the older build left stays as it was.
    EXPECT_EQ(ProfileValue(Profile(), "Last_Level_RUNTIME"), "NeonCauseway");

    UiDump next = DumpAt(3, {}, content, /*keepData=*/true);
    EXPECT_FALSE(next.has(kCard)) << "the next start is not locked\n" << next.describe();
    const Widget* nextSong = next.find(kHomeSongName);
    ASSERT_TRUE(nextSong) << next.describe();
    EXPECT_EQ(nextSong->text, "Morning Lanterns");
  }
}

TEST_F(SongLoadFailureTest, AReportedRunOfASongThatCannotLoadIsRefusedWithItsReason) {
  struct Case {
    std::string name, song;
    bool damagedContent;
    std::string reason;  // part of it
    int status;          // a song the table lacks is a mistake on the command line
  };
  const std::vector<Case> cases = {
      {"damaged beat track", "NeonCauseway", true, "SHA-256", 1},
      {"not in the song table", "NoSuchSong", false, "no song \"NoSuchSong\"", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path report = file("report.json");
    std::vector<std::string> args{"--headless", "--song", c.song, "--report", report.string()};
    if (c.damagedContent) {
      args.push_back("--content-dir");
      args.push_back(DamagedContent("beats/" + c.song + ".json").string());
    }
    RunResult r = Run(args, {}, /*keepData=*/false, /*wallSeconds=*/60);
    ASSERT_FALSE(r.timedOut) << "the run never ended\n" << r.output;
    EXPECT_EQ(r.status, c.status) << r.output;
    auto parsed = readJsonFile(report.string());
    ASSERT_TRUE(parsed) << r.output;
    EXPECT_EQ(json::getString(*parsed, "outcome"), "refused");
    EXPECT_EQ(json::getString(*parsed, "song"), c.song);
    EXPECT_NE(json::getString(*parsed, "reason").find(c.reason), std::string::npos) << parsed->dump();
  }
}

// Serves the content update that makes Neon Causeway's beat track a download, and fails that
// download a chosen number of times before it serves the file.
class FlakyContentServer {
 public:
  FlakyContentServer() {
    const std::string key = "Assets/_Resources/Level/Music/NeonCauseway.asset";
    beatTrack_ = readAll(fs::path(RB_CONTENT_DIR) / "beats/NeonCauseway.json") + "\n";
    Json manifest = *readJsonFile((fs::path(RB_CONTENT_DIR) / "manifest.json").string());
    manifest["assets"][key]["sha256"] = Sha256::hex(beatTrack_);
    manifest["assets"][key]["size"] = beatTrack_.size();
    manifestText_ = manifest.dump();
    server_.set_tcp_nodelay(true);
    server_.Get(R"(/(test|production)/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string path = req.matches[2];
      if (path == "manifest.json") {
        res.set_content(manifestText_, "application/json");
      } else if (path == "beats/NeonCauseway.json" && failuresLeft_.fetch_sub(1) <= 0) {
        res.set_content(beatTrack_, "application/octet-stream");
      } else {
        res.status = 404;
      }
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FlakyContentServer() {
    server_.stop();
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void FailNext(int times) { failuresLeft_ = times; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string beatTrack_, manifestText_;
  std::atomic<int> failuresLeft_{0};
};

std::optional<Json> resourceUpdate(const fs::path& data, int state) {
  for (const Json& rec : AnalyticsRecords(data)) {
    if (json::getString(rec, "event") != "Resource_Update") continue;
    const Json* p = json::member(rec, "properties");
    if (p && json::getInt(*p, "State") == state && json::getInt(*p, "Type") == 4) return *p;
  }
  return std::nullopt;
}

TEST_F(SongLoadFailureTest, ABrokenDownloadOffersRetryReportsTheErrorAndRetryLoadsTheSameSong) {
  FlakyContentServer server;
  SeedNeonCausewayPlayer({{"Catalogue_RemoteUrl", "string", server.base()}});

  server.FailNext(1000);
  // An update found at one start takes effect at the next: a first run fetches it, and every
  // later run starts from the cache it left.
  const fs::path kept = dataDir() / "cache" / "catalogue" / "manifest.json";
  for (int run = 0; run < 5 && !fs::exists(kept); ++run) {
    RunResult first = Run({"--headless", "--seconds", "2"}, {}, /*keepData=*/run > 0);
    ASSERT_EQ(first.status, 0) << first.output;
  }
  ASSERT_TRUE(fs::exists(kept)) << LogText();
  fs::copy(dataDir() / "cache", seedDir() / "cache", fs::copy_options::recursive);
  server.FailNext(1000);
  std::vector<std::string> script;
  UiDump failed = DumpAt(2.5, script);
  const Widget* message = failed.find(std::string(kCard) + "/Message");
  ASSERT_TRUE(message) << failed.describe();
  for (const char* part : {"Neon Causeway", "could not be downloaded", "connection"})
    EXPECT_NE(message->text.find(part), std::string::npos) << message->text;
  EXPECT_TRUE(failed.has(std::string(kCard) + "/HomeButton")) << failed.describe();
  const Widget* retry = failed.find(std::string(kCard) + "/RetryButton");
  ASSERT_TRUE(retry) << failed.describe();
  // The failed download is reported with the server's answer.
  auto report = resourceUpdate(dataDir(), 3);
  ASSERT_TRUE(report) << "no Resource_Update of the failed beat track";
  EXPECT_EQ(json::getInt(*report, "ErrorCode"), 404) << report->dump();
  EXPECT_NE(json::getString(*report, "ErrorUrl").find("/beats/NeonCauseway.json"), std::string::npos) << report->dump();

  // The connection comes back after the first attempt: Retry loads the song that failed.
  server.FailNext(1);
  script.push_back(ClickLine(2.6, *retry));
  UiDump after = DumpAt(6, script);
  EXPECT_FALSE(after.has(kCard)) << after.describe();
  const Widget* song = after.find(kHomeSongName);
  ASSERT_TRUE(song) << after.describe();
  EXPECT_EQ(song->text, "Neon Causeway");
  EXPECT_TRUE(resourceUpdate(dataDir(), 2)) << "the download after the retry is reported";
}

}  // namespace
}  // namespace rb::test
