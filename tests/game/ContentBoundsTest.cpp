// Content beyond the bounds the game keeps, through the real program: a beat track at a sample
// rate of 1 (whose long presses once built millions of nodes) and a song whose speed is 0 (a
// run that finished on its first frame with three stars and a payout), and a beat track that
// names music the catalogue lacks (the music beside it, loaded meanwhile, is not played in its
// place). A reported run of each is refused with the song and the reason.
#include <fstream>
#include <string>

#include "GameRun.h"
#include "platform/core/Sha256.h"

namespace rb::test {
namespace {

class ContentBoundsTest : public GameRunTest {
 protected:
  // A copy of the built content (links to its files) where the file of `key` holds `bytes`,
  // with the manifest's digest to match.
  fs::path ContentWith(const std::string& key, const std::string& bytes) {
    const fs::path dir = file("content");
    fs::remove_all(dir);
    for (const auto& e : fs::recursive_directory_iterator(RB_CONTENT_DIR)) {
      const fs::path to = dir / fs::relative(e.path(), RB_CONTENT_DIR);
      if (e.is_directory())
        fs::create_directories(to);
      else if (e.path().filename() != "manifest.json")
        fs::create_symlink(e.path(), to);
    }
    Json manifest = *readJsonFile((fs::path(RB_CONTENT_DIR) / "manifest.json").string());
    Json& entry = manifest["assets"][key];
    const std::string name = json::getString(entry, "file");
    fs::remove(dir / name);
    std::ofstream(dir / name, std::ios::binary) << bytes;
    entry["sha256"] = Sha256::hex(bytes);
    entry["size"] = bytes.size();
    std::ofstream(dir / "manifest.json") << manifest.dump(2);
    return dir;
  }
};

TEST_F(ContentBoundsTest, AReportedRunOfASongBeyondTheBoundsIsRefusedWithItsReason) {
  Json track = *readJsonFile((fs::path(RB_CONTENT_DIR) / "beats/NeonCauseway.json").string());
  Json elsewhere = track;
  elsewhere["audio"] = "Assets/_Resources/Level/Music/Nowhere.ogg";
  track["sampleRate"] = 1;
  Json songs = *readJsonFile((fs::path(RB_CONTENT_DIR) / "data/datatable_level.json").string());
  std::string id;
  for (auto& [key, row] : songs.items())
    if (json::getString(row, "musicPath") == "NeonCauseway") {
      row["baseSpeed"] = 0;
      id = key;
    }
  ASSERT_FALSE(id.empty());
  // A beat track out of bounds refuses the run with its reason in the report; a song the table
  // refuses is no song that --song can name, a usage mistake whose reason the log gives.
  struct Case {
    std::string name, key, bytes, reason;
    int status;
  };
  const Case cases[] = {
      {"sample rate of 1", "Assets/_Resources/Level/Music/NeonCauseway.asset", track.dump(),
       "beat track \"NeonCauseway\": sample rate 1 is outside 8000-192000", 1},
      {"speed of 0", "Assets/_Data/Json/datatable_level.json", songs.dump(), "baseSpeed 0 is outside", 2},
      {"music named elsewhere", "Assets/_Resources/Level/Music/NeonCauseway.asset", elsewhere.dump(),
       "its music: cannot load \"Assets/_Resources/Level/Music/Nowhere.ogg\"", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path report = file("report.json");
    RunResult r = Run({"--headless", "--song", "NeonCauseway", "--report", report.string(), "--content-dir",
                       ContentWith(c.key, c.bytes).string()},
                      {}, /*keepData=*/false, /*wallSeconds=*/60);
    ASSERT_FALSE(r.timedOut) << "the run never ended\n" << r.output;
    EXPECT_EQ(r.status, c.status) << r.output;
    if (c.status == 2) {
      EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
      EXPECT_NE(r.output.find("--song NeonCauseway"), std::string::npos) << r.output;
      continue;
    }
    auto parsed = readJsonFile(report.string());
    ASSERT_TRUE(parsed) << r.output;
    EXPECT_EQ(json::getString(*parsed, "outcome"), "refused") << parsed->dump();
    EXPECT_NE(json::getString(*parsed, "reason").find(c.reason), std::string::npos) << parsed->dump();
  }
}

}  // namespace
}  // namespace rb::test
