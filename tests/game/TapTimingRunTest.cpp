// The real program judges a key press at the moment it happened: a song played by hand from a
// script, through the SDL input backend, gives the same report of hits (grades and timing
// errors) at 30 and at 240 frames a second, and each error is the script's own offset.
#include <cmath>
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

class TapTimingRunTest : public QuietHomeRunTest {};

TEST_F(TapTimingRunTest, AScriptedSongGivesTheSameHitsAtThirtyAndTwoHundredFortyFramesASecond) {
  const auto songs = BuiltInSongs();
  ASSERT_GE(songs.size(), 2u);
  const std::string song = songs[1].musicPath;
  const auto events = BeatEvents(song);
  ASSERT_FALSE(events.empty());
  auto tuning = readJsonFile(std::string(RB_CONTENT_DIR) + "/data/tuning.json");
  ASSERT_TRUE(tuning);
  const double leadIn = json::getFloat(*tuning, "delayTime");

  UiDump home = DumpAt(1.5, {}, {"--song", song});
  const Widget* play = home.find("InternalStartPlayUIPanel/PlayButton");
  ASSERT_TRUE(play) << home.describe();
  // The play control starts the run on its release, a frame after this press; the run's clock
  // then starts at the press's frame (2.5 s is a whole number of frames at both rates).
  constexpr double kPlayAt = 2.5;
  std::vector<std::string> script{ClickLine(kPlayAt, home.freeSpot(*play))};
  // Lone dots are tapped 30 ms late, 70 ms early or on the beat in turn; dots close to their
  // neighbours, and long presses, on the beat.
  const double offsets[] = {0.030, -0.070, 0.0};
  std::vector<double> expected;  // each judged press's offset, in order
  int turn = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    const auto [t, payload] = events[i];
    const double at = kPlayAt + leadIn + t;
    const bool dot = payload == 1 || (payload >= 24 && payload <= 32) || payload == 80 || payload == 88;
    if (dot) {
      const bool lone =
          (i == 0 || t - events[i - 1].first > 0.3) && (i + 1 == events.size() || events[i + 1].first - t > 0.3);
      const double off = lone ? offsets[turn++ % 3] : 0.0;
      script.push_back(At(at + off, "key space"));
      expected.push_back(off);
    }
    if (payload >= 49 && payload <= 64) {
      size_t last = i;
      while (last + 1 < events.size() && events[last + 1].second == payload) ++last;
      script.push_back(At(at, "keydown space"));
      script.push_back(At(kPlayAt + leadIn + events[last].first, "keyup space"));
      expected.push_back(0.0);
      i = last;
    }
  }
  ASSERT_GT(turn, 6) << "the song has lone dots to tap off the beat";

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
