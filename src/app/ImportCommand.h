// `railbeat import FILE...`: imports audio files into the player's library without starting the
// game, one line on stdout per file, and exits 0 when every file was imported (or was already
// there), 1 when any was refused.
#pragma once

#include "app/Options.h"

namespace rb {

int runImport(const Options& options);

}  // namespace rb
