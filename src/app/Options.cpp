#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <iostream>

#ifndef RB_VERSION
#define RB_VERSION "0.0.0"
#endif

namespace rb {

std::string versionString() { return std::string("railbeat ") + RB_VERSION; }

ParseOutcome parseOptions(int argc, char** argv) {
  Options o;
  CLI::App app{"Railbeat: tap in time and hop between two lanes to the beat.", "railbeat"};
  app.set_version_flag("--version", versionString());
  app.add_option("--data-dir", o.dataDir, "Keep profile, state and cache in this folder");
  app.add_flag("--headless", o.headless, "Run without a window or sound device");
  app.add_option("--fps", o.fps, "Frame rate of headless runs")->check(CLI::Range(1, 1000));
  app.add_option("--seconds", o.seconds, "Quit after this many seconds of game time")->check(CLI::Range(0.0, 1e7));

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
    std::cerr << "railbeat: " << e.what() << "\n\n" << app.help();
    out.exitCode = 2;
    return out;
  }
  out.options = o;
  return out;
}

}  // namespace rb
