// The generated content folder read the way the game reads it: the song table through the
// catalogue, then every song's beat track, audio, preview and icon by the keys the table gives.
#include <gtest/gtest.h>

#include <set>

#include "data/AssetUtility.h"
#include "data/DataCfg.h"
#include "platform/assets/LocalAssetCatalogue.h"

namespace rb {
namespace {

TEST(ContentCatalogue, EverySongOfTheTableLoadsFromTheBuiltContent) {
  DataCfg::Reset();
  LocalAssetCatalogue catalogue({.contentRoot = RB_CONTENT_DIR, .cacheDir = ::testing::TempDir()});
  auto init = catalogue.initialize();
  DataCfg::Init();
  ASSERT_TRUE(catalogue.drain(30));
  ASSERT_EQ(init.status(), AssetStatus::Succeeded) << init.failure().describe();
  ASSERT_TRUE(DataCfg::hasInit());
  ASSERT_GE(DataCfg::datatable_levels.size(), 10u);

  std::vector<AssetHandle<std::shared_ptr<const BeatTrack>>> tracks;
  std::vector<AssetHandle<std::shared_ptr<Sprite>>> icons;
  for (const auto& [id, song] : DataCfg::datatable_levels) {
    tracks.push_back(catalogue.loadBeatTrack(AssetUtility::GetLevelMusicPath(song.musicPath)));
    icons.push_back(catalogue.loadSprite(AssetUtility::GetMusicIconPath(song.headSprite)));
    EXPECT_TRUE(catalogue.contains(AssetUtility::GetMusicClipPath(song.musicPath))) << song.musicPath;
  }
  ASSERT_TRUE(catalogue.drain(60));
  std::set<std::string> names;
  for (auto& t : tracks) {
    ASSERT_NE(t.result(), nullptr) << t.key() << ": " << t.failure().describe();
    const BeatTrack& track = **t.result();
    names.insert(track.name);
    EXPECT_TRUE(catalogue.contains(track.audioKey)) << track.name << " points at " << track.audioKey;
    EXPECT_GT(track.endSample(), 0) << track.name;
  }
  EXPECT_EQ(names.size(), DataCfg::datatable_levels.size());
  for (auto& i : icons) {
    ASSERT_NE(i.result(), nullptr) << i.key() << ": " << i.failure().describe();
    EXPECT_EQ((*i.result())->texture->width, 256) << i.key();
    EXPECT_EQ((*i.result())->texture->rgba.size(), 256u * 256u * 4u) << i.key();
  }

  // One preview decodes to a clip of preview length.
  const datatable_level& first = DataCfg::datatable_levels.begin()->second;
  auto clip = catalogue.loadAudio(AssetUtility::GetMusicClipPath(first.musicPath));
  ASSERT_TRUE(catalogue.drain(30));
  ASSERT_NE(clip.result(), nullptr) << clip.failure().describe();
  EXPECT_GE((*clip.result())->length(), 14.0);
  EXPECT_LE((*clip.result())->length(), 21.0);
  DataCfg::Reset();
}

}  // namespace
}  // namespace rb
