// Logging to stderr and, once a state folder is known, to railbeat.log inside it.
// Log lines describe what happened; no game behaviour depends on them.
#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace rb::log {

enum class Level { Debug, Info, Warn, Error };

void write(Level level, std::string_view message);
// Opens (appends to) `path` as the log file beside stderr. Empty path closes it.
void setFile(const std::string& path);
void setMinLevel(Level level);
// Silences stderr (the file still gets everything); tests use it to keep output readable.
void setQuiet(bool quiet);

namespace detail {
template <typename... Args>
std::string concat(Args&&... args) {
  std::ostringstream os;
  (os << ... << std::forward<Args>(args));
  return os.str();
}
}  // namespace detail

template <typename... Args>
void debug(Args&&... a) {
  write(Level::Debug, detail::concat(std::forward<Args>(a)...));
}
template <typename... Args>
void info(Args&&... a) {
  write(Level::Info, detail::concat(std::forward<Args>(a)...));
}
template <typename... Args>
void warn(Args&&... a) {
  write(Level::Warn, detail::concat(std::forward<Args>(a)...));
}
template <typename... Args>
void error(Args&&... a) {
  write(Level::Error, detail::concat(std::forward<Args>(a)...));
}

}  // namespace rb::log
