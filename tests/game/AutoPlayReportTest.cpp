// Every built-in song auto-played by the real program from start-up to its end marker, in normal
// and endless mode, ending with the run report: finished, every star, no death, and the music in
// step with the track in every loop.
#include <string>
#include <tuple>

#include "GameRun.h"

namespace rb::test {
namespace {

using Case = std::tuple<std::string, bool>;  // musicPath, endless

class AutoPlayReportTest : public GameRunTest, public ::testing::WithParamInterface<Case> {};

TEST_P(AutoPlayReportTest, PlaysToTheEndWithEveryStarAndNoDeath) {
  const auto& [song, endless] = GetParam();
  const fs::path report = file("report.json");
  // No game-time limit: the report alone ends the program, and a reported run steps flat out,
  // so even three endless loops take seconds. The wall-clock limit catches a run that never ends.
  std::vector<std::string> args{"--headless", "--auto", "--song", song, "--report", report.string()};
  if (endless) args.push_back("--endless");
  RunResult r = Run(args, {}, /*keepData=*/false, /*wallSeconds=*/120);
  ASSERT_FALSE(r.timedOut) << "the run never ended\n" << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  auto parsed = readJsonFile(report.string());
  ASSERT_TRUE(parsed) << "the program ended without a report\n" << r.output;
  const Json& j = *parsed;
  EXPECT_EQ(json::getString(j, "song"), song);
  EXPECT_EQ(json::getString(j, "outcome"), "finished");
  EXPECT_EQ(json::getBool(j, "endless"), endless);
  const Json* deaths = json::member(j, "deaths");
  ASSERT_TRUE(deaths && deaths->is_array());
  EXPECT_TRUE(deaths->empty()) << deaths->dump();
  const Json* data = json::member(j, "gameData");
  ASSERT_TRUE(data);
  EXPECT_TRUE(json::getBool(*data, "IsSuccess"));
  EXPECT_EQ(json::getInt(*data, "ReviveTime"), 0);
  EXPECT_GT(json::getInt(*data, "Score"), 0);
  if (endless) {
    // Three loops of three stars each.
    EXPECT_EQ(json::getInt(*data, "IfiniteCount"), 2);
    EXPECT_EQ(json::getInt(j, "stars"), 9);
  } else {
    EXPECT_GE(json::getFloat(*data, "Progress"), 1.0f);
    EXPECT_EQ(json::getInt(j, "stars"), 3);
  }
  EXPECT_GT(json::getInt(j, "frames"), 0);
  // The music clock against the railway's place in the song, loop by loop: each loop, however
  // fast, meets its music on its first beat and stays with it.
  const Json* drift = json::member(j, "musicDriftMs");
  ASSERT_TRUE(drift && drift->is_array()) << j.dump(2);
  ASSERT_EQ(drift->size(), endless ? 3u : 1u) << drift->dump();
  for (size_t loop = 0; loop < drift->size(); ++loop) {
    ASSERT_TRUE((*drift)[loop].is_number());
    EXPECT_LT((*drift)[loop].get<double>(), 3.0) << "loop " << loop + 1 << " drifts from its music";
  }
}

std::vector<Case> Cases() {
  std::vector<Case> out;
  for (const auto& s : BuiltInSongs())
    for (bool endless : {false, true}) out.emplace_back(s.musicPath, endless);
  return out;
}

INSTANTIATE_TEST_SUITE_P(BuiltInSongs, AutoPlayReportTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::get<0>(info.param) + (std::get<1>(info.param) ? "_Endless" : "_Normal");
                         });

TEST(SongTableTest, HasBuiltInSongsToPlay) {
  // Without this the table-driven runs above would silently play nothing.
  EXPECT_GE(BuiltInSongs().size(), 3u);
}

}  // namespace
}  // namespace rb::test
