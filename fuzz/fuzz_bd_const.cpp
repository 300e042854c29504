// The tuning constants: any text loads (or is refused whole) and always marks the table loaded.
#include "FuzzSupport.h"
#include "data/bd_const.h"

RB_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  rb::bd_const::Reset();
  rb::bd_const::OnLoaded(rb::fuzz::text(data, size));
  RB_FUZZ_CHECK(rb::bd_const::hasInit);
  return 0;
}
