// Checks for programmer's mistakes: a required port left empty, a panel asked for without a
// template, an object used before it was set up. They are not for runtime failures (bad input,
// a missing file, a song that does not load), which are logged and fall back where they happen.
//
// In checked builds (RB_CHECKS=1: the debug and sanitizer presets) a failed check prints its
// message with the place and stops the program, so the mistake shows where it is made. In
// release builds it is logged once per place and the code goes on along its safe way out.
//
//   RB_ASSERT_MSG(index < size, "index ", index, " of ", size);          // a statement
//   if (!RB_VERIFY_MSG(t, "no template at ", index)) return nullptr;     // an expression: cond
#pragma once

#include <string>

#include "platform/core/Log.h"

#ifndef RB_CHECKS
#define RB_CHECKS 0
#endif

namespace rb::assertion {

// True in checked builds, where a failed check stops the program.
inline constexpr bool kChecked = RB_CHECKS != 0;

// Writes the failure with its place to the log and stderr and aborts.
[[noreturn]] void fail(const char* condition, const char* file, int line, const std::string& message);
// Logs the failure with its place as an error (release builds; each place reports once).
void report(const char* condition, const char* file, int line, const std::string& message);

}  // namespace rb::assertion

#if RB_CHECKS
#define RB_VERIFY_MSG(cond, ...) \
  (static_cast<bool>(cond)       \
       ? true                    \
       : (::rb::assertion::fail(#cond, __FILE__, __LINE__, ::rb::log::detail::concat(__VA_ARGS__)), false))
#else
#define RB_VERIFY_MSG(cond, ...)                                                                  \
  (static_cast<bool>(cond) ? true : ([&] {                                                        \
    static bool reported = false;                                                                 \
    if (!reported) {                                                                              \
      reported = true;                                                                            \
      ::rb::assertion::report(#cond, __FILE__, __LINE__, ::rb::log::detail::concat(__VA_ARGS__)); \
    }                                                                                             \
    return false;                                                                                 \
  }()))
#endif

#define RB_ASSERT_MSG(cond, ...) static_cast<void>(RB_VERIFY_MSG(cond, __VA_ARGS__))
