/*
 * Turns a failed check into one error entry in the log, after which fail() ends the process and
 * report() returns to its caller. Both take their wording from describe().
 */
#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace rb::assertion {

namespace {
std::string describe(const char* condition, const char* file, int line, const std::string& message) {
  return log::detail::concat(message, " (", condition, " failed at ", file, ":", line, ")");
}
}  // namespace

void fail(const char* condition, const char* file, int line, const std::string& message) {
  log::write(log::Level::Error, describe(condition, file, line, message));
  // abort() need not flush stdio streams.
  std::fflush(stderr);
  std::abort();
}

void report(const char* condition, const char* file, int line, const std::string& message) {
  log::write(log::Level::Error, describe(condition, file, line, message));
}

}  // namespace rb::assertion
