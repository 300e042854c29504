// The beat-track reader: any document is refused with a message naming the song, or read
// into a track that passes its own checks and writes out to a document that reads back the same.
#include "FuzzSupport.h"
#include "platform/assets/BeatTrack.h"

RB_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  auto track = rb::BeatTrack::parse(rb::fuzz::text(data, size), "Song");
  if (!track) {
    RB_FUZZ_CHECK(track.error().rfind("beat track \"Song\": ", 0) == 0);
    return 0;
  }
  RB_FUZZ_CHECK(track->validate().ok());
  RB_FUZZ_CHECK(track->endSample() >= 0);
  auto again = rb::BeatTrack::parse(track->toJson(), "Song");
  RB_FUZZ_CHECK(again.ok());
  RB_FUZZ_CHECK(again->tracks == track->tracks && again->sampleRate == track->sampleRate &&
                again->audioKey == track->audioKey);
  return 0;
}
