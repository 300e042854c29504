// Entry point: parse the command line, then hand over to the game.
#include "app/Game.h"
#include "app/ImportCommand.h"
#include "app/Options.h"

int main(int argc, char** argv) {
  rb::ParseOutcome parsed = rb::parseOptions(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  if (parsed.options->import) return rb::runImport(*parsed.options);
  return rb::runGame(*parsed.options);
}
