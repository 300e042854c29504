// The songgen program itself: the same song comes out byte for byte the same, and command-line
// mistakes are told apart from failures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ContentManifest.h"
#include "SongGenerator.h"
#include "platform/assets/BeatTrack.h"

namespace rb::songgen {
namespace {

namespace fs = std::filesystem;

int run(const std::string& args) {
  const std::string cmd = std::string(RB_SONGGEN_EXE) + " " + args + " > /dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kTable = std::string(RB_DATA_DIR) + "/datatable_level.json";

TEST(Songgen, SameSongTwiceGivesTheSameBytes) {
  const fs::path base = fs::temp_directory_path() / ("rb_songgen_determinism_" + std::to_string(getpid()));
  fs::remove_all(base);
  // Styles with different voices: swung funk with a partner section, the piano ballad, and the
  // bossa with its seeded plucked strings, strummed a few milliseconds apart.
  const std::pair<std::string, std::string> songs[] = {{"CopperGroove", "icon_copper_groove"},
                                                       {"GlassGarden", "icon_glass_garden"},
                                                       {"VerandaRain", "icon_veranda_rain"}};
  for (const auto& [song, icon] : songs) {
    SCOPED_TRACE(song);
    for (const char* dir : {"a", "b"}) {
      const fs::path out = base / dir;
      ASSERT_EQ(run("song --table " + kTable + " --song " + song + " --max-seconds 14 --out " + out.string() +
                    " --notes " + (out / "notes").string()),
                0);
    }
    for (const std::string& file :
         {ContentManifest::songFile(song), ContentManifest::beatFile(song), ContentManifest::previewFile(song),
          ContentManifest::iconFile(icon), "notes/" + SongGenerator::notesFile(song)}) {
      const std::string a = bytes(base / "a" / file), b = bytes(base / "b" / file);
      EXPECT_FALSE(a.empty()) << file;
      EXPECT_TRUE(a == b) << file << " differs between two runs";
    }
    // A short render is still a complete, valid song.
    auto track = BeatTrack::readFile((base / "a" / ContentManifest::beatFile(song)).string(), song);
    EXPECT_TRUE(track.ok()) << track.error();
  }
  fs::remove_all(base);
}

TEST(Songgen, UsageErrorsAndFailuresHaveTheirOwnStatus) {
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run("song --table " + kTable), 2);
  EXPECT_EQ(run("bogus"), 2);
  const fs::path out = fs::temp_directory_path() / "rb_songgen_fail";
  EXPECT_EQ(run("song --table " + kTable + " --song NoSuchSong --out " + out.string()), 1);
  EXPECT_EQ(run("song --table /nonexistent.json --song CopperGroove --out " + out.string()), 1);
  fs::remove_all(out);
}

}  // namespace
}  // namespace rb::songgen
