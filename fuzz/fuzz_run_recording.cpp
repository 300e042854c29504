// The run recording reader (--replay): any document is refused with its reason, or read into a
// recording that holds what the document says and writes out to a document that reads back the
// same.
#include "FuzzSupport.h"
#include "level/RunRecording.h"

RB_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  auto doc = rb::parseJson(rb::fuzz::text(data, size));
  if (!doc) return 0;
  auto rec = rb::RunRecording::FromJson(*doc);
  if (!rec) {
    RB_FUZZ_CHECK(!rec.error().empty());
    return 0;
  }
  const rb::Json& j = *doc;
  // Nothing read is changed on the way: no number wraps into another.
  RB_FUZZ_CHECK(j["format"] == rb::Json(rb::RunRecording::kFormat));
  RB_FUZZ_CHECK(j["audioOffsetMs"] == rb::Json(rec->audioOffsetMs));
  RB_FUZZ_CHECK(rec->inputs.size() == j["inputs"].size());
  RB_FUZZ_CHECK(!rec->song.empty());
  auto again = rb::RunRecording::FromJson(rec->ToJson());
  RB_FUZZ_CHECK(again.ok());
  RB_FUZZ_CHECK(again->version == rec->version && again->song == rec->song && again->track == rec->track &&
                again->endless == rec->endless && again->audioOffsetMs == rec->audioOffsetMs);
  RB_FUZZ_CHECK(again->inputs.size() == rec->inputs.size());
  for (size_t i = 0; i < rec->inputs.size(); ++i)
    RB_FUZZ_CHECK(again->inputs[i].press == rec->inputs[i].press && again->inputs[i].at == rec->inputs[i].at &&
                  again->inputs[i].judged == rec->inputs[i].judged);
  return 0;
}
