// What a hostile content server left in the cache at an earlier launch, with correct digests:
// the song table and the current song's beat track nested a million levels deep. Every later
// start used to crash on them, even with the server gone; now the program starts on the
// device's own copies, and the cache lets them go.
#include <fstream>
#include <string>

#include "GameRun.h"
#include "platform/core/Sha256.h"

namespace rb::test {
namespace {

const std::string kTableKey = "Assets/_Data/Json/datatable_level.json";
const std::string kTrackKey = "Assets/_Resources/Level/Music/NeonCauseway.asset";

class HostileCacheTest : public GameRunTest {};

TEST_F(HostileCacheTest, DeepPayloadsInTheCacheAreDroppedAndTheGameStartsOnItsOwnContent) {
  // Nothing listens on port 1: the update check fails at once, as with the server gone.
  const std::string server = "http://127.0.0.1:1";
  SeedProfile({{"Catalogue_RemoteUrl", "string", server},
               {"PlayerPlayMusicID_", "string", "NeonCauseway"},
               {"ExternalGuide", "int", "1"},
               {"GuideInternalStart", "int", "1"}});
  const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
  const std::map<std::string, std::string> hostile = {
      {kTableKey, R"({"1": {"id": 1, "musicPath": )" + deep + "}}"},
      {kTrackKey,
       R"({"sampleRate": 48000, "audio": "Assets/_Resources/Level/Audio/NeonCauseway.ogg", "tracks": {"NeonCauseway": [)" +
           deep + ", [48000, 100]]}}"},
  };
  Json manifest = *readJsonFile((fs::path(RB_CONTENT_DIR) / "manifest.json").string());
  const fs::path cache = seedDir() / "cache" / "catalogue";
  fs::create_directories(cache);
  for (const auto& [key, bytes] : hostile) {
    ASSERT_TRUE(manifest["assets"].contains(key)) << key;
    manifest["assets"][key] = {
        {"file", "hostile/" + Sha256::hex(bytes)}, {"size", bytes.size()}, {"sha256", Sha256::hex(bytes)}};
    std::ofstream(cache / Sha256::hex(bytes), std::ios::binary) << bytes;
  }
  const Json applied = {{"url", server + "/production/manifest.json"}, {"manifest", manifest}};
  std::ofstream(cache / "manifest.json") << applied.dump(2);

  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    UiDump home = DumpAt(3, {}, {}, /*keepData=*/start > 1);
    const Widget* song = home.find(kHomeSongName);
    ASSERT_TRUE(song) << "the home screen is up\n" << home.describe() << LogText();
    EXPECT_EQ(song->text, "Neon Causeway");
    for (const auto& [key, bytes] : hostile)
      EXPECT_FALSE(fs::exists(dataDir() / "cache" / "catalogue" / Sha256::hex(bytes))) << key;
    auto left = readJsonFile((dataDir() / "cache" / "catalogue" / "manifest.json").string());
    ASSERT_TRUE(left);
    for (const auto& [key, bytes] : hostile) EXPECT_FALSE((*left)["manifest"]["assets"].contains(key)) << key;
  }
}

}  // namespace
}  // namespace rb::test
