#include "app/Game.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "app/DemoScene.h"
#include "app/GameRuntime.h"
#include "level/RunRecording.h"
#include "library/LibraryImporter.h"
#include "library/SongLibrary.h"
#include "platform/assets/LocalAssetCatalogue.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/core/Clock.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/input/AppLifecycle.h"
#include "platform/input/InputScript.h"
#include "platform/input/SdlInput.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Haptics.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/WindowPlace.h"
#include "platform/scene/Engine.h"
#include "platform/sdk/NotificationService.h"
#include "platform/store/DataFolderLock.h"
#include "platform/store/SqliteSettingsStore.h"
#include "profile/GameCacheData.h"
#include "screens/collection/SongWaveGallery.h"
#include "ui/UiDump.h"
#include "ui/UiGallery.h"

namespace rb {
namespace {

// Settings-store key of the window's place (WindowPlace's line of text).
constexpr const char* kWindowPlaceKey = "WindowPlace_";
constexpr float kIdleFramesPerSecond = 20;

volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

using SteadyClock = std::chrono::steady_clock;

// Taken while the program's statics are made, before main.
const SteadyClock::time_point g_programStart = SteadyClock::now();
double ProcessSeconds() { return std::chrono::duration<double>(SteadyClock::now() - g_programStart).count(); }

std::string exeDir() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : p.parent_path().string();
}

// Counts frames over half-second windows for --show-fps.
class FpsCounter {
 public:
  // Returns true when a new figure is ready.
  bool frame(double seconds) {
    elapsed_ += seconds;
    ++frames_;
    if (elapsed_ < 0.5) return false;
    fps_ = frames_ / elapsed_;
    ms_ = elapsed_ * 1000.0 / frames_;
    elapsed_ = 0;
    frames_ = 0;
    return true;
  }
  std::string text() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f fps  %.1f ms", fps_, ms_);
    return buf;
  }

 private:
  double elapsed_ = 0, fps_ = 0, ms_ = 0;
  int frames_ = 0;
};

// Whether the run's report can be written at `path`: not a folder or other special file, and a
// place this program may write. Nothing there is changed (a file made to find out goes again).
Status checkReportPath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (fs::is_directory(st)) return Status::failure(path + " is a folder; give the report's file name");
  const bool existed = fs::exists(st);
  if (existed && !fs::is_regular_file(st)) return Status::failure(path + " is not a plain file");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return Status::failure("cannot write " + path + ": " + std::strerror(errno));
  ::close(fd);
  if (!existed) fs::remove(path, ec);
  return Status::success();
}

}  // namespace

