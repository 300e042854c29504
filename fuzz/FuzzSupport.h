// Shared by the fuzz targets: the input as text, quiet logs, and a check that stops the run
// with a message libFuzzer records (a broken promise of a reader, not only a crash, is a find).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Log.h"

#define RB_FUZZ_CHECK(cond)                                                         \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

namespace rb::fuzz {

inline std::string text(const unsigned char* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// The readers log every fault they find; thousands of lines a second would only slow the run
// (and fill the disk), so no level is written at all.
inline int quiet() {
  log::setMinLevel(static_cast<log::Level>(static_cast<int>(log::Level::Error) + 1));
  return 0;
}

}  // namespace rb::fuzz

#define RB_FUZZ_QUIET \
  extern "C" int LLVMFuzzerInitialize(int*, char***) { return rb::fuzz::quiet(); }
