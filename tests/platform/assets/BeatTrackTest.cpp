// Beat tracks: what the reader accepts, the message each kind of broken track is refused with,
// and that the writer's output reads back unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/assets/BeatTrack.h"

namespace rb {
namespace {

// A document for the song "Song" whose played track holds `events`.
std::string doc(const std::string& events, const std::string& rate = "48000", const std::string& trackName = "Song") {
  return R"({"sampleRate": )" + rate + R"(, "audio": "Assets/_Resources/Level/Music/Song.ogg", "tracks": {")" +
         trackName + R"(": [)" + events + "]}}";
}

TEST(BeatTrack, ReadsAValidTrack) {
  auto t = BeatTrack::parse(doc("[0, 1], [12000, 8], [24000, 24], [36000, 52], [48000, 52], [60000, 52], "
                                "[72000, 88], [84000, 80], [96000.0, 7], [120000, 100]"),
                            "Song");
  ASSERT_TRUE(t.ok()) << t.error();
  EXPECT_EQ(t->name, "Song");
  EXPECT_EQ(t->sampleRate, 48000);
  EXPECT_EQ(t->audioKey, "Assets/_Resources/Level/Music/Song.ogg");
  ASSERT_EQ(t->events().size(), 10u);
  EXPECT_EQ(t->events()[8], (BeatEvent{96000, 7}));  // a whole number written as a float counts
  EXPECT_EQ(t->endSample(), 120000);
  EXPECT_DOUBLE_EQ(t->secondsAt(24000), 0.5);
}

TEST(BeatTrack, AcceptsTheEdgesOfTheRules) {
  const char* cases[] = {
      // Two long presses back to back with different payloads are two presses of two points.
      "[0, 49], [100, 49], [200, 50], [300, 50], [400, 100]",
      // Events may share a sample; only decreasing samples are faults.
      "[0, 1], [0, 8], [10, 1], [400, 100]",
      // Payloads that place nothing are carried along.
      "[0, 17], [5, 65], [6, 99], [400, 100]",
      // An end event alone is a (short) valid track.
      "[400, 100]",
      // A song of exactly an hour, with a long press over almost all of it.
      "[0, 49], [172799999, 49], [172800000, 100]",
  };
  for (const char* events : cases) {
    auto t = BeatTrack::parse(doc(events), "Song");
    EXPECT_TRUE(t.ok()) << events << ": " << t.error();
  }
  for (const char* rate : {"8000", "192000"})
    EXPECT_TRUE(BeatTrack::parse(doc("[400, 100]", rate), "Song").ok()) << rate;
}

TEST(BeatTrack, RefusesBrokenTracksNamingSongAndFault) {
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  const std::string extraTrack =
      R"({"sampleRate": 48000, "audio": "a.ogg", "tracks": {"Song": [[5, 100]], "Other": [[3, 1], [-1, 1]]}})";
  const Case cases[] = {
      {"not JSON", "{\"sampleRate\": 48000,", "not JSON"},
      {"not an object", "[1, 2]", "not a JSON object"},
      {"no sample rate", R"({"audio": "a.ogg", "tracks": {"Song": [[5, 100]]}})", "no sampleRate"},
      {"zero sample rate", doc("[5, 100]", "0"), "sample rate must be a positive whole number, not the number 0"},
      {"sample rate of 1", doc("[5, 100]", "1"), "sample rate 1 is outside 8000-192000"},
      {"sample rate just too low", doc("[5, 100]", "7999"), "sample rate 7999 is outside 8000-192000"},
      {"sample rate just too high", doc("[5, 100]", "192001"), "sample rate 192001 is outside 8000-192000"},
      {"sample rate as text", doc("[5, 100]", R"("48000")"), "not a string of 5 bytes"},
      {"song over an hour", doc("[0, 1], [172800001, 100]"), "the song lasts 3600 s, longer than 60 minutes"},
      {"negative sample rate", doc("[5, 100]", "-44100"), "sample rate must be a positive whole number"},
      {"fractional sample rate", doc("[5, 100]", "44100.5"), "sample rate must be a positive whole number"},
      {"no audio key", R"({"sampleRate": 48000, "tracks": {"Song": [[5, 100]]}})", "no audio key"},
      {"no tracks", R"({"sampleRate": 48000, "audio": "a.ogg"})", "no \"tracks\" object"},
      {"wrong track name", doc("[5, 100]", "48000", "Other"), "no track named like the song (tracks: \"Other\")"},
      {"no end event", doc("[0, 1], [10, 1]"), "no end event (payload 100)"},
      {"two end events", doc("[0, 1], [10, 100], [20, 100]"), "2 end events (payload 100); a track needs exactly one"},
      {"event after the end", doc("[0, 1], [10, 100], [20, 1]"),
       "event 2 (payload 1 at sample 20) is not before the end event at sample 10"},
      {"event with the end", doc("[0, 1], [10, 8], [10, 100]"),
       "event 1 (payload 8 at sample 10) is not before the end event"},
      {"one-event long press", doc("[0, 1], [10, 52], [20, 1], [30, 100]"),
       "long press (payload 52) at sample 10 has only one event"},
      {"long press interrupted", doc("[0, 52], [10, 1], [20, 52], [30, 52], [40, 100]"),
       "long press (payload 52) at sample 0 has only one event"},
      {"zero-length long press", doc("[10, 60], [10, 60], [30, 100]"),
       "long press (payload 60) at sample 10 ends where it starts"},
      {"unsorted samples", doc("[0, 1], [200, 1], [100, 1], [300, 100]"),
       "samples out of order in track \"Song\": event 2 starts at 100"},
      {"negative sample", doc("[-5, 1], [300, 100]"), "event 0 of track \"Song\" has a negative start sample (-5)"},
      {"negative sample in another track", extraTrack, "event 1 of track \"Other\" has a negative start sample (-1)"},
      {"event not a pair", doc("[0, 1, 2], [300, 100]"),
       "event 0 of track \"Song\" is not [startSample, payload] in whole numbers but an array of 3 entries"},
      {"sample as text", doc(R"(["sample", 1], [300, 100])"), "but an array of 2 entries"},
      {"fractional sample", doc("[0.5, 1], [300, 100]"), "is not [startSample, payload] in whole numbers"},
      {"sample beyond range", doc("[0, 1], [3000000000, 100]"), "starts out of range (3000000000)"},
  };
  for (const Case& c : cases) {
    auto t = BeatTrack::parse(c.text, "Song");
    ASSERT_FALSE(t.ok()) << c.what;
    EXPECT_EQ(t.error().rfind("beat track \"Song\": ", 0), 0u) << c.what << ": " << t.error();
    EXPECT_NE(t.error().find(c.message), std::string::npos) << c.what << ": " << t.error();
  }
}

