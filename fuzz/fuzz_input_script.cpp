// The input script of scripted runs: refused with a line number, or read into events in order.
#include "FuzzSupport.h"
#include "platform/input/InputScript.h"

RB_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  auto script = rb::InputScript::parse(rb::fuzz::text(data, size));
  if (!script) {
    RB_FUZZ_CHECK(script.error().rfind("line ", 0) == 0);
    return 0;
  }
  double last = 0;
  for (const rb::ScriptEvent& e : script->events) {
    RB_FUZZ_CHECK(e.time >= last);
    last = e.time;
  }
  return 0;
}
