/*
 * Turns the tuning's reward list into the prizes of one card deal and pays them. BuildPools sorts
 * the entries into pools, FirstRewardData and LastRewardData draw from them, Resolve changes a
 * drawn entry into a concrete prize, and Grant writes that prize to the profile. The first-reward
 * mark in the profile steers both the pools and the first card, and Grant moves it from 0 to 1, so
 * pools built earlier keep the shape the mark gave them. IsDue and TakeDue stand apart and decide
 * when a deal is offered.
 */
#include "profile/CardRewardRules.h"

#include <algorithm>

#include "analytics/AnalyticsUtility.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "profile/GameCacheData.h"
#include "profile/ProfilePorts.h"

namespace rb::cardreward {

namespace {

template <typename T>
size_t PickIndex(const std::vector<T>& from, Random& random) {
  // The vector must not be empty, as there would be no index to return; the callers test for that
  // first.
  return static_cast<size_t>(random.range(0, static_cast<int>(from.size())));
}

Resolved AsGold(const RewardData& d, bool fallback) {
  Resolved r;
  r.type = RweardType::Gold;
  r.gold = d.goldNumber;
  r.head = d.head;
  r.fallback = fallback;
  return r;
}

}  // namespace

Pools BuildPools(GameCacheData& profile, Random& random) {
  Pools p;
  const int F = profile.FirstDailyReward();
  // The top amount has to be known before the second loop, which compares each gold entry with it.
  // With amounts 100, 500 and 500, freeFirst gets the 100 alone; if all amounts are equal it stays
  // empty and a marked player's first card has no prize.
  for (const RewardData& d : profile.dailyRewards)
    if (d.rweardType == RweardType::Gold) p.goldMaxNumber = std::max(p.goldMaxNumber, d.goldNumber);
  for (const RewardData& d : profile.dailyRewards) {
    switch (d.rweardType) {
      case RweardType::MusicItem: p.prize.push_back(d); break;
      case RweardType::Gold:
        p.gold.push_back(d);
        if (d.goldNumber < p.goldMaxNumber) p.freeFirst.push_back(d);
        break;
      case RweardType::Role:
        // Before the mark is set, roles stay out of the prize pool and go to gameFirst below.
        if (F == 1) p.prize.push_back(d);
        break;
      default: break;
    }
  }
  // These extra gold prizes are copies drawn with repetition, so one entry can appear several
  // times. Two songs, three roles and the mark at 1 give a pool of 2 + 3 + 6 = 11.
  const int extra = F == 0 ? 7 : 6;
  for (int i = 0; i < extra && !p.gold.empty(); ++i) p.prize.push_back(p.gold[PickIndex(p.gold, random)]);
  if (F == 0)
    for (const RewardData& d : profile.dailyRewards)
      if (d.rweardType == RweardType::Role) p.gameFirst.push_back(d);
  return p;
}

std::optional<RewardData> FirstRewardData(Pools& pools, GameCacheData& profile, Random& random) {
  if (profile.FirstDailyReward() == 1) {
    if (pools.freeFirst.empty()) return std::nullopt;
    return pools.freeFirst[PickIndex(pools.freeFirst, random)];
  }
  if (pools.gameFirst.empty()) return std::nullopt;
  const size_t i = PickIndex(pools.gameFirst, random);
  RewardData d = pools.gameFirst[i];
  // The role entry leaves its pool once drawn, unlike the freeFirst draw above, which leaves the
  // pool as it was.
  pools.gameFirst.erase(pools.gameFirst.begin() + static_cast<std::ptrdiff_t>(i));
  return d;
}

RewardData LastRewardData(Pools& pools, GameCacheData& profile, Random& random) {
  if (pools.prize.empty()) return Fallback(profile);
  const size_t i = PickIndex(pools.prize, random);
  RewardData d = pools.prize[i];
  pools.prize.erase(pools.prize.begin() + static_cast<std::ptrdiff_t>(i));
  return d;
}

RewardData Fallback(GameCacheData& profile) {
  const auto& list = profile.dailyRewards;
  // With ten entries this takes index 7. Its amount is kept whatever its type was; a list shorter
  // than three gives a default entry.
  RewardData d = list.size() >= 3 ? list[list.size() - 3] : RewardData{};
  d.rweardType = RweardType::Gold;
  return d;
}

Resolved Resolve(const RewardData& data, GameCacheData& profile, std::set<std::string>& taken) {
  switch (data.rweardType) {
    case RweardType::Role: {
      // The preferred role when it is still to win, else another one no card shows yet.
      const RoleAssets* role = nullptr;
      // The first eligible role is held as a stand-by and replaced when a later one matches
      // roleId. With A, B and C eligible and C preferred, A is held, B is passed over and C wins;
      // if C is already owned, A stays.
      for (const RoleAssets& r : profile.Roles)
        if (r.UnlockType == RoleUnlockType::Reward && profile.GetRoleUnlock(r.Name) == 0 && !taken.count(r.Name) &&
            (!role || r.Name == data.roleId))
          role = &r;
      if (!role) return AsGold(Fallback(profile), true);
      taken.insert(role->Name);
      Resolved r;
      r.type = RweardType::Role;
      r.name = role->Name;
      r.head = role->Head;
      return r;
    }
    case RweardType::MusicItem:
      for (const datatable_level* song : profile.GetSpecialMusicInfos()) {
        if (taken.count(song->musicPath)) continue;
        taken.insert(song->musicPath);
        Resolved r;
        r.type = RweardType::MusicItem;
        r.name = song->musicPath;
        r.head = song->musicPath;
        r.songTitle = song->musicName.empty() ? song->musicPath : song->musicName;
        return r;
      }
      return AsGold(Fallback(profile), true);
    case RweardType::Gold: return AsGold(data, false);
    default: return Resolved{};
  }
}

int Grant(const Resolved& prize, GameCacheData& profile) {
  switch (prize.type) {
    case RweardType::Gold: {
      // The mark moves before the payment: 2999 gold leaves it at 0, 3000 sets it. Fallback gold
      // counts by the same test.
      if (profile.FirstDailyReward() == 0 && prize.gold >= 3000) profile.SetFirstDailyReward(1);
      const int total = profile.PlayerGoldUpdate(IncreaseOrDecrease::Increase, prize.gold);
      AnalyticsUtility::Track_Coins_Get(total, prize.gold, "ticket", profile.KnownPlayMusicID(), false);
      return prize.gold;
    }
    case RweardType::Role:
      // The content changed under an open screen: the role is gone, the fallback pays.
      if (!profile.GetRoleInfo(prize.name)) {
        log::warn("card reward: the role '", prize.name, "' is no longer in the content; it pays gold instead");
        // The recursion ends after one step, because AsGold yields a Gold prize.
        return Grant(AsGold(Fallback(profile), true), profile);
      }
      if (profile.FirstDailyReward() == 0) profile.SetFirstDailyReward(1);
      profile.GrantRolePrize(prize.name, "Ticket", true);
      return 0;
    case RweardType::MusicItem:
      profile.SetMusicUnlock(prize.name, 1);
      AnalyticsUtility::Unclock_Suc(prize.name, "Ticket", 2, ProfilePorts::isDayNew());
      return 0;
    default: return 0;
  }
}

bool IsDue(GameCacheData& profile) {
  // The test for L > 0 is needed because 0 % 5 is also 0. At level 10 with 5 stored a reward is
  // due; TakeDue stores 10, and the answer is then no until level 15.
  const int L = profile.PlayLevelNumber();
  return L > 0 && L % 5 == 0 && L != profile.DailyRewardSumNumber();
}

bool TakeDue(GameCacheData& profile) {
  if (!IsDue(profile)) return false;
  profile.SetDailyRewardSumNumber(profile.PlayLevelNumber());
  return true;
}

}  // namespace rb::cardreward
