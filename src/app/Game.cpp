#include "app/Game.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/store/SqliteSettingsStore.h"

namespace rb {
namespace {

volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

}  // namespace

int runGame(const Options& options) {
  if (!Paths::init(options.dataDir)) {
    log::error("cannot prepare the data folders; giving up");
    return 1;
  }
  log::setFile((std::filesystem::path(Paths::stateDir()) / "railbeat.log").string());
  log::info(versionString(), " starting; data in ", Paths::dataDir());

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);

  std::string storeReport;
  auto store = SqliteSettingsStore::open((std::filesystem::path(Paths::dataDir()) / "profile.sqlite3").string(),
                                         &storeReport);
  if (!storeReport.empty()) log::warn(storeReport);

  auto engine = std::make_unique<Engine>();
  engine->scenes().registerScene("Entry", 0, [](Scene& s) { s.createNode("Launch"); });
  engine->scenes().loadEntryScene("Entry");

  const float dt = 1.f / static_cast<float>(options.fps);
  int64_t frames = 0;
  while (!engine->quitRequested() && !g_stop) {
    engine->step(dt);
    ++frames;
    if (options.seconds > 0 && Time::unscaledTime() >= options.seconds) break;
    if (options.seconds <= 0 && options.headless) {
      // A headless run without a time limit idles at its frame rate until interrupted.
      std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(1e6 / options.fps)));
    }
  }
  log::info("stopping after ", frames, " frames (", Time::unscaledTime(), " s)");
  engine.reset();
  log::setFile("");
  return 0;
}

}  // namespace rb
