/*
 * Works out the data, state and cache folders once in init() and creates them; the getters then
 * hand out the stored paths, which are empty until init() has run.
 */
#include "platform/core/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace rb::Paths {
namespace {
std::string g_data, g_state, g_cache;

std::string xdg(const char* var, const char* fallbackUnderHome) {
  const char* v = std::getenv(var);
  // A relative path in the variable is ignored and the default under HOME is used, or under /tmp
  // when HOME is unset or empty.
  if (v && *v && fs::path(v).is_absolute()) return v;
  const char* home = std::getenv("HOME");
  std::string base = home && *home ? home : "/tmp";
  return (fs::path(base) / fallbackUnderHome).string();
}

bool ensure(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // An existing folder is not an error, so the error code is tested, not the return value.
  if (ec) {
    log::error("cannot create folder ", dir, ": ", ec.message());
    return false;
  }
  return true;
}
}  // namespace

bool init(const std::string& dataDirOverride) {
  if (!dataDirOverride.empty()) {
    std::error_code ec;
    fs::path p = fs::absolute(dataDirOverride, ec);
    g_data = g_state = g_cache = (ec ? fs::path(dataDirOverride) : p).string();
    ensure(g_data);
    // The cache gets its own subfolder, while data and state share the given one.
    std::string cache = (fs::path(g_data) / "cache").string();
    g_cache = cache;
    return ensure(g_data) && ensure(g_cache);
  }
  g_data = (fs::path(xdg("XDG_DATA_HOME", ".local/share")) / "railbeat").string();
  g_state = (fs::path(xdg("XDG_STATE_HOME", ".local/state")) / "railbeat").string();
  g_cache = (fs::path(xdg("XDG_CACHE_HOME", ".cache")) / "railbeat").string();
  bool ok = ensure(g_data);
  // ensure() stands before && so that each folder is attempted even after an earlier failure.
  ok = ensure(g_state) && ok;
  ok = ensure(g_cache) && ok;
  return ok;
}

const std::string& dataDir() { return g_data; }
const std::string& stateDir() { return g_state; }
const std::string& cacheDir() { return g_cache; }

std::string executableDir() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path().string();
  return p.parent_path().string();
}

}  // namespace rb::Paths
