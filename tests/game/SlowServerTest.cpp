// A content server that holds its answers (silent, or a byte every so often) never keeps the
// real program on its loading screen: start-up goes on with the content on the device, and
// quitting does not wait for the server either.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "GameRun.h"

namespace rb::test {
namespace {

// Answers every request after its headers with nothing (silent), or with a body of which it
// sends one byte a second (trickle), until it is destroyed.
class StallingServer {
 public:
  explicit StallingServer(bool trickle) {
    server_.set_tcp_nodelay(true);
    server_.Get(R"(/(.*))", [this, trickle](const httplib::Request&, httplib::Response& res) {
      ++requests_;
      std::unique_lock lock(mutex_);
      if (!trickle) {
        stop_.wait(lock, [this] { return stopping_; });
        res.status = 503;
        return;
      }
      res.set_content_provider(1 << 20, "application/json", [this](size_t, size_t, httplib::DataSink& sink) {
        std::unique_lock lock(mutex_);
        if (stop_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) return false;
        return sink.write("{", 1);
      });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~StallingServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    stop_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int requests() const { return requests_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
};

using SlowServerTest = GameRunTest;

TEST_F(SlowServerTest, TheHomeScreenComesUpAndTheGameQuitsWhileTheServerStalls) {
  for (const bool trickle : {false, true}) {
    SCOPED_TRACE(trickle ? "trickling server" : "silent server");
    StallingServer server(trickle);
    fs::remove_all(seedDir());
    fs::create_directories(seedDir());
    SeedProfile({{"Catalogue_RemoteUrl", "string", server.base()},
                 {"PlayerPlayMusicID_", "string", "NeonCauseway"},
                 {"ExternalGuide", "int", "1"},
                 {"GuideInternalStart", "int", "1"}});
    // Far below the server's patience, and below the 15 s a read may wait.
    UiDump home = DumpAt(3, {}, {}, /*keepData=*/false, /*wallSeconds=*/12);
    const Widget* song = home.find(kHomeSongName);
    ASSERT_TRUE(song) << "the home screen is up\n" << home.describe();
    EXPECT_EQ(song->text, "Neon Causeway");
    EXPECT_GE(server.requests(), 1) << "the update check asked the server";
  }
}

}  // namespace
}  // namespace rb::test
