// The whole game on top of an engine: the profile, the services (analytics, attribution, crash
// reporting, notifications, adverts, the content catalogue), the wiring between the modules,
// and the entry scene with its start-up chain. The application makes one after the engine and
// destroys it after the engine's scenes are gone; tests build and tear down whole games with it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rb {

class Engine;
class Scene;
class SettingsStore;
class Launch;
class GameManager;
class GameCacheData;
class AnalyticsEventLog;
namespace library {
class LibraryImporter;
class SongLibrary;
}  // namespace library

// Settings-store key of the optional upload address of the event log (empty: local log only).
inline constexpr const char* kAnalyticsEndpointKey = "Analytics_EndpointUrl";

struct GameRuntimeOptions {
  std::string contentDir;  // the generated content folder (manifest.json)
  std::string stateDir;    // event log, notification schedule
  std::string cacheDir;    // downloaded content
  std::string libraryDir;  // the player's imported songs (library::SongLibrary); empty: none
  std::string version = "0.1.0";
  bool isDebug = false;
  bool isAuto = false;
  bool showFps = false;
  // Desktop notifications through the notification daemon; off in tests.
  bool desktopNotifications = true;
  // Content loads complete on the frame after they were asked for, whatever the wall clock
  // (headless runs, which step frames faster than real time).
  bool deterministicLoads = false;
  // Builds a level scene (the session controller, the track, the HUD) by its scene name.
  std::function<void(Scene&)> buildLevelScene;
};

class GameRuntime {
 public:
  GameRuntime(Engine& engine, SettingsStore& store, GameRuntimeOptions options);
  ~GameRuntime();
  GameRuntime(const GameRuntime&) = delete;
  GameRuntime& operator=(const GameRuntime&) = delete;

  // Registers the entry scene and every level scene of the song table, loads the entry scene
  // (the start-up chain begins at the end of the next frame) and starts following the
  // application's life cycle (AppLifecycle).
  void Start();
  // Focus lost or gained (another window in front and back): a running level pauses. The
  // notification sender follows focus by itself.
  void OnFocusChanged(bool focused);
  // The window out of sight or back: the leave report and the usage period (Launch) and the
  // advert service's foreground notice, which may show the app-open advert.
  void OnBackgroundChanged(bool background);
  void OnQuit();

  GameCacheData& profile();
  AnalyticsEventLog& eventLog();
  // The player's library and its importer (files dropped on the window go there); null without
  // a libraryDir.
  library::SongLibrary* library();
  library::LibraryImporter* importer();
  const GameRuntimeOptions& options() const { return options_; }

  struct Services;

 private:
  void BuildEntryScene(Scene& scene);

  Engine& engine_;
  SettingsStore& store_;
  GameRuntimeOptions options_;
  std::unique_ptr<Services> services_;
  int drainSystem_ = 0;
  int advertSystem_ = 0;
  int focusListener_ = 0;
  int backgroundListener_ = 0;
};

}  // namespace rb
