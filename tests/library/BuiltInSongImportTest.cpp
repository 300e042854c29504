// The built-in songs, whose composer knows where every note is, imported as a player's files:
// the tempo found is the composed one (within 2 %; half or double is wrong) and nearly every tap
// of the chart falls on a note that was played.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "library/SongLibrary.h"
#include "platform/assets/BeatTrack.h"
#include "platform/core/Json.h"

namespace rb::library {
namespace {

namespace fs = std::filesystem;

// Gives the file names without extension, which serve both as test parameters and to find the
// notes and the audio. The error code makes a missing folder yield an empty list instead of an
// exception, and sorting fixes the order, which a directory listing does not promise.
std::vector<std::string> SongsWithNotes() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(RB_CONTENT_NOTES_DIR, ec))
    if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

class BuiltInSongImportTest : public ::testing::TestWithParam<std::string> {};

TEST_P(BuiltInSongImportTest, TheTempoIsTheComposedOneAndTheTapsFallOnPlayedNotes) {
  const std::string& song = GetParam();
  auto notes = readJsonFile((fs::path(RB_CONTENT_NOTES_DIR) / (song + ".json")).string());
  ASSERT_TRUE(notes) << notes.error();
  const double composedBpm = json::toDouble(*json::member(*notes, "bpm")).value_or(0);
  std::vector<double> played;
  for (const Json& n : *json::member(*notes, "notes"))
    played.push_back(json::toDouble(*json::member(n, "t")).value_or(-1));
  // The binary search below needs ascending times. A note whose time could not be read became -1,
  // which lands in front and is too far from any tap in the song to match one.
  std::sort(played.begin(), played.end());
  ASSERT_GT(played.size(), 100u);

  // Song name and process id keep tests that run at the same time out of each other's folders.
  const fs::path root = fs::path(::testing::TempDir()) / ("builtin-" + song + "-" + std::to_string(::getpid()));
  fs::remove_all(root);
  SongLibrary library(root.string());
  const ImportOutcome o =
      library.importFile((fs::path(RB_CONTENT_DIR) / "songs" / (song + ".ogg")).string(), kLibraryFirstId);
  ASSERT_TRUE(o.ok) << o.error;
  auto track = BeatTrack::readFile((root / o.song.hash / "beats.json").string(), o.song.musicPath);
  // The track has been read by now, so the folder can go before the checks that may end the test.
  fs::remove_all(root);
  ASSERT_TRUE(track) << track.error();

  int taps = 0, onNote = 0;
  for (const BeatEvent& e : track->events()) {
    const int p = e.payload;
    if (p != BeatTrack::kTapPayload && !BeatTrack::isNoCross(p) && p != BeatTrack::kRoleSwitchPayload &&
        p != BeatTrack::kPartnerPayload)
      continue;
    ++taps;
    const double t = track->secondsAt(e.startSample);
    // Finds the first note no earlier than 50 ms before the tap; if that one is later than 50 ms
    // after it, no other note can fit. For a tap at 10.00 with notes at 9.94 and 10.03, the search
    // stops at 10.03 and the tap counts.
    auto it = std::lower_bound(played.begin(), played.end(), t - 0.05);
    if (it != played.end() && *it <= t + 0.05) ++onNote;
  }
  ASSERT_GT(taps, 0);
  // Relative error: 122 found for 120 composed gives 0.017 and passes, while 60 gives 0.5 and 240
  // gives 1.
  const double tempoError = std::abs(o.song.bpm / composedBpm - 1);
  const double share = double(onNote) / taps;
  std::printf("%s: composed %.1f BPM, found %.2f (%.2f %% off); %d of %d taps within 50 ms of a note (%.1f %%)\n",
              song.c_str(), composedBpm, o.song.bpm, 100 * tempoError, onNote, taps, 100 * share);
  EXPECT_LE(tempoError, 0.02) << "found " << o.song.bpm << " BPM, composed " << composedBpm;
  EXPECT_GE(share, 0.9) << onNote << " of " << taps << " taps on a played note";
}

// The song name becomes the test's suffix. GoogleTest takes only letters, digits and underscores
// there, so a notes file must be named accordingly.
INSTANTIATE_TEST_SUITE_P(EverySong, BuiltInSongImportTest, ::testing::ValuesIn(SongsWithNotes()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace rb::library
