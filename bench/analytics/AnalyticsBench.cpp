// Cost of reporting: building an event's properties, merging the common properties and
// appending the JSON line to the day's file (one write(2) per event), with and without the
// upload outbox, and the cost of a flush (fdatasync).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "analytics/AnalyticsPorts.h"
#include "analytics/AnalyticsTestContext.h"
#include "analytics/AnalyticsUtility.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/sdk/AnalyticsEventLog.h"
#include "platform/sdk/AnalyticsLocalSdk.h"
#include "platform/sdk/AnalyticsRecorder.h"
#include "platform/sdk/SdkPorts.h"

namespace fs = std::filesystem;
using namespace rb;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    char tmpl[] = "/tmp/rb_analytics_bench_XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

void victory() {
  AnalyticsUtility::Track_Level_Victory("song_a", 3, 1500, 0, {}, 1, true, "next", 2, true, 88, 0, 0, true);
}

// Only the front: properties built and handed to an SDK that keeps them.
void BM_TrackVictoryRecording(benchmark::State& state) {
  test::FixedAnalyticsContext ctx;
  RecordingAnalyticsSdk sdk;
  PortPlug sdkPlug = SdkPorts::analytics.plug(sdk);
  PortPlug contextPlug = AnalyticsPorts::context.plug(ctx);
  AnalyticsUtility::RegisterDynamicProps();
  for (auto _ : state) {
    victory();
    if (sdk.records.size() > 1024) sdk.records.clear();
  }
}
BENCHMARK(BM_TrackVictoryRecording);

// The whole path into the durable log.
void BM_TrackVictoryToLog(benchmark::State& state) {
  TempDir dir;
  test::FixedAnalyticsContext ctx;
  AnalyticsEventLog log({.folder = dir.path.string()});
  LocalAnalyticsSdk sdk(log);
  PortPlug sdkPlug = SdkPorts::analytics.plug(sdk);
  PortPlug contextPlug = AnalyticsPorts::context.plug(ctx);
  AnalyticsUtility::RegisterDynamicProps();
  for (auto _ : state) victory();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrackVictoryToLog);

// A small event straight into the log (serialising and the write).
void BM_LogAppendSmall(benchmark::State& state) {
  TempDir dir;
  AnalyticsEventLog log({.folder = dir.path.string()});
  nlohmann::ordered_json props;
  props["Button"] = "Song";
  props["Levelid"] = 5;
  for (auto _ : state) log.append("analytics", "track", "Home_Click", props);
}
BENCHMARK(BM_LogAppendSmall);

// With an upload endpoint each record is also appended to the outbox; a loopback collector
// acknowledges the batches in the background.
void BM_TrackVictoryWithUpload(benchmark::State& state) {
  TempDir dir;
  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.Post("/c", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread t([&] { server.listen_after_bind(); });
  {
    test::FixedAnalyticsContext ctx;
    AnalyticsEventLog log(
        {.folder = dir.path.string(), .endpointUrl = "http://127.0.0.1:" + std::to_string(port) + "/c"});
    LocalAnalyticsSdk sdk(log);
    PortPlug sdkPlug = SdkPorts::analytics.plug(sdk);
    PortPlug contextPlug = AnalyticsPorts::context.plug(ctx);
    AnalyticsUtility::RegisterDynamicProps();
    for (auto _ : state) victory();
  }
  server.stop();
  t.join();
}
BENCHMARK(BM_TrackVictoryWithUpload);

// What "Ads_Suc" costs on top: the flush syncs the day file to the device.
void BM_Flush(benchmark::State& state) {
  TempDir dir;
  AnalyticsEventLog log({.folder = dir.path.string()});
  nlohmann::ordered_json props = nlohmann::ordered_json::object();
  for (auto _ : state) {
    log.append("analytics", "track", "Ads_Suc", props);
    log.flush();
  }
}
BENCHMARK(BM_Flush);

}  // namespace

int main(int argc, char** argv) {
  log::setQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
