/*
 * Works out which day of the seven-day login reward is on offer and pays it. Opening may first
 * roll a finished week over, peeking only reads, and claiming goes through opening so that it acts
 * on fresh state. The claim stamps today and advances the day counter before it pays, so a
 * repeated call finds the day closed. Week, day counter and stamp all live in the profile; the
 * functions here keep no state of their own.
 */
#include "profile/LoginRewardRules.h"

#include <algorithm>

#include "analytics/AnalyticsUtility.h"
#include "platform/core/Log.h"
#include "profile/GameCacheData.h"
#include "profile/ProfilePorts.h"

namespace rb {

namespace {

// A day naming a role or song the content no longer has pays the week's largest gold day
// instead, so the player still gets a real prize for the day.
constexpr int kFallbackGold = 100;

// Takes the largest gold day of the week: days of 100, 300 and 500 give 500. The constant serves
// only a week with no gold day above 0.
int FallbackGold(const LoginBonus& bonus) {
  int most = 0;
  for (int i = 0; i < 7; ++i)
    if (bonus.Day(i).landRweardType == LandRweardType::Diamond) most = std::max(most, bonus.Day(i).diamondNumber);
  return most > 0 ? most : kFallbackGold;
}

// Expects s.claimable to be set already, since it clears the flag when the table is empty.
void Fill(GameCacheData& profile, LoginRewardState& s) {
  s.day = std::clamp(profile.LoginRewardUnlockNumber(), 0, 6);
  s.week = std::max(profile.LoginRewardWeek(), 0);
  const auto& weeks = profile.landRewards;
  if (weeks.empty()) {
    s.bonus = nullptr;
    s.claimable = false;
    return;
  }
  // Past the end of the table the last entry repeats: with 4 entries, week index 6 uses entry 3
  // and lastWeek is true.
  const bool valid = s.week < static_cast<int>(weeks.size());
  s.bonus = valid ? &weeks[static_cast<size_t>(s.week)] : &weeks.back();
  const LandRweardType seventh = s.bonus->SevenDay.landRweardType;
  s.lastWeek = !valid || seventh == LandRweardType::Diamond;
}

}  // namespace

std::string LoginRewardKind(LandRweardType type) {
  switch (type) {
    case LandRweardType::Diamond: return "Gold";
    case LandRweardType::Role: return "Skin";
    case LandRweardType::Music: return "Song";
    default: return "";
  }
}

LoginRewardState PeekLoginReward(GameCacheData& profile) {
  LoginRewardState s;
  s.claimable = profile.IsLoginRewardClaimable();
  Fill(profile, s);
  return s;
}

LoginRewardState OpenLoginReward(GameCacheData& profile) {
  // The claimable test keeps a week finished today on show as complete; the roll to the next week
  // waits until a new claim opens.
  if (profile.IsLoginRewardClaimable() && profile.LoginRewardUnlockNumber() >= 7) {
    profile.SetLoginRewardWeek();
    profile.SetResetLoginRewardUnlockNumber();
  }
  return PeekLoginReward(profile);
}

bool ClaimLoginReward(GameCacheData& profile, int multiple, LoginRewardPaid& paid) {
  // Asked again at the claim itself: a screen left open over midnight, or a second press, must
  // not pay a day twice.
  LoginRewardState s = OpenLoginReward(profile);
  if (!s.claimable || !s.bonus) return false;
  // Read before the counter moves on, because it indexes the day being paid.
  const int k = profile.LoginRewardUnlockNumber();
  profile.SetLoginReward(profile.TodayStamp());
  profile.SetLoginRewardUnlockNumber();

  const LandReward& slot = s.bonus->Day(k);
  paid = LoginRewardPaid{};
  paid.day = std::clamp(k, 0, 6);
  paid.type = slot.landRweardType;
  auto payGold = [&](int amount, bool isDouble) {
    paid.gold = amount;
    const int total = profile.PlayerGoldUpdate(IncreaseOrDecrease::Increase, amount);
    AnalyticsUtility::Track_Coins_Get(total, amount, "LoginFree", profile.KnownPlayMusicID(), isDouble);
  };
  // Expects the type and day to be filled in already and overwrites the type with gold, so the
  // bonus report below says "Gold". A best day of 500 with multiple 2 pays 1000.
  auto fallBack = [&](const char* what, const std::string& name) {
    log::warn("login reward: day ", k + 1, " of week ", s.week + 1, " names the ", what, " '", name,
              "' that the content does not have; it pays gold instead");
    paid.fallback = true;
    paid.type = LandRweardType::Diamond;
    payGold(FallbackGold(*s.bonus) * std::max(multiple, 1), multiple > 1);
  };

  switch (slot.landRweardType) {
    case LandRweardType::Role:
      if (profile.GetRoleInfo(slot.roleIdName)) {
        paid.name = slot.roleIdName;
        profile.GrantRolePrize(slot.roleIdName, "Loginfree", false);
      } else {
        fallBack("role", slot.roleIdName);
      }
      break;
    case LandRweardType::Music:
      if (profile.GetMusicInfoItem(slot.musicName)) {
        paid.name = slot.musicName;
        profile.SetMusicUnlock(slot.musicName, 1);
        profile.SetMusicUnlockRedPoint(1);
        AnalyticsUtility::Unclock_Suc(slot.musicName, "LoginFree", 1, ProfilePorts::isDayNew());
      } else {
        fallBack("song", slot.musicName);
      }
      break;
    // A multiple below 1 counts as 1, so the day still pays its plain amount. Role and song days
    // ignore the multiple.
    case LandRweardType::Diamond: payGold(slot.diamondNumber * std::max(multiple, 1), multiple > 1); break;
    default:
      log::warn("login reward: day ", k + 1, " of week ", s.week + 1, " holds no prize the login reward pays");
      break;
  }
  AnalyticsUtility::Track_Login_Bonus(k + 1, LoginRewardKind(paid.type));
  return true;
}

}  // namespace rb
