// The whole game on top of an engine, made in a visible order: the reporting services, the
// content catalogue, the profile, the sounds, the screens' templates, the wiring room (every
// port plugged), then, at Start, the entry scene with its start-up chain. The application makes
// one after the engine and destroys it before the engine; tests build and tear down whole games
// with it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "level/LevelPorts.h"
#include "level/RunRecording.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/Signal.h"

namespace rb {

class AnalyticsEventLog;
class AudioEngine;
class Engine;
class GameCacheData;
class Scene;
class SettingsStore;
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
  // The sound of the levels and the screens (not owned); none: the game makes a silent one.
  AudioEngine* audio = nullptr;
  // Automation of a reported run (--report, --endless): the level writes its report to
  // reportPath when the run ends and starts the run by itself. The first level checks that it
  // plays requestedSong (--song), if any.
  std::string reportPath;
  // A reported run played by hand (--by-hand): it waits for the play control, like a player's.
  bool reportByHand = false;
  // --record, --replay (see LevelRunConfig).
  std::string recordPath;
  std::optional<RunRecording> replay;
  std::string requestedSong;
  bool autoEndless = false;
  // --open: a reward screen opened once the home screen is first up ("login-reward",
  // "lucky-draw", "daily-reward", "push", "rate-us"), for the screens no control of the game opens yet and for scripted
  // runs.
  std::string openScreen;
  // Builds a level scene in place of the real level (a test of the start-up chain alone).
  std::function<void(Scene&, const Json& sceneValues)> buildLevelScene;
};

class GameRuntime {
 public:
  GameRuntime(Engine& engine, SettingsStore& store, GameRuntimeOptions options);
  ~GameRuntime();
  GameRuntime(const GameRuntime&) = delete;
  GameRuntime& operator=(const GameRuntime&) = delete;

  // Registers the entry scene, loads it (the start-up chain begins at the end of the next
  // frame) and starts following the application's life cycle (AppLifecycle).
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
  // What the levels left for the program: the report ended or refused, the requested song
  // not in the table.
  const LevelRunStatus& levelRun() const { return levelRun_; }
  // The player can act: the start-up loading screen is gone, or an advert with its button
  // stands in front of it. Asked once a frame.
  bool interactive();

  struct Services;

 private:
  void BuildEntryScene(Scene& scene);
  void BuildLevelScene(Scene& scene, const Json& sceneValues);
  // Opens options_.openScreen once the home screen is up; answers whether it is done.
  bool OpenRequestedScreen();

  Engine& engine_;
  SettingsStore& store_;
  GameRuntimeOptions options_;
  std::unique_ptr<Services> services_;
  LevelRunStatus levelRun_;
  int drainSystem_ = 0;
  bool startupLoadingSeen_ = false;
  int advertSystem_ = 0;
  int openSystem_ = 0;
  bool screenOpened_ = false;
  ConnectionList lifecycle_;
};

}  // namespace rb
