// The command line of the railbeat program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rb {

struct Options {
  std::string dataDir;       // --data-dir: profile, state and cache in one folder
  bool headless = false;     // --headless: no window, no sound device
  int fps = 60;              // --fps: frame rate of headless runs (and the windowed cap)
  double seconds = 0;        // --seconds: stop after this much game time (0 = run until quit)
  bool showVersion = false;
  int windowWidth = 540;     // --window WxH: size of the window (or of the headless screen)
  int windowHeight = 960;
  bool fullscreen = false;   // --fullscreen
  bool showFps = false;      // --show-fps: draw the frame rate in the corner
  std::string screenshot;    // --screenshot FILE: write the last frame as a PNG on exit
  std::string script;        // --script FILE: timed input (see platform/input/InputScript.h)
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
