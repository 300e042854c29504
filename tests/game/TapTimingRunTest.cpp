// The real program judges a key press at the moment it happened: a song played by hand from a
// script, through the SDL input backend, gives the same report of hits (grades and timing
// errors) at 30 and at 240 frames a second, and each error is the script's own offset.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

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

// A song played by hand from a script: lone dots tapped 30 ms late, 70 ms early or on the beat
// in turn; dots close to their neighbours, and long presses, on the beat.
struct ByHand {
  std::string song;
  std::vector<std::string> script;
  std::vector<double> expected;  // each judged press's offset, in order
  int offBeat = 0;               // lone dots tapped
  double endAt = 0;              // when the song's end marker is reached, in seconds from start-up
};

class TapTimingRunTest : public QuietHomeRunTest {
 protected:
  ByHand ByHandRun() {
    ByHand h;
    const auto songs = BuiltInSongs();
    if (songs.size() < 2) {
      ADD_FAILURE() << "two built-in songs";
      return h;
    }
    h.song = songs[1].musicPath;
    const auto events = BeatEvents(h.song);
    auto tuning = readJsonFile(std::string(RB_CONTENT_DIR) + "/data/tuning.json");
    if (events.empty() || !tuning) {
      ADD_FAILURE() << "the song's beats and the tuning";
      return h;
    }
    const double leadIn = json::getFloat(*tuning, "delayTime");
    UiDump home = DumpAt(1.5, {}, {"--song", h.song});
    const Widget* play = home.find("InternalStartPlayUIPanel/PlayButton");
    if (!play) {
      ADD_FAILURE() << home.describe();
      return h;
    }
    // The play control starts the run on its release, a frame after this press; the run's clock
    // then starts at the press's frame (2.5 s is a whole number of frames at both rates).
    constexpr double kPlayAt = 2.5;
    h.script = {ClickLine(kPlayAt, home.freeSpot(*play))};
    const double offsets[] = {0.030, -0.070, 0.0};
    for (size_t i = 0; i < events.size(); ++i) {
      const auto [t, payload] = events[i];
      const double at = kPlayAt + leadIn + t;
      h.endAt = std::max(h.endAt, at);
      const bool dot = payload == 1 || (payload >= 24 && payload <= 32) || payload == 80 || payload == 88;
      if (dot) {
        const bool lone =
            (i == 0 || t - events[i - 1].first > 0.3) && (i + 1 == events.size() || events[i + 1].first - t > 0.3);
        const double off = lone ? offsets[h.offBeat++ % 3] : 0.0;
        h.script.push_back(At(at + off, "key space"));
        h.expected.push_back(off);
      }
      if (payload >= 49 && payload <= 64) {
        size_t last = i;
        while (last + 1 < events.size() && events[last + 1].second == payload) ++last;
        h.script.push_back(At(at, "keydown space"));
        h.script.push_back(At(kPlayAt + leadIn + events[last].first, "keyup space"));
        h.expected.push_back(0.0);
        i = last;
      }
    }
    return h;
  }
};

TEST_F(TapTimingRunTest, AScriptedSongGivesTheSameHitsAtThirtyAndTwoHundredFortyFramesASecond) {
  const ByHand h = ByHandRun();
  ASSERT_FALSE(HasFailure());
  const std::string& song = h.song;
  const std::vector<std::string>& script = h.script;
  const std::vector<double>& expected = h.expected;
  ASSERT_GT(h.offBeat, 6) << "the song has lone dots to tap off the beat";

  std::vector<Json> reports;
  for (const char* fps : {"30", "240"}) {
    SCOPED_TRACE(fps);
    const std::string report = file(std::string("report-") + fps + ".json").string();
    RunResult r = Run({"--headless", "--song", song, "--by-hand", "--report", report, "--fps", fps}, script);
    ASSERT_EQ(r.status, 0) << r.output;
    auto j = readJsonFile(report);
    ASSERT_TRUE(j) << r.output;
    EXPECT_EQ((*j)["outcome"], "finished");
    EXPECT_TRUE((*j)["deaths"].empty()) << (*j)["deaths"].dump();
    const Json& hits = (*j)["hits"];
    ASSERT_EQ(hits.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      // Script times and SDL's stamps are whole milliseconds.
      EXPECT_NEAR(hits[i]["errorMs"].get<double>(), expected[i] * 1000, 1.6) << "hit " << i;
      // The perfect window is 50 ms either side.
      EXPECT_EQ(hits[i]["grade"], std::abs(expected[i]) > 0.05 ? 2 : 1) << "hit " << i;
    }
    reports.push_back(*j);
  }
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0]["gameData"]["Score"], reports[1]["gameData"]["Score"]);
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(reports[0]["hits"][i]["grade"], reports[1]["hits"][i]["grade"]) << "hit " << i;
}

