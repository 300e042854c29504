// The nine-card reward as the profile keeps it: the prize pools of an opening, the prize of
// the first (free) card and of the cards after it, what a card shows once its role or song is
// looked up, and the payment. "FirstDailyReward_" marks the player's first big prize (a role
// or at least 3000 gold): before it the first card is a role, after it a smaller gold prize.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "profile/ProfileTypes.h"

namespace rb {

class GameCacheData;
class Random;

namespace cardreward {

inline constexpr int kCards = 9;

struct Pools {
  int goldMaxNumber = 0;
  std::vector<RewardData> gold;       // every Gold entry
  std::vector<RewardData> freeFirst;  // Gold entries below the top amount
  std::vector<RewardData> prize;      // for the cards after the first
  std::vector<RewardData> gameFirst;  // Role entries for a new player's first card
};

// Built afresh at every opening from the tuning's `dailyRewards`.
Pools BuildPools(GameCacheData& profile, Random& random);
// The first card's prize (none when its pool is empty).
std::optional<RewardData> FirstRewardData(Pools& pools, GameCacheData& profile, Random& random);
// A prize for a card after the first, taken out of the prize pool (the fallback when it is
// empty).
RewardData LastRewardData(Pools& pools, GameCacheData& profile, Random& random);
// The entry third from the end of `dailyRewards`, as gold: what a role or song card pays when
// there is no role or song left to give.
RewardData Fallback(GameCacheData& profile);

// A card's prize with its role or song looked up.
struct Resolved {
  RweardType type = RweardType::Gold;  // Gold, Role or MusicItem
  int gold = 0;
  std::string head;  // the picture's key
  std::string name;  // the role's Name or the song's musicPath
  std::string songTitle;
  bool fallback = false;
};
// Looks the role (GetRewardRoleInfo) or song (the first locked special song) up; `taken`
// holds the roles and songs other cards of the deal show already, so that no two cards show
// the same one. Types the card reward does not use resolve to nothing (gold 0).
Resolved Resolve(const RewardData& data, GameCacheData& profile, std::set<std::string>& taken);

// Pays a turned card. Answers the gold paid (0 for a role or song).
int Grant(const Resolved& prize, GameCacheData& profile);

// The home screen's test at its level bar: the player level is a positive multiple of 5 not
// yet rewarded. The card reward takes it (stores the level) with its first card, so that it
// opens once per level and a game quit before that card offers it again.
bool IsDue(GameCacheData& profile);
bool TakeDue(GameCacheData& profile);

}  // namespace cardreward
}  // namespace rb
