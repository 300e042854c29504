// The song catalogue: indexes built from the song table, lookups, unlocks, the next-song
// choice and the progress figures.
#include <algorithm>

#include "analytics/AnalyticsUtility.h"
#include "data/DataCfg.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "profile/GameCacheData.h"

#include "profile/BoardRules.h"
#include "profile/ChallengeLevelRules.h"
#include "profile/LuckyDrawRules.h"
#include "profile/ProfilePorts.h"
#include "profile/PushOfferRules.h"

namespace rb {
namespace {

// Progress marks in ascending order; StarsForProgress relies on that order because it tests from
// the highest down. It reads only the first three entries. The ones above 1.0 are reached through
// GetStarCrownPercentage.
constexpr float kStarCrownPercentage[] = {0.3f, 0.65f, 1.0f, 1.333f, 1.666f, 2.0f};

bool byId(const datatable_level& a, const datatable_level& b) { return a.id < b.id; }

}  // namespace

// Fills the path dictionary and the role index before Init builds the ordered lists, and settles
// leftovers last, because paying a prize looks songs and roles up in those indexes.
void GameCacheData::InitData() {
  allMusicInfoDic.clear();
  // Disabled rows go in too; MusicInfoHandle filters them out later. If two rows share a
  // musicPath, emplace keeps the first one met.
  for (const auto& [id, row] : DataCfg::datatable_levels) allMusicInfoDic.emplace(row.musicPath, row);
  buildRoleIndex();
  Init();
  // The songs and roles are known now: a lucky draw the last run left unfinished pays what it
  // dealt (or gives its price back), and a push offer it earned is paid.
  luckydraw::SettleInterruptedDraw(*this);
  // Likewise a challenge reward earned and not yet collected.
  if (!challengeRewardSettled) challenge::SettleInterruptedPayment(*this);
  // Set after the first pass, so a later InitData does not run the challenge settlement again. The
  // other three settlements run on each call.
  challengeRewardSettled = true;
  pushoffer::SettleInterruptedOffer(*this);
  // And a board roll earned (its video watched) but not yet walked pays its cells.
  board::SettleInterruptedRoll(*this);
}

// Rebuilds the grouped list and the flat list from the config table. Both are cleared first, so
// calling it again does not double the rows, but it does invalidate the row pointers that the
// lookups below handed out.
void GameCacheData::Init() {
  allMusicInfoItmes.clear();
  musicInfoDic.clear();
  std::vector<datatable_level> rows;
  rows.reserve(DataCfg::datatable_levels.size());
  for (const auto& [id, row] : DataCfg::datatable_levels) rows.push_back(row);
  std::sort(rows.begin(), rows.end(), byId);

  // Groups in the order of their first (lowest-id) row; the rows keep ascending id.
  for (const datatable_level& row : rows) {
    // A linear search over a vector of pairs keeps the groups in order of first appearance, which
    // a map sorted by key would lose.
    auto it =
        std::find_if(musicInfoDic.begin(), musicInfoDic.end(), [&](const auto& g) { return g.first == row.group; });
    if (it == musicInfoDic.end())
      musicInfoDic.push_back({row.group, {row}});
    else
      it->second.push_back(row);
  }

  // The flat list puts ids above 899 first, then the rest, each part ascending. Ids 3, 901, 10 and
  // 900 come out as 900, 901, 3, 10. Both parts are sorted again because walking group by group
  // can break the id order.
  std::vector<datatable_level> high, low;
  for (const auto& [group, list] : musicInfoDic)
    for (const datatable_level& row : list) (row.id > 899 ? high : low).push_back(row);
  std::sort(high.begin(), high.end(), byId);
  std::sort(low.begin(), low.end(), byId);
  allMusicInfoItmes = std::move(high);
  allMusicInfoItmes.insert(allMusicInfoItmes.end(), low.begin(), low.end());
}

// Exact match with no fallback and no side effect; disabled rows are found too. The pointer leads
// into allMusicInfoItmes and holds only until the next Init.
const datatable_level* GameCacheData::GetMusicInfoItem(std::string_view id) const {
  for (const datatable_level& row : allMusicInfoItmes)
    if (row.musicPath == id) return &row;
  return nullptr;
}

// Unlike GetMusicInfoItem, this can change the profile: a missing or disabled name makes
// MusicInfoHandle switch the current song to the guide song, whose row is then returned. Null is
// left for an empty dictionary or a table without the guide song.
const datatable_level* GameCacheData::GetMusicInfo(std::string_view name) {
  const std::string resolved = MusicInfoHandle(name);
  auto it = allMusicInfoDic.find(resolved);
  return it == allMusicInfoDic.end() ? nullptr : &it->second;
}

// Searches the config table itself, so it does not depend on InitData having run, and it leaves
// the current song alone when nothing matches.
const datatable_level* GameCacheData::GetPlayMusicInfoItem() {
  const std::string current = PlayerPlayMusicID();
  for (const auto& [id, row] : DataCfg::datatable_levels)
    if (row.musicPath == current) return &row;
  return nullptr;
}

std::string GameCacheData::MusicInfoHandle(std::string_view name) {
  // With no dictionary yet, each name would look missing and the player's current song would be
  // overwritten, so the name passes through unchecked.
  if (allMusicInfoDic.empty()) return std::string(name);
  if (auto it = allMusicInfoDic.find(std::string(name)); it != allMusicInfoDic.end() && !it->second.disable)
    return std::string(name);
  if (name != GuideMusicName)
    log::info("profile: the current song '", name, "' is gone or disabled; back to ", GuideMusicName);
  isMusicDisable = true;
  SetPlayerPlayMusicID(GuideMusicName);
  return GuideMusicName;
}

// Gives the lowest id of the whole table, since groups are ordered by their first row. The front
// of allMusicInfoItmes can differ, as ids above 899 lead there.
const datatable_level* GameCacheData::GetFirstMusicInfoItem() const {
  if (musicInfoDic.empty() || musicInfoDic.front().second.empty()) return nullptr;
  return &musicInfoDic.front().second.front();
}

// ---- Unlocks and picks -------------------------------------------------------------------------

void GameCacheData::UnlockAllMusic() {
  // An unlocked guide song is taken as the sign that this pass has already been made.
  if (GetMusicUnlock(GuideMusicName) == 1) return;
  for (const auto& [id, row] : DataCfg::datatable_levels)
    if (row.musicUnlockType == static_cast<int>(MusicUnlockType::None)) SetMusicUnlock(row.musicPath, 1);
}

// The pointers lead into allMusicInfoItmes, so they must not be kept across an Init. The lucky
// draw picks its song prizes from this list.
std::vector<const datatable_level*> GameCacheData::GetSpecialMusicInfos() {
  std::vector<const datatable_level*> out;
  for (const datatable_level& row : allMusicInfoItmes)
    if (row.isSpecial() && GetMusicUnlock(row.musicPath) == 0) out.push_back(&row);
  return out;
}

const datatable_level* GameCacheData::GetActivitesMusicInfo() {
  // The catalogue is in ascending id within the special-and-activity part.
  for (const datatable_level& row : allMusicInfoItmes)
    if (row.isActivity() && GetMusicUnlock(row.musicPath) == 0) return &row;
  return nullptr;
}

std::pair<const datatable_level*, bool> GameCacheData::GetRandomNotUnlockedMusic() {
  std::vector<const datatable_level*> locked;
  for (const datatable_level& row : allMusicInfoItmes)
    if (row.isOrdinary() && GetMusicUnlock(row.musicPath) == 0) locked.push_back(&row);
  // The upper bound of range is exclusive, so the list size is a valid bound, but an empty list
  // has to leave before the draw.
  if (locked.empty()) return {nullptr, false};
  return {locked[static_cast<std::size_t>(Random::global().range(0, static_cast<int>(locked.size())))], true};
}

// Prefers a locked song with a difficulty, no gold price and an id below 900. Only when none is
// left does it take an unlocked one under the same limits, and then not the current song.
const datatable_level* GameCacheData::GetChallengeLevel() {
  std::vector<const datatable_level*> pool;
  for (const datatable_level& row : allMusicInfoItmes)
    if (GetMusicUnlock(row.musicPath) == 0 && row.difficultyType > 0 && row.gold == 0 && row.id < 900)
      pool.push_back(&row);
  if (pool.empty()) {
    const std::string current = PlayerPlayMusicID();
    for (const datatable_level& row : allMusicInfoItmes)
      if (GetMusicUnlock(row.musicPath) == 1 && row.difficultyType > 0 && row.musicPath != current && row.gold == 0 &&
          row.id <= 899)
        pool.push_back(&row);
  }
  if (pool.empty()) {
    log::warn("profile: no song can be the challenge song");
    return nullptr;
  }
  return pool[static_cast<std::size_t>(Random::global().range(0, static_cast<int>(pool.size())))];
}

// ---- Current and next song ---------------------------------------------------------------------

void GameCacheData::SetPlayMusic(std::string_view nameId) {
  // The old song must be saved before the next line replaces it.
  SetLastNameID(PlayerPlayMusicID());
  SetPlayerPlayMusicID(nameId);
  starCrownCount = 0;
}

// An empty name takes the choice NextMusicInfo stored, so that method has to run first in that
// case. The current song is read once, before it is replaced, and recorded as both the last and
// the latest song.
void GameCacheData::SetNextMusicInfo(std::string_view name) {
  starCrownCount = 0;
  const std::string current = PlayerPlayMusicID();
  SetLastNameID(current);
  SetLatelyLevelId(current);
  SetPlayerPlayMusicID(name.empty() ? std::string_view(nextPlayMusicInfoItemID) : name);
}

std::string GameCacheData::SongAfterLoadFailure(std::string_view failed) {
  // Looks in the dictionary directly because GetMusicInfo would switch the current song as a side
  // effect. The failed song is refused at each stage, so it cannot be handed back.
  auto usable = [&](std::string_view name) {
    if (name.empty() || name == failed || IsSongAside(name)) return false;
    auto it = allMusicInfoDic.find(std::string(name));
    return it != allMusicInfoDic.end() && !it->second.disable;
  };
  if (const std::string last = store_->getString("Last_Level_RUNTIME", ""); usable(last)) return last;
  if (usable(GuideMusicName)) return GuideMusicName;
  // A song the player may play at once comes before one still to be bought or unlocked.
  for (const datatable_level& row : allMusicInfoItmes)
    if (usable(row.musicPath) && row.isOrdinary() && row.gold == 0 &&
        (row.musicUnlockType == static_cast<int>(MusicUnlockType::None) || GetMusicUnlock(row.musicPath) == 1))
      return row.musicPath;
  // Last resort: ownership and price no longer count, only that the song is usable. If this finds
  // nothing either, the caller gets an empty string.
  for (const datatable_level& row : allMusicInfoItmes)
    if (usable(row.musicPath)) return row.musicPath;
  return {};
}

// Stores its choice in nextPlayMusicInfoItemID without switching to it; SetNextMusicInfo does
// that. It may unlock a song on the way. R holds the enabled, gold-free songs up to id 899 that
// are not set aside, in ascending id.
void GameCacheData::NextMusicInfo() {
  std::vector<std::string> R;
  for (const datatable_level& row : allMusicInfoItmes)
    if (!row.disable && row.id <= 899 && row.gold == 0 && !IsSongAside(row.musicPath)) R.push_back(row.musicPath);

  const std::string current = PlayerPlayMusicID();
  const datatable_level* cur = GetMusicInfoItem(current);
  // A special or gold-priced song has no place in R, so the choice goes to NextOrdinaryMusic,
  // whose "-1" is turned into the guide song.
  if (cur && (cur->id >= 900 || cur->gold != 0)) {
    const std::string last = NextOrdinaryMusic();
    nextPlayMusicInfoItemID = last == "-1" ? GuideMusicName : last;
    return;
  }
  if (R.empty()) {
    nextPlayMusicInfoItemID = GuideMusicName;
    return;
  }

  const auto pos = std::find(R.begin(), R.end(), current);
  // First index to try: a current song at index 4 gives 5, and one not in R gives 1.
  const std::size_t start = pos == R.end() ? 1 : static_cast<std::size_t>(pos - R.begin()) + 1;

  // With nothing locked in R the choice is random, and it may be the current song again.
  if (std::none_of(R.begin(), R.end(), [&](const std::string& s) { return GetMusicUnlock(s) == 0; })) {
    nextPlayMusicInfoItemID = R[static_cast<std::size_t>(Random::global().range(0, static_cast<int>(R.size())))];
    return;
  }

  auto adOf = [&](const std::string& s) {
    const datatable_level* row = GetMusicInfoItem(s);
    return row ? row->ad : 0;
  };
  auto unlockNow = [&](const std::string& s) {
    SetMusicUnlock(s, 1);
    AnalyticsUtility::Unclock_Suc(s, "WinNext", 2, ProfilePorts::isDayNew());
    SetMusicUnlockRedPoint(1);
    nextPlayMusicInfoItemID = s;
  };

  if (start < R.size()) {
    // Takes the first later song that is unlocked, or locked with ad 1, which is unlocked on the
    // spot. With A current, B locked with ad 0 and C locked with ad 1, B is passed over and C is
    // unlocked and chosen. If none fits, the choice wraps to R[0].
    for (std::size_t i = start; i < R.size(); ++i) {
      if (GetMusicUnlock(R[i]) == 1) {
        nextPlayMusicInfoItemID = R[i];
        return;
      }
      if (adOf(R[i]) == 1) {
        unlockNow(R[i]);
        return;
      }
    }
    nextPlayMusicInfoItemID = R[0];
    return;
  }
  // No entry follows the current position, so the whole list is searched for a locked song with ad
  // 1 before falling back to R[0].
  for (const std::string& s : R)
    if (GetMusicUnlock(s) == 0 && adOf(s) == 1) {
      unlockNow(s);
      return;
    }
  nextPlayMusicInfoItemID = R[0];
}

void GameCacheData::SetGuideNextMusic() {
  const std::string current = PlayerPlayMusicID();
  std::size_t next = 1;  // the second entry when the current song is not in the catalogue
  for (std::size_t i = 0; i < allMusicInfoItmes.size(); ++i)
    if (allMusicInfoItmes[i].musicPath == current) {
      next = i + 1;
      break;
    }
  // When the current song is the last entry there is no successor, and the stored guide choice
  // stays as it was.
  if (next < allMusicInfoItmes.size()) SetGuideNextMusic(allMusicInfoItmes[next].musicPath);
}

// ---- Progress figures -------------------------------------------------------------------------

float GameCacheData::GetStarCrownPercentage(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kStarCrownPercentage))) return 0.f;
  return kStarCrownPercentage[index];
}