// The results screen's timing line says what the run's report says, for the same run played by
// hand off the beat.
TEST_F(TapTimingRunTest, TheResultsShowTheTimingOfTheRunsReport) {
  const ByHand h = ByHandRun();
  ASSERT_FALSE(HasFailure());
  const std::string report = file("report.json").string();
  RunResult r = Run({"--headless", "--song", h.song, "--by-hand", "--report", report}, h.script);
  ASSERT_EQ(r.status, 0) << r.output;
  auto j = readJsonFile(report);
  ASSERT_TRUE(j) << r.output;
  ASSERT_EQ((*j)["outcome"], "finished");
  const Json& t = (*j)["timing"];
  ASSERT_GT(t["great"].get<int>(), 0) << "the 70 ms early taps are great";

  UiDump results = DumpAt(h.endAt + 8, h.script, {"--song", h.song});
  const Widget* mean = results.find("SettlementUIPanel/TimingLine/TimingMeanText");
  const Widget* counts = results.find("SettlementUIPanel/TimingLine/TimingCountsText");
  ASSERT_TRUE(mean && counts) << results.describe();
  char want[64];
  std::snprintf(want, sizeof want, "Timing %+ld ms, spread %ld ms", std::lround(t["meanMs"].get<double>()),
                std::lround(t["spreadMs"].get<double>()));
  EXPECT_EQ(mean->text, want);
  EXPECT_EQ(counts->text, std::to_string(t["perfect"].get<int>()) + " perfect · " +
                              std::to_string(t["great"].get<int>()) + " great · streak " +
                              std::to_string(t["longestStreak"].get<int>()));
  EXPECT_LT(std::lround(t["meanMs"].get<double>()), 0) << "a third of the lone taps 70 ms early, a third 30 ms late";
}

// The profile's visual offset moves only where the notes are drawn: the same song played by
// hand gives the same report, hit for hit, with it as without.
TEST_F(TapTimingRunTest, TheProfilesVisualOffsetChangesNotASingleJudgement) {
  const ByHand h = ByHandRun();
  ASSERT_FALSE(HasFailure());
  std::vector<Json> reports;
  for (const char* ms : {"0", "120"}) {
    SCOPED_TRACE(ms);
    SeedProfile({{"VisualOffsetMs_", "int", ms}});
    const std::string report = file(std::string("report-") + ms + ".json").string();
    RunResult r = Run({"--headless", "--song", h.song, "--by-hand", "--report", report}, h.script);
    ASSERT_EQ(r.status, 0) << r.output;
    auto j = readJsonFile(report);
    ASSERT_TRUE(j) << r.output;
    EXPECT_EQ((*j)["outcome"], "finished");
    reports.push_back(*j);
  }
  ASSERT_EQ(reports[0]["hits"].size(), h.expected.size());
  EXPECT_EQ(reports[1]["hits"], reports[0]["hits"]);
  EXPECT_EQ(reports[1]["gameData"], reports[0]["gameData"]);
  EXPECT_EQ(reports[1]["deaths"], reports[0]["deaths"]);
}

TEST_F(TapTimingRunTest, TheProfilesAudioOffsetMakesTapsThatLateOnTheBeat) {
  const auto songs = BuiltInSongs();
  ASSERT_GE(songs.size(), 2u);
  const std::string song = songs[1].musicPath;
  const auto events = BeatEvents(song);
  ASSERT_FALSE(events.empty());
  auto tuning = readJsonFile(std::string(RB_CONTENT_DIR) + "/data/tuning.json");
  ASSERT_TRUE(tuning);
  const double leadIn = json::getFloat(*tuning, "delayTime");
  // Sound heard 60 ms late, and every tap that late: outside the perfect window without the
  // offset, on the beat with it.
  SeedProfile({{"AudioOffsetMs_", "int", "60"}});
  UiDump home = DumpAt(1.5, {}, {"--song", song});
  const Widget* play = home.find("InternalStartPlayUIPanel/PlayButton");
  ASSERT_TRUE(play) << home.describe();
  constexpr double kPlayAt = 2.5;
  std::vector<std::string> script{ClickLine(kPlayAt, home.freeSpot(*play))};
  // The first few dots while they come alone, then the run is left to die.
  for (size_t i = 0; i + 1 < events.size() && script.size() < 6; ++i) {
    const auto [t, payload] = events[i];
    const bool lone = (i == 0 || t - events[i - 1].first > 0.3) && events[i + 1].first - t > 0.3;
    if (!lone) break;
    if (payload == 1 || (payload >= 24 && payload <= 32))
      script.push_back(At(kPlayAt + leadIn + t + 0.060, "key space"));
  }
  const std::string report = file("report.json").string();
  RunResult r = Run({"--headless", "--song", song, "--by-hand", "--report", report}, script);
  ASSERT_EQ(r.status, 0) << r.output;
  auto j = readJsonFile(report);
  ASSERT_TRUE(j) << r.output;
  const Json& hits = (*j)["hits"];
  ASSERT_GE(hits.size(), 1u) << j->dump();
  for (const Json& h : hits) {
    EXPECT_NEAR(h["errorMs"].get<double>(), 0.0, 1.6);
    EXPECT_EQ(h["grade"], 1);
  }
}

}  // namespace
}  // namespace rb::test
