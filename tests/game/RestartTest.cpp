// A quit in the middle of a run, then a second launch over the same data folder: the profile
// keeps what the first launch earned and counts the launch, and each launch's analytics open
// with its "Login".
#include <string>

#include "GameRun.h"

namespace rb::test {
namespace {

using RestartTest = QuietHomeRunTest;

// The first analytics event of those in [from, to) that is not one of the SDK's own "app_" ones.
const Json* firstGameEvent(const std::vector<Json>& records, size_t from, size_t to) {
  for (size_t i = from; i < to && i < records.size(); ++i) {
    const Json& r = records[i];
    if (json::getString(r, "channel") != "analytics" || json::getString(r, "type") != "track") continue;
    if (json::getString(r, "event").rfind("app_", 0) == 0) continue;
    return &r;
  }
  return nullptr;
}

void expectLogin(const Json* record, bool firstOfTheDay) {
  ASSERT_TRUE(record) << "no game event at all";
  EXPECT_EQ(json::getString(*record, "event"), "Login") << record->dump();
  const Json* p = json::member(*record, "properties");
  ASSERT_TRUE(p) << record->dump();
  for (const char* key : {"IsNew", "Isfirstlogin", "LogType", "PushID", "LoginDay"})
    EXPECT_TRUE(json::member(*p, key)) << key << " missing from " << record->dump();
  EXPECT_EQ(json::getString(*p, "LogType"), "App");
  EXPECT_EQ(json::getInt(*p, "PushID", -1), 0);
  EXPECT_EQ(json::getInt(*p, "LoginDay"), 1);
  EXPECT_EQ(json::getBool(*p, "Isfirstlogin", !firstOfTheDay), firstOfTheDay);
}

TEST_F(RestartTest, QuitDuringARunThenRestartKeepsTheProfile) {
  SeedRoleOffersDone();
  std::vector<std::string> script;
  UiDump results = PlayGuideSongToResults(script);
  ASSERT_FALSE(HasFailure());
  const Widget* collect = results.find("SettlementUIPanel/NoThanksButton");
  ASSERT_TRUE(collect) << results.describe();
  const Widget* score = results.find("SettlementUIPanel/ScoreText");
  ASSERT_TRUE(score);
  script.push_back(ClickLine(kGuideResultsAt + 0.1, *collect));
  UiDump next = DumpAt(kGuideResultsAt + 4, script, {"--auto"});
  const Widget* play = next.find("InternalStartPlayUIPanel/PlayButton");
  ASSERT_TRUE(play) << next.describe();
  // A second on, past the half second in which the home screen ignores a play.
  script.push_back(ClickLine(kGuideResultsAt + 5, next.freeSpot(*play)));
  UiDump running = DumpAt(kGuideResultsAt + 13, script, {"--auto"});
  ASSERT_TRUE(running.has("InternalUIController/StopButton")) << "the second song is being played\n"
                                                              << running.describe();
  script.push_back(At(kGuideResultsAt + 13, "quit"));

  // The first launch, ended by the quit mid-song (the time limit is far beyond it).
  RunResult first = Run({"--headless", "--auto", "--seconds", "400"}, script);
  ASSERT_EQ(first.status, 0) << first.output;
  const fs::path profile = dataDir() / "profile.sqlite3";
  const auto gold = ProfileValue(profile, "PlayerGold");
  ASSERT_TRUE(gold);
  EXPECT_NE(*gold, "0");
  const auto songs = BuiltInSongs();
  std::string guidePath;
  for (const auto& s : songs)
    if (s.musicName == results.find("SettlementUIPanel/MusicNameText")->text) guidePath = s.musicPath;
  ASSERT_FALSE(guidePath.empty());
  EXPECT_EQ(ProfileValue(profile, "MaxScore_" + guidePath), score->text);
  EXPECT_EQ(ProfileValue(profile, "KEY_LOGIN_TIME"), "1");
  const size_t firstLaunchRecords = AnalyticsRecords(dataDir()).size();
  ASSERT_GT(firstLaunchRecords, 0u);

  // The second launch over the same folder.
  const fs::path dump = file("second.json");
  RunResult second = Run({"--headless", "--seconds", "3", "--dump-ui", dump.string()}, {}, /*keepData=*/true);
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(ProfileValue(profile, "KEY_LOGIN_TIME"), "2");
  EXPECT_EQ(ProfileValue(profile, "PlayerGold"), gold);
  EXPECT_EQ(ProfileValue(profile, "MaxScore_" + guidePath), score->text);
  EXPECT_EQ(ProfileValue(profile, "GuideInternalStart"), "1");
  auto widgets = readJsonFile(dump.string());
  ASSERT_TRUE(widgets);
  bool coinsShown = false;
  for (const auto& w : (*widgets)["widgets"])
    if (json::getString(w, "path").ends_with("TokensUIPanel/CoinsButton/CoinsText"))
      coinsShown = json::getString(w, "text") == *gold;
  EXPECT_TRUE(coinsShown) << "the currency bar shows the kept gold " << *gold;

  const auto records = AnalyticsRecords(dataDir());
  ASSERT_GT(records.size(), firstLaunchRecords);
  expectLogin(firstGameEvent(records, 0, firstLaunchRecords), true);
  expectLogin(firstGameEvent(records, firstLaunchRecords, records.size()), false);
}

}  // namespace
}  // namespace rb::test
