// --record and --replay in the real program: a run recorded at one frame rate replays at
// others with the same report (every field but the frame count, the frame times and the music
// drift, which belong to the frames), for an auto-played run and a scripted human-like one; a
// recording of another game version or another version of its song is refused, saying so.
#include <algorithm>
#include <fstream>
#include <random>
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

// Reads the song's beat file and turns each event's sample position into seconds: with a
// sampleRate of 44100, position 22050 becomes 0.5. The int beside it is the event's payload. A
// missing file, a missing track or a rate that is not above zero gives an empty list, so callers
// must check for that before relying on it.
std::vector<std::pair<double, int>> BeatEvents(const std::string& musicPath) {
  std::vector<std::pair<double, int>> out;
  auto beats = readJsonFile(std::string(RB_CONTENT_DIR) + "/beats/" + musicPath + ".json");
  if (!beats) return out;
  const double rate = json::getFloat(*beats, "sampleRate");
  const Json* tracks = json::member(*beats, "tracks");
  const Json* events = tracks ? json::member(*tracks, musicPath) : nullptr;
  if (!events || !events->is_array() || !(rate > 0)) return out;
  for (const auto& e : *events) out.emplace_back(e[0].get<double>() / rate, e[1].get<int>());
  return out;
}

class ReplayRunTest : public QuietHomeRunTest {
 protected:
  void SetUp() override {
    QuietHomeRunTest::SetUp();
    const auto songs = BuiltInSongs();
    ASSERT_GE(songs.size(), 2u);
    song = songs[1].musicPath;
  }
  // A report that cannot be read fails the test here without stopping it, and the caller gets a
  // null Json.
  Json Report(const std::string& name) {
    auto j = readJsonFile(file(name).string());
    EXPECT_TRUE(j) << name;
    return j ? *j : Json{};
  }
  // Replays the recording at each rate and checks its report against the original's.
  void ExpectSameReplays(const Json& original, const std::vector<const char*>& rates) {
    // Needs run.rec already written by the caller. The rate is text because it serves both as the
    // --fps argument and in the report's name: "30" writes replay-30.json. A replay that exits
    // with an error returns from this helper, so the remaining rates are not tried.
    for (const char* fps : rates) {
      SCOPED_TRACE(fps);
      const std::string name = std::string("replay-") + fps + ".json";
      RunResult r =
          Run({"--headless", "--replay", file("run.rec").string(), "--report", file(name).string(), "--fps", fps});
      ASSERT_EQ(r.status, 0) << r.output;
      Json replayed = Report(name);
      // The walk follows the original's keys: a field missing from the replay reads as null and
      // fails against any real value, while one found only in the replay goes unnoticed.
      for (const auto& [key, value] : original.items()) {
        if (key == "frames" || key == "frameTimeMs" || key == "musicDriftMs") continue;
        EXPECT_EQ(replayed[key], value) << key;
      }
    }
  }
  std::string song;
};

TEST_F(ReplayRunTest, AnAutoPlayedRunReplaysFieldForFieldAtOtherFrameRates) {
  RunResult r = Run({"--headless", "--song", song, "--report", file("run.json").string(), "--record",
                     file("run.rec").string(), "--fps", "60"});
  ASSERT_EQ(r.status, 0) << r.output;
  const Json original = Report("run.json");
  ASSERT_EQ(original["outcome"], "finished");
  // Guards against a comparison that would pass because hardly anything was played.
  ASSERT_GT(original["hits"].size(), 20u);
  ExpectSameReplays(original, {"30", "240"});
}

