// Roles: ownership, selection, the role screen's list, prize roles and the timed role trial.
#include <algorithm>
#include <charconv>

#include "analytics/AnalyticsUtility.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/sdk/SdkPorts.h"
#include "profile/DateStamp.h"
#include "profile/GameCacheData.h"
#include "profile/ProfilePorts.h"

namespace rb {
namespace {

// Reads the leading digits, so "12b" gives 12. A name that starts with no number, or with one too
// large for long long, gives 0 and sorts ahead of the positive ones.
long long nameNumber(const std::string& s) {
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() ? v : 0;
}

}  // namespace

void GameCacheData::buildRoleIndex() {
  allRoleInfoDic.clear();
  // Stores positions, not pointers, and emplace leaves an existing entry alone, so a repeated Name
  // keeps its first position.
  for (std::size_t i = 0; i < Roles.size(); ++i) allRoleInfoDic.emplace(Roles[i].Name, i);
}

const RoleAssets* GameCacheData::GetRoleInfo(std::string_view name) const {
  auto it = allRoleInfoDic.find(std::string(name));
  // A stored position may be stale once Roles has changed, so both its range and the name found
  // there are checked before it is used. The pointer returned points into Roles and is invalid
  // once that list is reallocated.
  if (it != allRoleInfoDic.end() && it->second < Roles.size() && Roles[it->second].Name == name)
    return &Roles[it->second];
  // The index is rebuilt with the tuning; a direct search covers Roles edited in between.
  for (const RoleAssets& r : Roles)
    if (r.Name == name) return &r;
  return nullptr;
}

void GameCacheData::SetSelectedRole(std::string_view id) {
  if (AttributionSdk* sdk = SdkPorts::attribution.get()) {
    sdk->sendEvent("af_skin" + std::string(id));
    // The use count must be read before SetUseSkinNumber runs below, because 0 is what marks a
    // first use here.
    if (GetUseSkinNumber(id) == 0) sdk->sendEvent("af_skinuse");
  }
  SetUseSkinNumber(id);
  store_->setString("SetSelectedRole_id", id);
}

// The argument is ignored; the stored selection alone decides. A selection that matches no role
// stays stored, so callers have to handle null.
const RoleAssets* GameCacheData::GetSelectedRoleAssets(std::string_view) {
  if (GetSelectedRole().empty()) {
    SetSelectedRole("1");
    SetRoleUnlock("1", 1);
  }
  const std::string selected = GetSelectedRole();
  const RoleAssets* role = GetRoleInfo(selected);
  if (!role) log::error("profile: the selected role '", selected, "' is not among the roles");
  return role;
}

// Answers the first unowned role in tuning order whose progress is still 4 or less. At progress 5
// a role leaves this search and becomes eligible for GetRandomNotUnlockedRole and GetListedRoles.
const RoleAssets* GameCacheData::GetGameNumberRoleInfo() {
  for (const RoleAssets& r : Roles)
    if (r.UnlockType == RoleUnlockType::GameNumber && GetRoleProgress(r.Name) <= 4 && GetRoleUnlock(r.Name) == 0)
      return &r;
  return nullptr;
}

// Prefers roleID, but only while it is an unowned Reward role; otherwise one of the remaining
// unowned Reward roles is drawn at random. Null means that all of them are owned.
const RoleAssets* GameCacheData::GetRewardRoleInfo(std::string_view roleID) {
  std::vector<const RoleAssets*> candidates;
  for (const RoleAssets& r : Roles)
    if (r.UnlockType == RoleUnlockType::Reward && GetRoleUnlock(r.Name) == 0) candidates.push_back(&r);
  if (candidates.empty()) return nullptr;
  for (const RoleAssets* r : candidates)
    if (r->Name == roleID) return r;
  return candidates[static_cast<std::size_t>(Random::global().range(0, static_cast<int>(candidates.size())))];
}

std::pair<const RoleAssets*, bool> GameCacheData::GetRandomNotUnlockedRole() {
  std::vector<const RoleAssets*> candidates;
  for (const RoleAssets& r : Roles) {
    // Roles needing more than one ad are never drawn, whatever their unlock type.
    if (GetRoleUnlock(r.Name) != 0 || r.AdNumber > 1) continue;
    if (r.UnlockType == RoleUnlockType::Advertising ||
        (r.UnlockType == RoleUnlockType::GameNumber && GetRoleProgress(r.Name) >= 5))
      candidates.push_back(&r);
  }
  if (candidates.empty()) return {nullptr, false};
  return {candidates[static_cast<std::size_t>(Random::global().range(0, static_cast<int>(candidates.size())))], true};
}

std::vector<const RoleAssets*> GameCacheData::GetListedRoles() {
  const LocalDateTime t = now();
  const int board = MonopolyPlayDiceNumber();
  // Day 14 does not count yet, day 15 does. A schedule without a start day answers false.
  auto olderThan14 = [&](const std::string& s) {
    auto days = stamp::DaysSince(s, t);
    return days && *days > 14;
  };
  std::vector<const RoleAssets*> out;
  for (const RoleAssets& r : Roles) {
    bool listed = GetRoleUnlock(r.Name) == 1;
    if (!listed) {
      switch (r.UnlockType) {
        case RoleUnlockType::Gold:
        case RoleUnlockType::Advertising: listed = true; break;
        case RoleUnlockType::GameNumber: listed = GetRoleProgress(r.Name) > 4; break;
        // Once the dice game has replaced the board game, these roles are listed whatever the
        // board's age.
        case RoleUnlockType::Monopoly: listed = board != 0 || olderThan14(SieveNumberTime()); break;
        case RoleUnlockType::PlayDice: listed = board == 1 && olderThan14(SievePlayDiceNumberTime()); break;
        case RoleUnlockType::None:
          // Listing has a side effect here: the role is stored as owned, so later calls take it
          // through the ownership test above.
          SetRoleUnlock(r.Name, 1);
          listed = true;
          break;
        default: break;
      }
    }
    if (listed) out.push_back(&r);
  }
  // The stable sort keeps tuning order between names with equal numbers.
  std::stable_sort(out.begin(), out.end(),
                   [](const RoleAssets* a, const RoleAssets* b) { return nameNumber(a->Name) < nameNumber(b->Name); });
  return out;
}

void GameCacheData::roleChanged() { ProfilePorts::roleChanged(); }

bool GameCacheData::IsTrialRoleSelected() const {
  return NewRoleOnTrialData() == 1 && GetSelectedRole() == onTrialName;
}

bool GameCacheData::GrantRolePrize(std::string_view name, const std::string& page, bool keepTrialRole) {
  const std::string role(name);
  // Ownership is stored before the trial check, so the prize is kept even when the trial role
  // stays selected.
  SetRoleUnlock(role, 1);
  AnalyticsUtility::Track_Skin_Get(role, page);
  if (keepTrialRole && IsTrialRoleSelected()) return false;
  SetSelectedRole(role);
  AnalyticsUtility::Track_Skin_Use(role, page, "Normal");
  roleChanged();
  return true;
}

// ---- Role trial ---------------------------------------------------------------------------------

bool GameCacheData::CanOfferRoleTrial() { return NewRoleOnTrialData() == 0 && CompleteLevelNumber() == 1; }

void GameCacheData::StartRoleTrial() {
  if (NewRoleOnTrialData() != 0) return;  // a trial runs once per installation
  SetNewRoleOnTrialData(1);
  // Must come before the trial role is selected, or EndRoleTrial would have no earlier role to
  // return to.
  SetNextTrialRole(GetSelectedRole());
  if (const RoleAssets* role = GetRoleInfo(onTrialName)) {
    AnalyticsUtility::Track_Skin_Get(role->Name, "Trial");
    SetSelectedRole(role->Name);
    AnalyticsUtility::Track_Skin_Use(role->Name, "Trial", "Trial");
    roleChanged();
  } else {
    log::error("profile: the trial role '", onTrialName, "' is not among the roles");
  }
  SetNewRoleOnTrialTimeData(stamp::DayAndTime(now()));
}

double GameCacheData::RoleTrialRemainingSeconds() const {
  if (NewRoleOnTrialData() != 1) return 0;
  auto start = stamp::ParseDayAndTime(NewRoleOnTrialTimeData());
  // A lost start moment cannot be timed; the trial counts as used up.
  if (!start) return 0;
  // onTrialTime is in minutes: with 10 of them and 610 seconds elapsed, the result is 600 - 610 =
  // -10.
  return static_cast<double>(onTrialTime) * 60.0 - static_cast<double>(wholeSecondsBetween(*start, now()));
}

bool GameCacheData::CheckRoleTrialEnd() {
  // The state is tested first because the remaining time also reads 0 when no trial runs. A
  // running trial whose start cannot be read ends at the next check.
  if (NewRoleOnTrialData() != 1 || RoleTrialRemainingSeconds() > 0) return false;
  EndRoleTrial();
  return true;
}

void GameCacheData::EndRoleTrial() {
  if (NewRoleOnTrialData() != 1) return;
  const std::string back = NextTrialRole();
  // The selection stays as it is when the remembered role no longer exists or is already selected.
  if (GetRoleInfo(back) && back != GetSelectedRole()) {
    SetSelectedRole(back);
    roleChanged();
  }
  AnalyticsUtility::Track_Skin_End();
  // State 2 is final: both CanOfferRoleTrial and StartRoleTrial require 0.
  SetNewRoleOnTrialData(2);
}

void GameCacheData::ReselectTrialRole() {
  // Leaving when the trial role is already selected keeps it from being remembered as the role to
  // go back to.
  if (NewRoleOnTrialData() != 1 || GetSelectedRole() == onTrialName) return;
  SetNextTrialRole(GetSelectedRole());
  SetSelectedRole(onTrialName);
  AnalyticsUtility::Track_Skin_Use(onTrialName, "Store", "Trial");
  roleChanged();
}

}  // namespace rb
