// The command line of the railbeat program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rb {

struct Options {
  std::string dataDir;    // --data-dir: profile, state and cache in one folder
  bool headless = false;  // --headless: no window, no sound device
  int fps = 60;           // --fps: frame rate of headless runs (and the windowed cap)
  double seconds = 0;     // --seconds: stop after this much game time (0 = run until quit)
  bool showVersion = false;
  int windowWidth = 540;  // --window WxH: size of the window (or of the headless screen)
  int windowHeight = 960;
  bool windowGiven = false;        // --window was given: that size, not the remembered place
  bool fullscreen = false;         // --fullscreen
  bool showFps = false;            // --show-fps: draw the frame rate in the corner
  std::string screenshot;          // --screenshot FILE: write the last frame as a PNG on exit
  std::string script;              // --script FILE: timed input (see platform/input/InputScript.h)
  bool debug = false;              // --debug: videos grant at once, interstitials skipped, guide done
  bool autoPlay = false;           // --auto: the level taps for the player
  bool byHand = false;             // --by-hand: a reported run is played by the script's taps
  std::string record;              // --record FILE: the run's inputs, written when it ends
  std::string replay;              // --replay FILE: play a recorded run back
  std::string now;                 // --now "YYYY-MM-DD HH:MM:SS": the game's local clock starts there
  int openedFromNotification = 0;  // --opened-from-notification ID (0: not)
  bool uiGallery = false;          // --ui-gallery: every widget of the UI kit on one screen
  std::string dumpUi;              // --dump-ui FILE: the visible widgets as JSON, written on exit
  bool demo = false;               // --demo: the backend demo scene instead of the game
  std::string song;                // --song MUSICPATH: play this song (automation)
  std::string report;              // --report FILE: write the run's report and quit when it ends
  std::string open;                // --open SCREEN: a reward screen opened over the home screen
  bool endless = false;            // --endless: play the song in endless mode
  std::string contentDir;          // --content-dir: the content folder (manifest.json) instead of the installed one
  // `railbeat import FILE...`: add these audio files to the player's library and quit.
  bool import = false;
  std::vector<std::string> importFiles;
};

// "540x960" → 540, 960. False for anything else (sizes 64..8192).
bool parseWindowSize(const std::string& text, int& width, int& height);

struct ParseOutcome {
  std::optional<Options> options;  // set when the program should run
  int exitCode = 0;                // otherwise exit with this (0 for --help/--version, 2 for mistakes)
};

// Parses argv. Usage mistakes print the usage to stderr; --help prints it to stdout.
ParseOutcome parseOptions(int argc, char** argv);
std::string versionString();

}  // namespace rb