TEST(BeatTrack, ValidateChecksTracksBuiltInCode) {
  BeatTrack t;
  t.name = "Song";
  t.audioKey = "a.ogg";
  t.sampleRate = 48000;
  t.tracks["Song"] = {{0, 1}, {10, 100}};
  EXPECT_TRUE(t.validate().ok());
  t.sampleRate = -1;
  EXPECT_NE(t.validate().error().find("sample rate -1 is outside 8000-192000"), std::string::npos);
  t.sampleRate = 48000;
  t.tracks["Song"].push_back({20, 1});
  EXPECT_NE(t.validate().error().find("is not before the end event"), std::string::npos);
}

// Tracks too large to keep are refused before the level could build a dot for each event.
TEST(BeatTrack, RefusesMoreEventsThanATrackMayHold) {
  auto taps = [](size_t n) {
    std::string events;
    events.reserve(n * 12);
    for (size_t i = 0; i < n; ++i) events += "[" + std::to_string(i) + ", 1], ";
    return doc(events + "[" + std::to_string(n) + ", 100]");
  };
  auto atLimit = BeatTrack::parse(taps(BeatTrack::kMaxEvents - 1), "Song");
  ASSERT_TRUE(atLimit.ok()) << atLimit.error();
  EXPECT_EQ(atLimit->events().size(), BeatTrack::kMaxEvents);

  auto over = BeatTrack::parse(taps(BeatTrack::kMaxEvents), "Song");
  ASSERT_FALSE(over.ok());
  EXPECT_NE(over.error().find("more than the 100000 events a track may hold"), std::string::npos) << over.error();

  // Two million taps are refused by their size alone, before they are read.
  const std::string huge = taps(2000000);
  auto refused = BeatTrack::parse(huge, "Song");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find(std::to_string(huge.size()) + " bytes, more than a track of 100000 events needs"),
            std::string::npos)
      << refused.error();

  // The limit counts every track, not only the one played.
  BeatTrack t;
  t.name = "Song";
  t.sampleRate = 48000;
  t.tracks["Song"] = {{0, 1}, {10, 100}};
  t.tracks["Accents"].assign(BeatTrack::kMaxEvents, BeatEvent{0, 7});
  EXPECT_NE(t.validate().error().find("100002 events, more than the 100000"), std::string::npos)
      << t.validate().error();
}

// A hostile document nesting an event a million levels deep is refused by its depth; its
// message describes the event instead of writing it out (which would recurse once per level).
TEST(BeatTrack, RefusesDeepNestingWithoutWritingItOut) {
  const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
  auto t = BeatTrack::parse(doc(deep + ", [300, 100]"), "Song");
  ASSERT_FALSE(t.ok());
  EXPECT_NE(t.error().find("nested deeper than 64 levels"), std::string::npos) << t.error();
  EXPECT_LT(t.error().size(), 200u);

  const std::string shallow = std::string(40, '[') + std::string(40, ']');
  auto described = BeatTrack::parse(doc(shallow + ", [300, 100]"), "Song");
  ASSERT_FALSE(described.ok());
  EXPECT_NE(described.error().find("in whole numbers but an array of 1 entry"), std::string::npos) << described.error();
}

TEST(BeatTrack, WrittenTrackReadsBackTheSame) {
  BeatTrack t;
  t.name = "Round \"Trip\"";
  t.audioKey = "Assets/_Resources/Level/Music/Round.ogg";
  t.sampleRate = 44100;
  t.tracks[t.name] = {{0, 1}, {441, 8}, {882, 49}, {1323, 49}, {2000, 100}};
  t.tracks["Accents"] = {};
  const auto path = std::filesystem::temp_directory_path() / "rb_beattrack_roundtrip.json";
  ASSERT_TRUE(t.writeFile(path.string()).ok());
  auto back = BeatTrack::readFile(path.string(), t.name);
  std::filesystem::remove(path);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->sampleRate, t.sampleRate);
  EXPECT_EQ(back->audioKey, t.audioKey);
  EXPECT_EQ(back->tracks, t.tracks);

  auto missing = BeatTrack::readFile(path.string(), "Gone");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("beat track \"Gone\": cannot open"), std::string::npos);
}

}  // namespace
}  // namespace rb
