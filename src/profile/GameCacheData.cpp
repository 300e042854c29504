/*
 * Keeps the player's balances, records and counters in the settings store and applies the tuning.
 * Song and role values grouped into families go through an in-memory cache that writes through to
 * the store, while the other keys are read from the store each time. Setters for records compare
 * with the stored best first, so a weaker result changes nothing. Balance changes and star gains
 * are reported to analytics as they are made.
 */
#include "profile/GameCacheData.h"

#include <cstdint>

#include "analytics/AnalyticsUtility.h"
#include "data/DataCfg.h"
#include "platform/core/Log.h"
#include "profile/ProfilePorts.h"

namespace rb {

// The store is held by pointer and not owned, so it must outlive this object.
GameCacheData::GameCacheData(SettingsStore& store) : store_(&store) {}

void GameCacheData::ApplyTuning(const ProfileTuning& tuning) {
  // Assigning through the base class replaces the whole tuning and leaves the cache and store
  // pointer alone. The role index is rebuilt afterwards to match the new data.
  static_cast<ProfileTuning&>(*this) = tuning;
  buildRoleIndex();
}

std::vector<std::string> GameCacheData::LoadTuning(std::string_view contentText) {
  TuningStartup loaded = LoadProfileTuningAtStart(contentText, DataCfg::datatable_levels);
  ApplyTuning(loaded.tuning);
  // The tuning is applied even when problems were found; they are handed to the caller to deal
  // with.
  return std::move(loaded.problems);
}

// ---- Currencies ----------------------------------------------------------------------------

int GameCacheData::PlayerGold() const { return store_->getInt("PlayerGold", 0); }
int GameCacheData::PlayerDiamond() const { return store_->getInt("PlayerDiamond", 0); }

namespace {

// The shared rule of both balances: analytics hears the full change even when the balance
// stops at 0, and there is no upper cap. The sum is widened so a huge grant cannot wrap.
int updatedBalance(int balance, IncreaseOrDecrease IOD, int value, void (*report)(int)) {
  // A balance of 300 decreased by 500 reports -500 and returns 0. The result is kept between 0 and
  // INT32_MAX.
  switch (IOD) {
    case IncreaseOrDecrease::Decrease: {
      report(-value);
      const long long v = static_cast<long long>(balance) - value;
      return v < 0 ? 0 : (v > INT32_MAX ? INT32_MAX : static_cast<int>(v));
    }
    case IncreaseOrDecrease::Increase: {
      report(value);
      const long long v = static_cast<long long>(balance) + value;
      return v < 0 ? 0 : (v > INT32_MAX ? INT32_MAX : static_cast<int>(v));
    }
  }
  // Reached for a value outside the two cases: the balance stays and nothing is reported.
  return balance;
}

}  // namespace

int GameCacheData::PlayerGoldUpdate(IncreaseOrDecrease IOD, int value) {
  // The new balance is worked out in full before the store is written, and the returned figure is
  // the stored one, so callers can report it as the total.
  const int balance = updatedBalance(PlayerGold(), IOD, value, &AnalyticsUtility::UserAdd_Coins);
  store_->setInt("PlayerGold", balance);
  return balance;
}

int GameCacheData::PlayerDiamondUpdate(IncreaseOrDecrease IOD, int value) {
  const int balance = updatedBalance(PlayerDiamond(), IOD, value, &AnalyticsUtility::UserAdd_Diamonds);
  store_->setInt("PlayerDiamond", balance);
  return balance;
}

// ---- Read cache ----------------------------------------------------------------------------

std::string_view GameCacheData::Prefix(Family f) {
  // These prefixes are part of the saved keys. Changing one would make existing profiles read 0
  // for that family, so they stay even where they differ from the enum's names.
  switch (f) {
    case Family::musicUnlock: return "MusicUnlock_";
    case Family::musicStarCrownCount: return "MusicStarCrownCount_";
    case Family::normalPatternMusicStar: return "NormalPatternStar_";
    case Family::endlessPatternMusicStar: return "EndlessPatternStar_";
    case Family::endlessPatternMusicScore: return "EndlessPatternScore_";
    case Family::musicMaxScore: return "MaxScore_";
    case Family::musicCollectionItem: return "MusicCollectionItem_";
    case Family::playLevel: return "PlayLevel_";
    case Family::levelsIn: return "LevelsIn_";
    case Family::levelsWin: return "LevelsWin_";
    case Family::newUserLevelsWin: return "NewUserLevelsWin_";
    case Family::roleUnlock: return "RoleUnlock_";
    case Family::roleAdUnlock: return "AdUnlockRoleNumber_";
    case Family::count: break;
  }
  return {};
}

int GameCacheData::cachedGet(Family f, std::string_view id) {
  // The key is built in a shared member to reuse its buffer. It is overwritten by the next
  // cachedGet or cachedSet, so it must not be relied on across such calls.
  keyScratch_.assign(Prefix(f)).append(id);
  Cache& cache = caches_[static_cast<std::size_t>(f)];
  if (auto it = cache.find(std::string_view(keyScratch_)); it != cache.end()) return it->second;
  const int v = store_->getInt(keyScratch_, 0);
  // A missing key is cached as 0 too. From here on the store is not asked again for it, so a write
  // to a family key must go through cachedSet, or the cache would keep answering with the old
  // value.
  cache.emplace(keyScratch_, v);
  return v;
}

void GameCacheData::cachedSet(Family f, std::string_view id, int value) {
  keyScratch_.assign(Prefix(f)).append(id);
  Cache& cache = caches_[static_cast<std::size_t>(f)];
  if (auto it = cache.find(std::string_view(keyScratch_)); it != cache.end())
    it->second = value;
  else
    cache.emplace(keyScratch_, value);
  // Written on each call, even if the value is unchanged, so cache and store agree afterwards.
  store_->setInt(keyScratch_, value);
}

void GameCacheData::raiseCached(Family f, std::string_view id, int value) {
  // An equal value is not written again, and a key without a record counts as 0.
  if (value > cachedGet(f, id)) cachedSet(f, id, value);
}

// ---- Records that only rise -------------------------------------------------------------------

void GameCacheData::SetMusicStarCrownCount(std::string_view id, int value) {
  const int best = GetMusicStarCrownCount(id);
  if (value <= best) {
    // starCrownCount holds the gain of the latest call, so it is cleared here; otherwise the gain
    // of an earlier run would still be showing.
    starCrownCount = 0;
    return;
  }
  const std::string key = std::string("MusicStarCrownCount_").append(id);
  // The old value must be read before cachedSet overwrites it. Going from 5 to 8 leaves a gain of
  // 3, which is also what analytics hears.
  const int old = store_->getInt(key, 0);
  cachedSet(Family::musicStarCrownCount, id, value);
  starCrownCount = value - old;
  AnalyticsUtility::UserAdd_Stars(starCrownCount);
}

bool GameCacheData::SetMaxScore(std::string_view id, int value) {
  // Equalling the record is not a new best. A first score of 0 also answers false, as a missing
  // record reads as 0.
  if (GetMaxScore(id) >= value) return false;
  cachedSet(Family::musicMaxScore, id, value);
  return true;
}

// -1 is the reset and the one way to lower this value; other counts are stored when they beat the
// present best.
void GameCacheData::SetChallengeLevelMusicStar(int count) {
  if (count == -1)
    store_->setInt("ChallengeLevelMusicStar_", 0);
  else if (count > ChallengeLevelMusicStar())
    store_->setInt("ChallengeLevelMusicStar_", count);
}

// ---- Uncached per-song and per-role keys ------------------------------------------------------

int GameCacheData::GetLevelStartSum(std::string_view id) const {
  return store_->getInt(std::string("LevelStartSum_").append(id), 0);
}
void GameCacheData::SetLevelStartSum(std::string_view id) {
  store_->setInt(std::string("LevelStartSum_").append(id), GetLevelStartSum(id) + 1);
}
int GameCacheData::GetFristIn(std::string_view id) const {
  return store_->getInt(std::string("FristIn_").append(id), 0);
}
void GameCacheData::SetFristIn(std::string_view id) { store_->setInt(std::string("FristIn_").append(id), 1); }
// The group comes before the fixed part of the key and the step after it: group 2, step 3 reads
// "2_NewStarData_3".
int GameCacheData::GetNewStarData(int group, int step) const {
  return store_->getInt(std::to_string(group) + "_NewStarData_" + std::to_string(step), 0);
}
int GameCacheData::GetRoleProgress(std::string_view id) const {
  return store_->getInt(std::string("RoleProgress_").append(id), 0);
}
void GameCacheData::SetRoleProgress(std::string_view id) {
  // Adds one per call, so calling it twice for the same event counts twice.
  store_->setInt(std::string("RoleProgress_").append(id), GetRoleProgress(id) + 1);
}
int GameCacheData::GetUseSkinNumber(std::string_view name) const {
  return store_->getInt(std::string("UseSkinNumber_").append(name), 0);
}
void GameCacheData::SetUseSkinNumber(std::string_view name) {
  // Stores a flag rather than a count: repeated calls leave it at 1.
  store_->setInt(std::string("UseSkinNumber_").append(name), 1);
}

// ---- Song keys that resolve ---------------------------------------------------------------

std::string GameCacheData::PlayerPlayMusicID() {
  return MusicInfoHandle(store_->getString("PlayerPlayMusicID_", GuideMusicName));
}

std::string GameCacheData::KnownPlayMusicID() {
  // With no songs loaded there is nothing to resolve against, so the raw stored key is returned,
  // or an empty string. This lets the coin reports ask for the song before the catalogue is there.
  if (allMusicInfoDic.empty()) return store_->getString("PlayerPlayMusicID_", "");
  return PlayerPlayMusicID();
}

std::string GameCacheData::LatelyLevelId() {
  std::string v = store_->getString("LatelyLevelId_", "null");
  // The text "null" stands for no recent level, and the song last chosen to play is used in its
  // place.
  return v == "null" ? PlayerPlayMusicID() : v;
}

// ---- Banner gate ----------------------------------------------------------------------------

void GameCacheData::ShowBanner(const std::string& adsType, const std::string& levelname) {
  // No banner is shown or reported until the guide song has a star or crown count above 0.
  // HideBanner has no such test and can be called at any time once the banner port is set.
  if (GetMusicStarCrownCount(GuideMusicName) <= 0) return;
  ProfilePorts::banner->ShowBanner();
  AnalyticsUtility::Track_Ads_Banner(adsType, levelname, ProfilePorts::isDayNew());
}

void GameCacheData::HideBanner() { ProfilePorts::banner->HideBanner(); }

}  // namespace rb
