// The player's own music through the real program: files imported from the command line or
// dropped on the window, played to their results, still there with their records after a
// restart; refused files say why and change nothing of the player's. Every built-in song's
// audio, imported as a player would, plays to its end with every star in both modes.
#include <fstream>
#include <regex>
#include <string>
#include <tuple>

#include "GameRun.h"
#include "support/SyntheticSong.h"

namespace rb::test {
namespace {

// The song's musicPath from the import command's line for it; empty when it was refused.
std::string ImportedAs(const std::string& output, const std::string& file) {
  std::smatch m;
  const std::regex line(std::regex_replace(file, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                        R"(: .* id \d+ \((lib[0-9a-f]{16})\))");
  return std::regex_search(output, m, line) ? m[1].str() : std::string();
}

// Checks the report of an auto-played run of `song`: finished, every star (three a loop), no
// death.
void ExpectPlaysThrough(const RunResult& r, const fs::path& report, const std::string& song, bool endless = false) {
  ASSERT_FALSE(r.timedOut) << "the run never ended\n" << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  auto parsed = readJsonFile(report.string());
  ASSERT_TRUE(parsed) << "no report\n" << r.output;
  EXPECT_EQ(json::getString(*parsed, "song"), song);
  EXPECT_EQ(json::getString(*parsed, "outcome"), "finished");
  EXPECT_EQ(json::getInt(*parsed, "stars"), endless ? 9 : 3);
  const Json* deaths = json::member(*parsed, "deaths");
  ASSERT_TRUE(deaths && deaths->is_array());
  EXPECT_TRUE(deaths->empty()) << deaths->dump();
}

class ImportTest : public GameRunTest {
 protected:
  fs::path Groove() {
    const fs::path path = file("My Groove.wav");
    if (!fs::exists(path)) {
      EXPECT_TRUE(WriteWav(path.string(), MakeGroove(120, 45)));
    }
    return path;
  }
};

TEST_F(ImportTest, AnImportedSongPlaysToItsResultsAndIsStillThereWithItsRecordAfterARestart) {
  const fs::path song = Groove();
  RunResult imported = Run({"import", song.string()});
  ASSERT_EQ(imported.status, 0) << imported.output;
  EXPECT_TRUE(std::regex_search(imported.output, std::regex(R"("My Groove", 1(19|20)\.\d BPM, 0:45, id 1000000 )")))
      << imported.output;
  const std::string musicPath = ImportedAs(imported.output, song.string());
  ASSERT_FALSE(musicPath.empty()) << imported.output;

  const fs::path report = file("report.json");
  ExpectPlaysThrough(Run({"--headless", "--song", musicPath, "--report", report.string()}, {}, true), report,
                     musicPath);
  const fs::path profile = dataDir() / "profile.sqlite3";
  EXPECT_EQ(ProfileValue(profile, "NormalPatternStar_" + musicPath), "3");
  const std::optional<std::string> best = ProfileValue(profile, "MaxScore_" + musicPath);
  ASSERT_TRUE(best);
  EXPECT_GT(std::stoi(*best), 0);

  // A new launch finds the song in its library, its record as it was; importing it again
  // gives the same song.
  RunResult again = Run({"--headless", "--seconds", "5", "--song", musicPath}, {}, true);
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_NE(LogText().find("library: 1 songs"), std::string::npos) << LogText();
  EXPECT_EQ(ProfileValue(profile, "MaxScore_" + musicPath), best);
  RunResult twice = Run({"import", song.string()}, {}, true);
  EXPECT_EQ(twice.status, 0) << twice.output;
  EXPECT_NE(twice.output.find("already in the library"), std::string::npos) << twice.output;
  EXPECT_EQ(ImportedAs(twice.output, song.string()), musicPath);
}

TEST_F(ImportTest, AFileDroppedOnTheWindowJoinsTheLibraryAndPlays) {
  const fs::path song = Groove();
  // The card follows the file while the game goes on.
  const UiDump during = DumpAt(3, {At(1, "drop " + song.string())});
  const Widget* title = during.find("ImportCardUIPanel/goCard/Title");
  const Widget* message = during.find("ImportCardUIPanel/goCard/Message");
  ASSERT_TRUE(title && message) << during.describe();
  EXPECT_EQ(title->text, "Adding your song");
  EXPECT_EQ(message->text, "My Groove.wav");
  // The import runs on a worker while the game goes on; quitting lets the file being imported
  // finish.
  RunResult dropped = Run({"--headless", "--seconds", "40"}, {At(1, "drop " + song.string())});
  ASSERT_EQ(dropped.status, 0) << dropped.output;
  std::string musicPath;
  for (const auto& e : fs::directory_iterator(dataDir() / "library")) {
    auto meta = readJsonFile((e.path() / "song.json").string());
    ASSERT_TRUE(meta) << e.path() << "\n" << LogText();
    EXPECT_EQ(json::getString(*meta, "title"), "My Groove");
    musicPath = json::getString(*meta, "musicPath");
  }
  ASSERT_FALSE(musicPath.empty()) << LogText();
  const fs::path report = file("report.json");
  ExpectPlaysThrough(Run({"--headless", "--song", musicPath, "--report", report.string()}, {}, true), report,
                     musicPath);
}

TEST_F(ImportTest, RefusedFilesSayWhyLeaveTheStatusOneAndChangeNothingOfThePlayers) {
  SeedProfile({{"PlayerPlayMusicID_", "string", "GlassGarden"}, {"KEY_LOGIN_TIME", "int", "3"}});
  std::ofstream(file("notes.txt")) << "a shopping list\n";
  ASSERT_TRUE(WriteWav(file("quiet.wav").string(), MakeUnsteady(40, false)));
  const fs::path song = Groove();
  RunResult r =
      Run({"import", file("notes.txt").string(), file("quiet.wav").string(), file("gone.mp3").string(), song.string()});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("notes.txt: refused: not an audio file"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("quiet.wav: refused: "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("gone.mp3: refused: the file is not there"), std::string::npos) << r.output;
  EXPECT_FALSE(ImportedAs(r.output, song.string()).empty()) << r.output;
  EXPECT_EQ(std::distance(fs::directory_iterator(dataDir() / "library"), fs::directory_iterator()), 1);
  EXPECT_EQ(ProfileValue(dataDir() / "profile.sqlite3", "PlayerPlayMusicID_"), "GlassGarden");
  EXPECT_EQ(ProfileValue(dataDir() / "profile.sqlite3", "KEY_LOGIN_TIME"), "3");
}

// Every built-in song's audio imported as a player's file and auto-played in normal and
// endless mode.
using Case = std::tuple<std::string, bool>;  // musicPath of the built-in song, endless

class ImportedBuiltInSongTest : public GameRunTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ImportedBuiltInSongTest, PlaysToTheEndWithEveryStarAndNoDeath) {
  const auto& [builtIn, endless] = GetParam();
  const fs::path audio = fs::path(RB_CONTENT_DIR) / "songs" / (builtIn + ".ogg");
  RunResult imported = Run({"import", audio.string()});
  ASSERT_EQ(imported.status, 0) << imported.output;
  const std::string musicPath = ImportedAs(imported.output, audio.string());
  ASSERT_FALSE(musicPath.empty()) << imported.output;
  const fs::path report = file("report.json");
  std::vector<std::string> args{"--headless", "--song", musicPath, "--report", report.string()};
  if (endless) args.push_back("--endless");
  ExpectPlaysThrough(Run(args, {}, true), report, musicPath, endless);
}

std::vector<Case> Cases() {
  std::vector<Case> out;
  for (const SongRow& s : BuiltInSongs())
    for (bool endless : {false, true}) out.emplace_back(s.musicPath, endless);
  return out;
}

INSTANTIATE_TEST_SUITE_P(EverySong, ImportedBuiltInSongTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::get<0>(info.param) + (std::get<1>(info.param) ? "_Endless" : "_Normal");
                         });

}  // namespace
}  // namespace rb::test
