/*
 * Turns argv into an Options value or an exit code. The options are bound to fields of a local
 * Options, and the small checkers here refuse bad values while CLI11 parses, so a mistake ends the
 * run before the game starts. The caller gets the options only when the parse succeeded; help,
 * version and mistakes leave them empty and set the exit code. A window size goes through
 * parseWindowSize twice, once to check the text and once to store the numbers.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/core/Clock.h"

#ifndef RB_VERSION
#define RB_VERSION "0.0.0"
#endif

namespace rb {

// Splits at the first 'x': "540x960" gives "540" and "960", while "x960", "540x" and "540x960x2"
// are refused. The outputs are written only once both halves pass, so a failure leaves the
// caller's values as they were.
bool parseWindowSize(const std::string& text, int& width, int& height) {
  auto x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  auto number = [](const std::string& s, int& out) {
    if (s.empty() || s.size() > 5) return false;
    for (char c : s)
      if (c < '0' || c > '9') return false;
    // At most five digits reach this, so stoi cannot overflow: "99999" converts and then fails the
    // 8192 limit.
    out = std::stoi(s);
    return out >= 64 && out <= 8192;
  };
  int w = 0, h = 0;
  if (!number(text.substr(0, x), w) || !number(text.substr(x + 1), h)) return false;
  width = w;
  height = h;
  return true;
}

std::string versionString() { return std::string("railbeat ") + RB_VERSION; }

namespace {

// A duration on the command line: a plain finite number (nan, inf and the like would never end
// the run, or end it at once).
std::string secondsProblem(const std::string& v) {
  // strtod stops at the first character it cannot use, so comparing end with the string's end
  // refuses "5s" while "2.5" and "1e3" pass.
  char* end = nullptr;
  const double d = std::strtod(v.c_str(), &end);
  if (v.empty() || end != v.c_str() + v.size() || !std::isfinite(d) || d < 0 || d > 1e7)
    return "expected a number of seconds from 0 to 10000000";
  return {};
}

// An empty folder name is a mistake, not a wish for the default folders (or the current one).
std::string folderProblem(const std::string& v) {
  return v.empty() ? std::string("expected a folder, not an empty name") : std::string();
}

}  // namespace

ParseOutcome parseOptions(int argc, char** argv) {
  // CLI11 keeps references to these fields and writes them during the parse, so o has to outlive
  // that call and is copied out afterwards.
  Options o;
  CLI::App app{"Railbeat: tap in time and hop between two lanes to the beat.", "railbeat"};
  app.set_version_flag("--version", versionString());
  app.add_option("--data-dir", o.dataDir, "Keep profile, state and cache in this folder")->check(folderProblem);
  app.add_flag("--headless", o.headless, "Run without a window or sound device");
  app.add_option("--fps", o.fps, "Frame rate of headless runs (and the cap of windowed ones without vsync)")
      ->check(CLI::Range(1, 1000));
  app.add_option("--seconds", o.seconds, "Quit after this many seconds of game time")->check(secondsProblem);
  std::string window;
  app.add_option("--window", window,
                 "Window size in pixels for this run, e.g. 540x960 (by default the window opens as it was left; "
                 "portrait 540x960 on a first launch)")
      ->check([](const std::string& v) {
        int w = 0, h = 0;
        return parseWindowSize(v, w, h) ? std::string() : std::string("expected WxH, e.g. 540x960");
      });
  app.add_flag("--fullscreen", o.fullscreen, "Fill the screen (F11 switches full screen while playing)");
  app.add_flag("--show-fps", o.showFps, "Draw the frame rate in the corner");
  app.add_option("--screenshot", o.screenshot, "Write the last frame as a PNG on exit (also headless)");
  app.add_option("--script", o.script, "Play timed input from a file ('at 1.25 tap', 'at 10 quit' ...)");
  app.add_flag("--debug", o.debug, "Development switch: videos grant at once, interstitials are skipped");
  // The handles kept here and below let later options name the ones they cannot be combined with.
  CLI::Option* autoFlag = app.add_flag("--auto", o.autoPlay, "Let the game tap for you");
  app.add_option("--now", o.now, "Start the game's clock at this local time, e.g. \"2026-12-31 23:59:00\"")
      ->check([](const std::string& v) {
        return LocalDateTime::parse(v) ? std::string() : std::string("expected \"YYYY-MM-DD HH:MM:SS\"");
      });
  // Ids start at 1 because 0 in the field means no notification.
  app.add_option("--opened-from-notification", o.openedFromNotification,
                 "Start as if the player had tapped daily reminder ID")
      ->check(CLI::Range(1, 1 << 30));
  CLI::Option* gallery = app.add_flag("--ui-gallery", o.uiGallery, "Show every widget of the interface kit");
  app.add_option("--dump-ui", o.dumpUi, "On exit, write every visible widget (path, kind, text, rectangle) as JSON");
  CLI::Option* demo = app.add_flag("--demo", o.demo, "Show the rendering and audio demo instead of the game");
  app.add_option("--song", o.song, "Play this song (its musicPath) straight away");
  // Only a game run writes a report; one that waited for it otherwise would never end.
  app.add_option("--report", o.report, "Write the run's report as JSON when it ends, then quit")
      ->excludes(gallery)
      ->excludes(demo);
  // get_option throws for a name not yet added, and this runs outside the try below, so --report
  // must be registered before --by-hand, and --by-hand and --song before --replay.
  app.add_flag("--by-hand", o.byHand,
               "With --report: nobody taps for you; the run waits for its play control and the script's "
               "(or your) taps play it")
      ->needs(app.get_option("--report"))
      ->excludes(autoFlag);
  app.add_option("--record", o.record, "Write the run's inputs (for --replay) when it ends");
  app.add_option("--replay", o.replay, "Play back a run written by --record (its song and settings)")
      ->excludes(autoFlag)
      ->excludes(app.get_option("--by-hand"))
      ->excludes(app.get_option("--song"));
  app.add_flag("--endless", o.endless, "Play the song in endless mode");
  app.add_option("--open", o.open,
                 "Open a reward screen once the home screen is up: login-reward, lucky-draw, daily-reward, "
                 "challenge, push, rate-us, monopoly (the board game) or play-dice (the dice game)")
      ->check(CLI::IsMember(
          {"login-reward", "lucky-draw", "daily-reward", "challenge", "push", "rate-us", "monopoly", "play-dice"}))
      ->excludes(gallery)
      ->excludes(demo);
  app.add_option("--content-dir", o.contentDir,
                 "Read songs and tables from this content folder (holding manifest.json)")
      ->check([](const std::string& v) {
        // With an error_code the file test returns false on a filesystem error instead of throwing
        // out of the check.
        std::error_code ec;
        return !v.empty() && std::filesystem::is_regular_file(std::filesystem::path(v) / "manifest.json", ec)
                   ? std::string()
                   : std::string("expected a content folder holding manifest.json");
      });

  CLI::App* importCmd = app.add_subcommand(
      "import", "Add audio files to your own songs (one line per file; status 1 when any is refused)");
  // The files are required only once the import subcommand is given; a plain game run needs none.
  importCmd->add_option("files", o.importFiles, "Audio files (Ogg Vorbis, Opus, FLAC, WAV, MP3 ...)")->required();
  importCmd->fallthrough();  // --data-dir may come after the files too

  ParseOutcome out;
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    out.exitCode = app.exit(e);  // prints the help to stdout, returns 0
    return out;
  } catch (const CLI::CallForVersion& e) {
    out.exitCode = app.exit(e);
    return out;
  } catch (const CLI::ParseError& e) {
    // CLI11's help and version exceptions are ParseErrors too, so this handler has to come last;
    // placed first it would give --help status 2.
    std::cerr << "railbeat: " << e.what() << "\n\n" << app.help();
    out.exitCode = 2;
    return out;
  }
  // The option's check has already accepted this text, so the result needs no test; without
  // --window the 540 by 960 defaults stay.
  if (!window.empty()) parseWindowSize(window, o.windowWidth, o.windowHeight);
  o.windowGiven = !window.empty();
  o.import = importCmd->parsed();
  out.options = o;
  return out;
}

}  // namespace rb