int runGame(const Options& options) {
  // The script is read first: a broken one is a usage mistake and nothing else should start.
  std::optional<InputScript> scriptRead;
  if (!options.script.empty()) {
    auto parsed = InputScript::load(options.script);
    if (!parsed) {
      std::cerr << "railbeat: --script " << parsed.error() << "\n";
      return 2;
    }
    scriptRead = std::move(*parsed);
  }
  // The game plays nothing without its content; an installation without it is told so.
  std::string contentDir = options.contentDir;
  if (!options.uiGallery && !options.demo && contentDir.empty()) {
    contentDir = CatalogueConfig::locateContent(exeDir());
    if (contentDir.empty()) {
      std::cerr << "railbeat: no content folder (a \"content\" folder holding manifest.json) beside " << exeDir()
                << " or above it, nor an installed share/railbeat/content; give one with --content-dir\n";
      return 1;
    }
  }
  // A recording is played by the program that made it: another version may judge otherwise.
  std::optional<RunRecording> replay;
  if (!options.replay.empty()) {
    auto r = RunRecording::Load(options.replay);
    if (!r) {
      std::cerr << "railbeat: --replay " << r.error() << "\n";
      return 2;
    }
    if (r->version != RB_VERSION) {
      std::cerr << "railbeat: --replay " << options.replay << ": recorded by version " << r->version
                << " of the game, this is " << RB_VERSION << "; a replay plays only on the version that made it\n";
      return 2;
    }
    replay = std::move(*r);
  }
  const std::string song = replay ? replay->song : options.song;
  const bool endless = replay ? replay->endless : options.endless;
  // A report that cannot be written would leave whoever waits for it waiting: the run ends
  // before anything starts.
  if (!options.report.empty()) {
    if (Status s = checkReportPath(options.report); !s) {
      std::cerr << "railbeat: --report: " << s.error() << "\n";
      return 1;
    }
  }

  // --now: the game's local clock starts at that moment and runs on from there.
  std::unique_ptr<OffsetClock> startClock;
  if (!options.now.empty()) {
    startClock = std::make_unique<OffsetClock>(*LocalDateTime::parse(options.now));
    rb::Clock::install(startClock.get());
  }
  if (options.openedFromNotification > 0) setOpenedFromNotification(options.openedFromNotification);

  if (!Paths::init(options.dataDir)) {
    log::error("cannot prepare the data folders; giving up");
    return 1;
  }
  // The game proper owns its data folder: a second copy over the same folder leaves before it
  // touches the profile or the log, which the first copy is writing.
  const bool playsGame = !options.uiGallery && !options.demo;
  std::optional<DataFolderLock> folderLock;
  if (playsGame) {
    folderLock.emplace(DataFolderLock::acquire(Paths::dataDir()));
    if (folderLock->outcome() == DataFolderLock::Outcome::HeldElsewhere) {
      std::cerr << "railbeat: already running: another copy of the game is using " << Paths::dataDir()
                << "; close it first\n";
      return 1;
    }
  }
  log::setFile((std::filesystem::path(Paths::stateDir()) / "railbeat.log").string());
  log::info(versionString(), " starting; data in ", Paths::dataDir());
  if (folderLock && !folderLock->held()) log::warn("running without the data folder lock: ", folderLock->error());

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);

  // A profile that cannot be used never stops the game: a damaged one is kept aside and a fresh
  // one started; one that must be left alone (a newer build's, a folder in its place) gives way
  // to a store in memory for this session. The store carries the reason for the player.
  std::unique_ptr<SettingsStore> store;
  if (playsGame) {
    std::string storeReport;
    store = SqliteSettingsStore::openOrMemory((std::filesystem::path(Paths::dataDir()) / "profile.sqlite3").string(),
                                              &storeReport);
    if (!storeReport.empty()) log::warn(storeReport);
  }

  AppLifecycle::reset();
  Haptics::reset();
  Screen::set(options.windowWidth, options.windowHeight);

  // A headless run draws nothing unless a screenshot is wanted; then it draws offscreen
  // (SDL's offscreen driver: EGL and Mesa, no display needed).
  const bool draws = !options.headless || !options.screenshot.empty();
  // A headless run replays alike from its script: chance (the prizes of a draw, say) too.
  if (options.headless) Random::global().seed(0x5eed);
  if (options.headless && draws && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);

  std::unique_ptr<FontLibrary> fonts = std::make_unique<FontLibrary>();
  if (fonts->ok()) fonts->installMeasurer();

  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  // The game's window opens where the player left it, kept with the player's settings; a size
  // or full screen asked for on the command line wins for that run (and is kept from then on).
  const bool remembersPlace = draws && !options.headless && store;
  auto keepPlace = [&] {
    if (remembersPlace && window) store->setString(kWindowPlaceKey, formatWindowPlace(window->place()));
  };
  if (draws) {
    WindowOptions wo;
    wo.width = options.windowWidth;
    wo.height = options.windowHeight;
    wo.fullscreen = options.fullscreen && !options.headless;
    wo.hidden = options.headless;
    if (remembersPlace && !options.windowGiven && !options.fullscreen) {
      const WindowPlaceCheck saved = checkWindowPlace(store->getString(kWindowPlaceKey), Window::displays());
      if (!saved.problem.empty()) log::warn("window: ", saved.problem, "; opening the default centred portrait window");
      wo.place = saved.place;
      wo.placeDisplay = saved.display;
    }
    auto opened = Window::open(wo);
    if (!opened) {
      log::error(opened.error());
      return 1;
    }
    window = std::move(*opened);
    auto gl = std::make_unique<GlRenderer>(*window, fonts.get());
    if (!gl->ok()) {
      log::error("cannot draw: ", gl->error());
      return 1;
    }
    renderer = std::move(gl);
  } else {
    renderer = std::make_unique<NullRenderer>();
  }

  // A headless run takes SDL's events only for a script that presses keys or controller
  // buttons: they go the way a keyboard's or a controller's do.
  std::unique_ptr<SdlInput> input;
  if (!options.headless || (scriptRead && scriptRead->usesControls())) input = std::make_unique<SdlInput>();
  std::unique_ptr<ScriptPlayer> script;
  if (scriptRead)
    script = std::make_unique<ScriptPlayer>(
        std::move(*scriptRead),
        [](const ScriptControl& c, bool down, double at, double now) { SdlInput::push(c, down, at, now); },
        [](const std::string& path) { SdlInput::pushDrop(path); },
        [](const std::string& text) { SdlInput::pushText(text); });

  std::unique_ptr<AudioEngine> audio = options.headless
                                           ? std::make_unique<AudioEngine>()
                                           : std::make_unique<AudioEngine>(std::make_unique<SdlAudioDevice>());

  auto engine = std::make_unique<Engine>();
  // In a window, decorations that only idle move 20 times a second, so a still menu costs a
  // third of the frames a display's rate would; a headless run moves them every frame, as its
  // pictures always showed them.
  if (!options.headless) Time::setIdleRate(kIdleFramesPerSecond);
  ConnectionList lifecycle;
  lifecycle += AppLifecycle::onQuit().add([&engine] { engine->requestQuit(); });
  lifecycle +=
      AppLifecycle::onFocusChanged().add([](bool focused) { log::info(focused ? "focus gained" : "focus lost"); });
  lifecycle += AppLifecycle::onBackgroundChanged().add(
      [](bool background) { log::info(background ? "went to the background" : "back in the foreground"); });
  AudioEngine* audioPtr = audio.get();
  std::unique_ptr<GameRuntime> game;
  struct SongBefore {
    std::string song;
    int externalGuide = 0, guideInternalStart = 0;
  };
  std::optional<SongBefore> songBefore;
  if (options.uiGallery) {
    engine->scenes().registerScene("Entry", 0, [audioPtr](Scene& s) {
      BuildUiGallery(s, [audioPtr](Node& page) { BuildSongWaveGallery(page, audioPtr); });
    });
    engine->scenes().loadEntryScene("Entry");
  } else if (options.demo) {
    engine->scenes().registerScene("Entry", 0, [audioPtr](Scene& s) {
      s.createNode("Launch");
      buildDemoScene(s, audioPtr);
    });
    engine->scenes().loadEntryScene("Entry");
  } else {
    // What an earlier run reported is not this run's outcome (a plain file, checked above).
    if (!options.report.empty()) {
      std::error_code ec;
      std::filesystem::remove(options.report, ec);
    }
    GameRuntimeOptions go;
    go.contentDir = contentDir;
    go.stateDir = Paths::stateDir();
    go.cacheDir = Paths::cacheDir();
    go.libraryDir = library::SongLibrary::rootIn(Paths::dataDir());
    go.version = RB_VERSION;
    go.isDebug = options.debug;
    go.isAuto = options.autoPlay || (!options.report.empty() && !options.byHand && !replay);
    go.reportByHand = options.byHand;
    go.showFps = options.showFps;
    go.desktopNotifications = !options.headless;
    go.deterministicLoads = options.headless;
    go.audio = audioPtr;
    go.reportPath = options.report;
    go.requestedSong = song;
    go.autoEndless = endless;
    go.openScreen = options.open;
    go.recordPath = options.record;
    go.replay = replay;
    game = std::make_unique<GameRuntime>(*engine, *store, go);
    if (!song.empty()) {
      // Automation: straight to that song, the first-run guide counted as done. A song the
      // table does not offer gives the player's own values back at the end.
      songBefore = {game->profile().PlayerPlayMusicID(), game->profile().ExternalGuide(),
                    game->profile().GuideInternalStart()};
      game->profile().SetPlayerPlayMusicID(song);
      if (game->profile().ExternalGuide() == 0) game->profile().SetExternalGuide(1);
      if (game->profile().GuideInternalStart() == 0) game->profile().SetGuideInternalStart(1);
    }
    if (endless) game->profile().GamePattern = 1;
    // F11: full screen on or off, kept at once.
    if (input && window && !options.headless)
      lifecycle += input->onToggleFullscreen.add([&window, &keepPlace] {
        window->setFullscreen(!window->fullscreen());
        keepPlace();
      });
    // Files dropped on the window go to the player's library.
    if (input)
      lifecycle += input->onFileDropped.add([&game](const std::string& path) { game->importer()->import({path}); });
    game->Start();
  }

  // A window that lost its pixels is drawn again even while its picture stands still.
  if (input) lifecycle += input->onWindowExposed.add([&renderer] { renderer->redrawNext(); });
  const bool fixedStep = options.headless;
  // A headless picture is kept only of the last frame, and the renderer keeps nothing from one
  // frame to the next that the picture shows, so such a run draws that one frame when it ends.
  const bool drawsLastFrameOnly = options.headless && draws;
  std::string lastOverlay;
  const double fixedDt = 1.0 / options.fps;
  const double frameCap = window && !window->vsync() ? 1.0 / options.fps : 0.0;
  FpsCounter fps;
  int64_t frames = 0;
  // A window out of sight (minimised or hidden) draws nothing and the loop wakes only a few
  // times a second, for the sound, the timers and the event that brings it back; headless runs
  // step on as ever, so a script's minimise changes nothing of their timing.
  const bool idlesOutOfSight = window && !options.headless;
  constexpr double kOutOfSightWake = 0.1;
  bool outOfSight = false;
  int64_t outOfSightFrames = 0;
  double outOfSightSince = 0;
  // The frames of the last five seconds, each drawn or kept: what a still screen costs once it
  // has settled (the window benchmark and the window tests read it from the closing line).
  constexpr double kRecentSeconds = 5;
  std::deque<std::pair<double, bool>> recent;
  bool interactiveLogged = false;
  auto last = SteadyClock::now();
  while (!engine->quitRequested() && !g_stop) {
    double dt = fixedDt;
    if (!fixedStep) {
      auto now = SteadyClock::now();
      dt = std::chrono::duration<double>(now - last).count();
      last = now;
      if (frames == 0 || dt <= 0) dt = 1.0 / Screen::refreshRate();
    }
    // Events due by the end of this frame fire now (a scripted key through the pump below); a
    // quit ends the run after the frame.
    if (script) script->apply(Time::unscaledTime() + dt);
    if (input) input->pump(Time::unscaledTime() + dt);
    engine->step(static_cast<float>(dt));
    audio->update(dt);
    if (idlesOutOfSight && AppLifecycle::inBackground() != outOfSight) {
      outOfSight = !outOfSight;
      if (outOfSight) {
        outOfSightFrames = 0;
        outOfSightSince = Time::unscaledTime();
        log::info("out of sight: drawing nothing, waking ", 1.0 / kOutOfSightWake, " times a second");
      } else {
        log::info("back in sight after ", Time::unscaledTime() - outOfSightSince, " s (", outOfSightFrames,
                  " frames, none drawn; ", renderer->framesDrawn(), " drawn before)");
      }
    }
    if (outOfSight)
      ++outOfSightFrames;
    else if (drawsLastFrameOnly)
      lastOverlay = renderer->overlayText();
    else
      renderer->render(*engine);
    ++frames;
    if (!drawsLastFrameOnly) {
      recent.emplace_back(Time::unscaledTime(), !outOfSight && !renderer->keptLastFrame());
      while (recent.front().first < Time::unscaledTime() - kRecentSeconds) recent.pop_front();
    }
    if (game && !interactiveLogged && game->interactive()) {
      // Start-up time as a player meets it (the window benchmark reads this line).
      interactiveLogged = true;
      log::info("first interactive frame after ", ProcessSeconds(), " s (frame ", frames, ")");
    }
    if (fps.frame(dt) && options.showFps) renderer->setOverlayText(fps.text());
    if (options.seconds > 0 && Time::unscaledTime() >= options.seconds) break;
    // An automated run ends once its report is written (or found unwritable); any run ends
    // when the song it asked for is not there to play.
    if (game && !options.report.empty() && game->levelRun().reportEnded) break;
    if (game && (game->levelRun().requestedSongUnknown || game->levelRun().replayRefused)) break;
    // A replay without a report ends with its run.
    if (game && replay && options.report.empty() && game->levelRun().runOver) break;
    if (fixedStep && options.seconds <= 0 && !script && options.report.empty()) {
      // A headless run without a time limit idles at its frame rate until interrupted; a
      // reported run ends by itself and runs flat out.
      std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(1e6 / options.fps)));
    }
    // A kept frame presented nothing, so no swap waited for the display: the loop sleeps out
    // the frame's time itself and wakes for the next one (input, tweens, timers and music are
    // all read there).
    const double pace = frameCap > 0                              ? frameCap
                        : !fixedStep && renderer->keptLastFrame() ? 1.0 / Screen::refreshRate()
                                                                  : 0.0;
    if (outOfSight) {
      // The restore's event ends the wait at once.
      if (input)
        input->waitForEvent(kOutOfSightWake);
      else
        std::this_thread::sleep_for(std::chrono::duration<double>(kOutOfSightWake));
    } else if (pace > 0) {
      auto spent = std::chrono::duration<double>(SteadyClock::now() - last).count();
      if (spent < pace) std::this_thread::sleep_for(std::chrono::duration<double>(pace - spent));
    }
  }
  if (drawsLastFrameOnly && frames > 0) {
    // The overlay as that frame would have shown it (the loop sets the next frame's text).
    renderer->setOverlayText(lastOverlay);
    renderer->render(*engine);
  }
  if (draws && !drawsLastFrameOnly) {
    const auto recentDrawn = std::count_if(recent.begin(), recent.end(), [](const auto& f) { return f.second; });
    log::info("stopping after ", frames, " frames (", Time::unscaledTime(), " s), ", renderer->framesDrawn(),
              " drawn; in the last ", kRecentSeconds, " s ", recent.size(), " frames, ", recentDrawn, " drawn");
  } else if (draws)
    log::info("stopping after ", frames, " frames (", Time::unscaledTime(), " s), ", renderer->framesDrawn(), " drawn");
  else
    log::info("stopping after ", frames, " frames (", Time::unscaledTime(), " s)");

  // A reported run whose song cannot be loaded has written why; it did not do what was asked.
  const LevelRunStatus run = game ? game->levelRun() : LevelRunStatus{};
  int status = run.reportRefused || run.reportFailed ? 1 : 0;
  if (run.replayRefused) {
    std::cerr << "railbeat: --replay " << options.replay << ": recorded on another version of the song " << replay->song
              << "; nothing was played\n";
    status = 1;
  }
  if (run.requestedSongUnknown) {
    std::cerr << "railbeat: --song " << song
              << ": the song table has no song of that name that can be played (it takes a musicPath)\n";
    status = 2;
    if (songBefore) {
      game->profile().SetPlayerPlayMusicID(songBefore->song);
      game->profile().SetExternalGuide(songBefore->externalGuide);
      game->profile().SetGuideInternalStart(songBefore->guideInternalStart);
    }
  }
  if (!options.screenshot.empty()) {
    Status shot = renderer->saveScreenshot(options.screenshot);
    if (shot) {
      log::info("screenshot written to ", options.screenshot);
    } else {
      log::error(shot.error());
      status = 1;
    }
  }
  if (!options.dumpUi.empty() && !DumpUi(engine->scenes(), options.dumpUi)) status = 1;
  keepPlace();
  AppLifecycle::reportQuit();
  if (game) game->OnQuit();
  game.reset();
  lifecycle.clear();
  engine.reset();
  audio.reset();
  input.reset();
  renderer.reset();
  window.reset();
  fonts.reset();
  AppLifecycle::reset();
  log::setFile("");
  rb::Clock::install(nullptr);
  return status;
}

}  // namespace rb
