// Entry point: parse the command line, then hand over to the game.
#include "app/Game.h"
#include "app/Options.h"

int main(int argc, char** argv) {
  rb::ParseOutcome parsed = rb::parseOptions(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  return rb::runGame(*parsed.options);
}
