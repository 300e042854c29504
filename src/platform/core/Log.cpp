/*
 * Stamps each message that passes the minimum level and sends it to stderr and, while one is open,
 * to the log file. write() formats the time first and then prints under g_mutex, so lines from
 * several threads do not mix and setFile() cannot close the file in mid-write.
 */
#include "platform/core/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace rb::log {
namespace {
std::mutex g_mutex;
FILE* g_file = nullptr;
Level g_min = Level::Info;
bool g_quiet = false;

const char* levelName(Level l) {
  switch (l) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warn: return "warn";
    case Level::Error: return "error";
  }
  return "?";
}
}  // namespace

void write(Level level, std::string_view message) {
  if (level < g_min) return;
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  int ms =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  std::lock_guard lock(g_mutex);
  // Errors reach stderr even in quiet mode. The length goes in through %.*s because a string_view
  // need not end in a null.
  if (!g_quiet || level >= Level::Error)
    std::fprintf(stderr, "[%s] %s: %.*s\n", stamp, levelName(level), static_cast<int>(message.size()), message.data());
  if (g_file) {
    std::fprintf(g_file, "%04d-%02d-%02d %s %s: %.*s\n", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, stamp,
                 levelName(level), static_cast<int>(message.size()), message.data());
    std::fflush(g_file);
  }
}

void setFile(const std::string& path) {
  std::lock_guard lock(g_mutex);
  if (g_file) std::fclose(g_file);
  // A failed open leaves g_file null, so write() carries on with stderr alone.
  g_file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void setMinLevel(Level level) { g_min = level; }
void setQuiet(bool quiet) { g_quiet = quiet; }

}  // namespace rb::log