// Each mark counts as reached when equalled: 0.65 gives 2 stars, 0.64 gives 1, and anything from
// 1.0 up stays at 3.
int GameCacheData::StarsForProgress(float p) {
  if (p >= kStarCrownPercentage[2]) return 3;
  if (p >= kStarCrownPercentage[1]) return 2;
  if (p >= kStarCrownPercentage[0]) return 1;
  return 0;
}

int GameCacheData::GetThreeStarNumber() {
  int n = 0;
  for (const datatable_level& row : allMusicInfoItmes)
    if (GetMusicStarCrownCount(row.musicPath) >= 3) ++n;
  return n;
}

// A song counts as completed once it has a best score above 0; stars play no part.
int GameCacheData::CompleteLevelNumber() {
  int n = 0;
  for (const datatable_level& row : allMusicInfoItmes)
    if (GetMaxScore(row.musicPath) > 0) ++n;
  return n;
}

// Adds the stored counts uncapped, whereas GetThreeStarNumber counts a song once however far above
// 3 it is.
int GameCacheData::GetSumStarNumber() {
  int n = 0;
  for (const datatable_level& row : allMusicInfoItmes) n += GetMusicStarCrownCount(row.musicPath);
  return n;
}

bool GameCacheData::IsGuideTapShow(std::string_view name) {
  if (GetMaxScore(name) > 0) return false;
  return std::find(guideTapMusicList.begin(), guideTapMusicList.end(), name) != guideTapMusicList.end();
}

}  // namespace rb
