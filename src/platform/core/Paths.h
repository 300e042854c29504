// Where player data lives: $XDG_DATA_HOME/railbeat (profile), $XDG_STATE_HOME/railbeat (logs,
// event log, notification schedule) and $XDG_CACHE_HOME/railbeat (downloaded content).
// --data-dir puts all three in one folder.
#pragma once

#include <string>

namespace rb::Paths {

// Resolves and creates the folders. `dataDirOverride` empty means the XDG locations.
// Returns false (with a logged reason) when a folder cannot be created.
bool init(const std::string& dataDirOverride = {});
const std::string& dataDir();
const std::string& stateDir();
const std::string& cacheDir();
// The folder of the running executable (for locating content beside it).
std::string executableDir();

}  // namespace rb::Paths
