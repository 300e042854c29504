// The song list's content: one list of song rows per tab, built from the profile's song index
// each time the screen opens. A special song (id 900 to 9999) joins the new, hot, pop, piano
// and recommended tabs only once the player owns it, ahead of the ordinary songs; activity
// songs (id 10000 and up) and the gold-priced songs make up the activity tab. Those six tabs
// list the game's own songs; the player's imported songs have a tab of their own, the last.
#pragma once

#include <string>
#include <vector>

#include "data/datatable_level.h"
#include "profile/ProfileTypes.h"

namespace rb {

class GameCacheData;

struct RowData {
  int indexId = 0;
  std::string id;  // the song's musicPath, the key of every profile record
  std::string musicName;
  std::string authorName;
  int starNumber = 0;
  int scoreNumber = 0;
  LabelType labelType = LabelType::None;
  DifficultyType difficultyType = DifficultyType::None;
  MusicUnlockType musicUnlockType = MusicUnlockType::None;
  bool isGold = false;
  int tokenNumber = 0;
  std::string iconSprite;
  int ad = 0;
  InitMusicItemType initMusicItemType = InitMusicItemType::Home;
};

// The tabs in the order of the tab bar.
enum class SongTab { Recommend = 0, Activites = 1, Piano = 2, Pop = 3, Hot = 4, New = 5, Mine = 6 };
inline constexpr int kSongTabCount = 7;

namespace songlist {

RowData MainRowData(const datatable_level& row, GameCacheData& profile);
RowData SettlementRowData(const datatable_level& row, GameCacheData& profile);

// A song of the `None` unlock type is written unlocked the first time a list sees it; any
// other song is as unlocked as the profile says.
bool IsUnlocked(const datatable_level& row, GameCacheData& profile);

std::vector<RowData> InitDataNew(GameCacheData& profile);
std::vector<RowData> InitDataHot(GameCacheData& profile);
std::vector<RowData> InitDataPoP(GameCacheData& profile);
std::vector<RowData> InitDataPiano(GameCacheData& profile);
std::vector<RowData> InitDataActivites(GameCacheData& profile);
std::vector<RowData> NewInirDataSettlementRecommend(GameCacheData& profile);
// The player's imported songs, newest first.
std::vector<RowData> InitDataMine(GameCacheData& profile);
std::vector<RowData> InitDataCollection(GameCacheData& profile);
std::vector<RowData> InirDataDifficultyType(GameCacheData& profile);

}  // namespace songlist
}  // namespace rb
