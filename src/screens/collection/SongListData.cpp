/*
 * Turns the profile's song catalogue into the rows of each song tab. Collect filters the
 * catalogue, the tab's function sorts or splits what is left, and FromRow joins each table row
 * with the player's score, stars and unlock state. The table rows are passed around as pointers
 * into the catalogue and copied into RowData only at the end. Building a list can also write to
 * the profile, because IsUnlocked records songs that need no unlocking.
 */
#include "screens/collection/SongListData.h"

#include <algorithm>
#include <functional>

#include "profile/GameCacheData.h"

namespace rb::songlist {

namespace {

RowData FromRow(const datatable_level& row, GameCacheData& profile, InitMusicItemType kind) {
  // Called for its effect, not its answer: a song that needs no unlocking is recorded as unlocked
  // before it is listed.
  IsUnlocked(row, profile);
  // Read now so that the profile's cache holds it: binding a row while the list scrolls then
  // reads the favourite flag without allocating.
  profile.GetMusicCollectionItem(row.musicPath);
  RowData d;
  d.indexId = row.id;
  d.id = row.musicPath;
  d.musicName = row.musicName;
  d.authorName = row.artName;
  d.scoreNumber = profile.GetMaxScore(row.musicPath);
  d.starNumber = profile.GetMusicStarCrownCount(row.musicPath);
  d.musicUnlockType = static_cast<MusicUnlockType>(row.musicUnlockType);
  d.labelType = static_cast<LabelType>(row.labelType);
  d.difficultyType = static_cast<DifficultyType>(row.difficultyType);
  d.ad = row.ad;
  d.isGold = d.musicUnlockType == MusicUnlockType::GoldOrAdvertising;
  // The price is carried only for songs sold for gold or a video; with any other unlock type the
  // row shows 0, even if the table has a gold value.
  d.tokenNumber = d.isGold ? row.gold : 0;
  d.iconSprite = row.headSprite;
  d.initMusicItemType = kind;
  return d;
}

using Rows = std::vector<const datatable_level*>;

enum class Songs { Any, GameOwn, Imported };

// Songs whose files failed to load for good this session are not offered. The catalogue tabs
// take the game's own songs only: an imported song's id and fields would otherwise pass their
// filters by accident (an id past 900 reads as a special song, past 10000 as an activity).
template <typename Pred>
Rows Collect(const GameCacheData& profile, Pred keep, Songs which = Songs::GameOwn) {
  // Holds addresses of catalogue rows, not copies, so the result has to be used before the
  // catalogue changes.
  Rows out;
  for (const auto& [group, rows] : profile.GetMusicInfoDic())
    for (const datatable_level& r : rows) {
      // Any skips both of these tests and so lets the game's own and imported songs through
      // together.
      if (which == Songs::GameOwn && r.isImported()) continue;
      if (which == Songs::Imported && !r.isImported()) continue;
      if (!profile.IsSongAside(r.musicPath) && keep(r)) out.push_back(&r);
    }
  return out;
}

// The sort is stable, so songs with equal keys keep their catalogue order.
void SortBy(Rows& rows, int datatable_level::*field) {
  std::stable_sort(rows.begin(), rows.end(),
                   [field](const datatable_level* a, const datatable_level* b) { return a->*field < b->*field; });
}

// Special songs the player owns as settlement rows, then the ordinary songs as main rows.
std::vector<RowData> SpecialThenOrdinary(GameCacheData& profile, const std::function<bool(const datatable_level&)>& f) {
  // Ids below 900 go to a, locked or not; ids from 900 go to b only when unlocked. A locked song
  // 905 is therefore left out, while an unlocked one is listed ahead of song 12.
  Rows a, b;
  for (const datatable_level* r : Collect(profile, [&](const datatable_level& r) { return !r.disable && f(r); })) {
    if (r->id < 900)
      a.push_back(r);
    else if (profile.GetMusicUnlock(r->musicPath) != 0)
      b.push_back(r);
  }
  SortBy(a, &datatable_level::newSortId);
  SortBy(b, &datatable_level::newSortId);
  std::vector<RowData> out;
  out.reserve(a.size() + b.size());
  for (const datatable_level* r : b) out.push_back(SettlementRowData(*r, profile));
  for (const datatable_level* r : a) out.push_back(MainRowData(*r, profile));
  return out;
}

}  // namespace

RowData MainRowData(const datatable_level& row, GameCacheData& profile) {
  return FromRow(row, profile, InitMusicItemType::Home);
}
RowData SettlementRowData(const datatable_level& row, GameCacheData& profile) {
  return FromRow(row, profile, InitMusicItemType::Settlement);
}

// Not a pure query: a song of type None with no unlock recorded gets one written here. Other types
// are only read.
bool IsUnlocked(const datatable_level& row, GameCacheData& profile) {
  if (static_cast<MusicUnlockType>(row.musicUnlockType) == MusicUnlockType::None) {
    if (profile.GetMusicUnlock(row.musicPath) == 0) profile.SetMusicUnlock(row.musicPath, 1);
    return true;
  }
  return profile.GetMusicUnlock(row.musicPath) != 0;
}

std::vector<RowData> InitDataNew(GameCacheData& profile) {
  return SpecialThenOrdinary(profile, [](const datatable_level& r) { return r.labelType == 2; });
}
std::vector<RowData> InitDataHot(GameCacheData& profile) {
  return SpecialThenOrdinary(profile, [](const datatable_level& r) { return r.labelType == 1; });
}
std::vector<RowData> InitDataPoP(GameCacheData& profile) {
  return SpecialThenOrdinary(profile, [](const datatable_level& r) { return r.musicType == 0; });
}
std::vector<RowData> InitDataPiano(GameCacheData& profile) {
  return SpecialThenOrdinary(profile, [](const datatable_level& r) { return r.musicType == 1; });
}

std::vector<RowData> InitDataActivites(GameCacheData& profile) {
  // A gold price is enough for a song of any id; without one it needs label 0 and an id of at
  // least 10000. Locked songs are listed as well.
  Rows rows = Collect(profile, [](const datatable_level& r) {
    return !r.disable && (r.gold != 0 || (r.labelType == 0 && r.id >= 10000));
  });
  SortBy(rows, &datatable_level::newSortId);
  std::vector<RowData> out;
  out.reserve(rows.size());
  for (const datatable_level* r : rows) out.push_back(MainRowData(*r, profile));
  return out;
}

std::vector<RowData> NewInirDataSettlementRecommend(GameCacheData& profile) {
  Rows a, b;
  // Disabled ordinary songs stay here on purpose: the recommended tab lists the whole series.
  for (const datatable_level* r : Collect(profile, [](const datatable_level& r) { return r.id < 10000; })) {
    if (r->id < 900)
      a.push_back(r);
    else if (profile.GetMusicUnlock(r->musicPath) != 0)
      b.push_back(r);
  }
  // Sorted by id here, not by newSortId as in the other catalogue tabs. Both groups then become
  // settlement rows, the unlocked special songs first.
  SortBy(a, &datatable_level::id);
  SortBy(b, &datatable_level::id);
  std::vector<RowData> out;
  out.reserve(a.size() + b.size());
  for (const datatable_level* r : b) out.push_back(SettlementRowData(*r, profile));
  for (const datatable_level* r : a) out.push_back(SettlementRowData(*r, profile));
  return out;
}

std::vector<RowData> InitDataMine(GameCacheData& profile) {
  Rows rows = Collect(
      profile, [](const datatable_level& r) { return !r.disable; }, Songs::Imported);
  // Library ids grow with each import: the newest song comes first.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const datatable_level* a, const datatable_level* b) { return a->id > b->id; });
  std::vector<RowData> out;
  out.reserve(rows.size());
  for (const datatable_level* r : rows) out.push_back(MainRowData(*r, profile));
  return out;
}

// Favourites of both kinds, the game's own and imported, in catalogue order with no sorting.
std::vector<RowData> InitDataCollection(GameCacheData& profile) {
  std::vector<RowData> out;
  for (const datatable_level* r : Collect(
           profile,
           [&](const datatable_level& r) { return !r.disable && profile.GetMusicCollectionItem(r.musicPath) != 0; },
           Songs::Any))
    out.push_back(MainRowData(*r, profile));
  return out;
}

// Lists every enabled song whose difficulty type is not 0, imported ones included, also in
// catalogue order.
std::vector<RowData> InirDataDifficultyType(GameCacheData& profile) {
  std::vector<RowData> out;
  for (const datatable_level* r : Collect(
           profile, [](const datatable_level& r) { return !r.disable && r.difficultyType != 0; }, Songs::Any))
    out.push_back(MainRowData(*r, profile));
  return out;
}

}  // namespace rb::songlist
