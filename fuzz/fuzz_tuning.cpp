// The profile's tuning: read, then checked against an empty song table, as at start-up; the
// level's times stay within their range.
#include "FuzzSupport.h"
#include "profile/ProfileTuning.h"

RB_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  rb::TuningLoad load = rb::LoadProfileTuning(rb::fuzz::text(data, size));
  const rb::ProfileTuning& t = load.tuning;
  for (float v : {t.delayTime, t.backwardTime, t.endAnimatorTime, t.endCameraMoveTime, t.endMoveTime})
    RB_FUZZ_CHECK(v >= 0 && v <= rb::kMaxTuningSeconds);
  RB_FUZZ_CHECK(t.endMoveSpeed >= 0 && t.endMoveSpeed <= rb::kMaxSongSpeed);
  RB_FUZZ_CHECK(t.resurrectionTime >= 0 && t.resurrectionTime <= rb::kMaxTuningSeconds);
  (void)rb::CheckProfileTuning(t, {});
  return 0;
}
