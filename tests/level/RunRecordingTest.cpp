// The recording --record writes and --replay reads: it reads back what was written, and a
// damaged file is refused with its reason instead of replaying something else.
#include <gtest/gtest.h>

#include "level/RunRecording.h"

namespace rb::test {
namespace {

// The values are picked to expose mix-ups: the offset is negative, one input is a press and the
// other is not, and the first input's two times differ by 0.25, so swapping at and judged would
// show.
RunRecording Sample() {
  RunRecording r;
  r.version = "1.2.3";
  r.song = "NeonCauseway";
  r.track = "00ff00ff00ff00ff";
  r.endless = true;
  r.audioOffsetMs = -15;
  r.inputs = {{true, 12.5, 12.25}, {false, 13.75, 13.75}};
  return r;
}

// Goes through the Json value, not through text or a file. The ASSERT lines stop the test before a
// failed result is dereferenced or a missing input is indexed.
TEST(RunRecording, ReadsBackWhatItWrites) {
  auto back = RunRecording::FromJson(Sample().ToJson());
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->version, "1.2.3");
  EXPECT_EQ(back->song, "NeonCauseway");
  EXPECT_EQ(back->track, "00ff00ff00ff00ff");
  EXPECT_TRUE(back->endless);
  EXPECT_EQ(back->audioOffsetMs, -15);
  ASSERT_EQ(back->inputs.size(), 2u);
  EXPECT_TRUE(back->inputs[0].press);
  EXPECT_DOUBLE_EQ(back->inputs[0].at, 12.5);
  EXPECT_DOUBLE_EQ(back->inputs[0].judged, 12.25);
  EXPECT_FALSE(back->inputs[1].press);
}

TEST(RunRecording, ADamagedRecordingIsRefusedWithItsReason) {
  struct Case {
    const char* what;
    // Edits the JSON of a good recording in place; the first case replaces the whole value.
    std::function<void(Json&)> damage;
    const char* says;
  } cases[] = {
      {"not an object", [](Json& j) { j = Json::array(); }, "not a recording"},
      {"no format", [](Json& j) { j.erase("format"); }, "not a recording"},
      {"another format", [](Json& j) { j["format"] = 2; }, "format 2"},
      {"no song", [](Json& j) { j["song"] = ""; }, "song"},
      {"a number for the version", [](Json& j) { j["version"] = 3; }, "version"},
      {"no inputs", [](Json& j) { j.erase("inputs"); }, "inputs"},
      {"a short input",
       [](Json& j) {
         // Two values instead of three: the kind and one time, with the other time left out.
         j["inputs"][0] = Json::array({"press", 1.0});
       },
       "damaged input"},
      {"an input of another kind", [](Json& j) { j["inputs"][1][0] = "hold"; }, "'hold'"},
      {"an offset in words", [](Json& j) { j["audioOffsetMs"] = "ten"; }, "settings"},
      // Numbers past an int would wrap into others: format 2^32 + 1 into 1, the offset into 0.
      {"a format that wraps to 1", [](Json& j) { j["format"] = (uint64_t(1) << 32) + 1; }, "format 4294967297"},
      {"an offset past an int", [](Json& j) { j["audioOffsetMs"] = int64_t(1) << 32; }, "settings"},
      {"an offset below an int", [](Json& j) { j["audioOffsetMs"] = -(int64_t(1) << 40); }, "settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh recording, so damage never adds up and the refusal has a
    // single cause.
    Json j = Sample().ToJson();
    c.damage(j);
    auto r = RunRecording::FromJson(j);
    ASSERT_FALSE(r);
    // Matching a piece of the message shows that the recording was refused for this damage and not
    // for some other reason, while leaving the rest of the wording free.
    EXPECT_NE(r.error().find(c.says), std::string::npos) << r.error();
  }
}

}  // namespace
}  // namespace rb::test
