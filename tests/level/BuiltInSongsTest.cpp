// Every built-in song laid out and played perfectly on the rules alone: the track must hold
// together, and the hit windows of neighbouring dots must never overlap (a tap meant for the
// next dot would otherwise land on the one before it and kill as a tap on a used dot).
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TrackFixture.h"
#include "data/datatable_level.h"
#include "level/DotEndItem.h"
#include "level/DotLongPress.h"
#include "level/DotThrough.h"

namespace rb::test {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class BuiltInSongsTest : public TrackFixture {};

TEST_F(BuiltInSongsTest, EverySongLaysOutAndPlaysThroughWithoutADeath) {
  const fs::path content = RB_LEVEL_CONTENT_DIR;
  auto table = parseSongTable(ReadText(content / "data" / "datatable_level.json"));
  ASSERT_TRUE(table.ok()) << table.error();
  int songs = 0;
  for (const auto& [id, song] : table.value()) {
    const fs::path beats = content / "beats" / (song.musicPath + ".json");
    if (!fs::exists(beats)) continue;
    SCOPED_TRACE(song.musicPath);
    auto track = BeatTrack::readFile(beats.string(), song.musicPath);
    ASSERT_TRUE(track.ok()) << track.error();
    ++songs;
    ctrl->SampleRate = track.value().sampleRate;
    ctrl->Speed = song.baseSpeed;
    ctrl->currentGameData = {};
    ctrl->doubleHitNumber = 0;
    ctrl->InitEventItem(track.value().events(), -kLane);

    const auto& tiles = ctrl->allTile;
    ASSERT_GE(tiles.size(), 2u);
    ASSERT_EQ(tiles.back(), static_cast<Tile*>(ctrl->endItem));
    EXPECT_FLOAT_EQ(ctrl->gameOverLength, ctrl->EventZ(track.value().endSample()));
    int dots = 0;
    for (const auto& e : track.value().events())
      dots += e.payload == 1 || e.payload == 80 || e.payload == 88 || BeatTrack::isNoCross(e.payload);
    int presses = int(TilesOf<DotLongPress>().size());
    EXPECT_EQ(int(ctrl->allTileCopy.size()), dots + presses);
    for (size_t i = 0; i + 2 < tiles.size(); ++i) {
      const Tile* a = tiles[i];
      const Tile* b = tiles[i + 1];
      const float aPassed = a->LineEndPosition().z + a->faultTolerantUpNumber;
      const float bOpens = b->LineStartPosition().z - b->faultTolerantDowmNumber;
      EXPECT_LE(aPassed, bOpens + 1e-3f) << "dots " << i << " and " << i + 1 << " at z " << a->CentreZ();
    }

    // Auto-play: tap each dot at its centre, slide along each press touching its points.
    int hits = 0;
    while (!ctrl->allTileCopy.empty()) {
      Tile* t = ctrl->allTileCopy.front();
      ctrl->railwayPos.z = t->CentreZ();
      ASSERT_TRUE(t->IsRange(ctrl->railwayPos.z));
      ASSERT_FALSE(t->IsRemoveAt(ctrl->railwayPos.z));
      if (auto* press = dynamic_cast<DotLongPress*>(t)) {
        press->Click(nullptr);
        press->isLongPressUp = false;
        for (auto* p : press->allLongPoint) {
          ctrl->railwayPos.z = p->CentreZ();
          ctrl->CheckPendingDot();
          p->TriggerEnter(nullptr);
          ++hits;
        }
      } else {
        t->Click();
      }
      ++hits;
      ASSERT_EQ(t->comboType, 1);
      ctrl->railwayPos.z = t->LineEndPosition().z + t->faultTolerantUpNumber;
      ctrl->CheckPendingDot();
      ASSERT_FALSE(ctrl->IsDeathWaiting());
    }
    EXPECT_EQ(ctrl->currentGameData.Score, hits * (hits + 1) / 2);
    frames();
  }
  EXPECT_GE(songs, 3);
}

}  // namespace
}  // namespace rb::test
