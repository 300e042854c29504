// The song table: every record kept has the id of its key and a speed the level can run.
#include "FuzzSupport.h"
#include "data/datatable_level.h"

RB_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  std::vector<std::string> refused;
  auto table = rb::parseSongTable(rb::fuzz::text(data, size), &refused);
  if (!table) return 0;
  for (const auto& [id, row] : *table) {
    RB_FUZZ_CHECK(row.id == id);
    RB_FUZZ_CHECK(row.baseSpeed >= rb::kMinSongSpeed && row.baseSpeed <= rb::kMaxSongSpeed);
    for (float add : row.speedAdd) {
      const float speed = row.baseSpeed * (1 + add);
      RB_FUZZ_CHECK(speed >= rb::kMinSongSpeed * 0.999f && speed <= rb::kMaxSongSpeed * 1.001f);
    }
  }
  return 0;
}