TEST_F(ReplayRunTest, AHumanLikeRunWithUnevenTapsReplaysTheSameAtOtherFrameRates) {
  const auto events = BeatEvents(song);
  ASSERT_FALSE(events.empty());
  auto tuning = readJsonFile(std::string(RB_CONTENT_DIR) + "/data/tuning.json");
  ASSERT_TRUE(tuning);
  const double leadIn = json::getFloat(*tuning, "delayTime");
  UiDump home = DumpAt(1.5, {}, {"--song", song});
  const Widget* play = home.find("InternalStartPlayUIPanel/PlayButton");
  ASSERT_TRUE(play) << home.describe();
  constexpr double kPlayAt = 2.5;
  std::vector<std::string> script{ClickLine(kPlayAt, home.freeSpot(*play))};
  // Every dot tapped up to 40 ms off, either way (a fixed seed: the same run each time).
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> noise(-0.040, 0.040);
  for (size_t i = 0; i < events.size(); ++i) {
    const auto [t, payload] = events[i];
    // Event times count from the start of the song, which comes the lead-in after the play click:
    // with a lead-in of 2 s, an event at 3.0 s is due at 2.5 + 2 + 3.0 = 7.5 s.
    const double at = kPlayAt + leadIn + t;
    if (payload == 1 || (payload >= 24 && payload <= 32) || payload == 80 || payload == 88)
      script.push_back(At(at + noise(rng), "key space"));
    // Consecutive events with the same payload in this range form one hold. For 50, 50, 50 at 4.0,
    // 4.2 and 4.4 s, the key goes down around 4.0 and up at 4.4; only the press is given noise.
    if (payload >= 49 && payload <= 64) {
      size_t last = i;
      while (last + 1 < events.size() && events[last + 1].second == payload) ++last;
      script.push_back(At(at + noise(rng), "keydown space"));
      script.push_back(At(kPlayAt + leadIn + events[last].first, "keyup space"));
      // Skips the events the hold has covered, so that they do not start holds of their own.
      i = last;
    }
  }
  RunResult r = Run({"--headless", "--song", song, "--by-hand", "--report", file("run.json").string(), "--record",
                     file("run.rec").string(), "--fps", "60"},
                    script);
  ASSERT_EQ(r.status, 0) << r.output;
  const Json original = Report("run.json");
  ASSERT_GT(original["hits"].size(), 10u) << original.dump();
  // Both extremes start at zero, so errors of -31, 12 and 28 ms leave early at -31 and late at 28.
  // Passing both limits shows that the scripted offsets reached the recorded hits; the replays get
  // no script and must reproduce them from the recording alone.
  double early = 0, late = 0;
  for (const Json& h : original["hits"]) {
    early = std::min(early, h["errorMs"].get<double>());
    late = std::max(late, h["errorMs"].get<double>());
  }
  EXPECT_LT(early, -25) << "the taps are uneven";
  EXPECT_GT(late, 25);
  ExpectSameReplays(original, {"30", "144"});
}

TEST_F(ReplayRunTest, ARecordingOfAnotherGameOrSongVersionIsRefused) {
  RunResult r =
      Run({"--headless", "--song", song, "--report", file("run.json").string(), "--record", file("run.rec").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  auto rec = readJsonFile(file("run.rec").string());
  ASSERT_TRUE(rec) << r.output;
  // Each case alters a single field of a recording that was just made, so the refusal can be put
  // down to that field. The exit status differs too: 1 for the song's version, 2 for the game
  // version and the format.
  struct Case {
    const char* what;
    const char* key;
    Json value;
    int status;
    const char* says;
  } cases[] = {
      {"game version", "version", "0.0.1", 2, "recorded by version 0.0.1"},
      {"song version", "track", "0000000000000000", 1, "another version of the song"},
      {"format", "format", 99, 2, "format 99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json changed = *rec;
    changed[c.key] = c.value;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game opens it.
    std::ofstream(file("changed.rec")) << changed.dump();
    RunResult refused = Run({"--headless", "--replay", file("changed.rec").string()});
    EXPECT_EQ(refused.status, c.status) << refused.output;
    EXPECT_NE(refused.output.find(c.says), std::string::npos) << refused.output;
  }
}

}  // namespace
}  // namespace rb::test
