// Builds the game's services in a visible order, runs the frame loop and tears it all down.
#pragma once

#include "app/Options.h"

namespace rb {

// Returns the process exit status.
int runGame(const Options& options);

}  // namespace rb
