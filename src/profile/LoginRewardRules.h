// The seven-day login reward as the profile keeps it: which week and day are on offer, whether
// today's claim is still open, and the claim itself, which pays the day's prize once per
// calendar day. A clock set back before the last claim opens no claim until the stamped day has
// passed again.
#pragma once

#include <string>

#include "profile/ProfileTypes.h"

namespace rb {

class GameCacheData;

struct LoginRewardState {
  bool claimable = false;  // a claim is possible now
  int day = 0;             // index 0 to 6 of the day to claim (the days before it are claimed)
  int week = 0;            // "LoginRewardWeek_"
  // This week's bonus (the last week of the table repeats for ever); null with an empty table.
  const LoginBonus* bonus = nullptr;
  bool lastWeek = false;  // the week is past the table, or its seventh day is gold
};

// What a claim paid.
struct LoginRewardPaid {
  int day = 0;  // index 0 to 6 of the claimed day
  LandRweardType type = LandRweardType::None;
  int gold = 0;           // gold added (doubled already when doubled; a fallback's amount)
  std::string name;       // the role's Name or the song's musicPath of a role or song day
  bool fallback = false;  // the day named a role or song the content does not have: gold instead
};

// The screen opening: a claimable day after a complete week starts the next week.
LoginRewardState OpenLoginReward(GameCacheData& profile);
// The state as it stands, changing nothing.
LoginRewardState PeekLoginReward(GameCacheData& profile);

// Claims today's day, paying gold `multiple` times (1, or 2 for the video). Refused (false,
// nothing changed) when today was claimed already or the table is empty. A role is owned and
// selected; a song unlocked. Reports the gain and the bonus.
bool ClaimLoginReward(GameCacheData& profile, int multiple, LoginRewardPaid& paid);

// The kind of a day as the reports name it: "Gold", "Skin", "Song", or "".
std::string LoginRewardKind(LandRweardType type);

}  // namespace rb
