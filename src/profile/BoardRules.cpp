/*
 * Decides what a board event offers each day and carries a dice roll through to its rewards, for
 * two kinds of board whose progress lives in the profile. Open turns the stored day numbers into
 * the buttons to show. StartRoll marks the day's roll as used and stores a pending record; PayRoll
 * reads that record, pays the cells, moves the position and deletes it. The record outlives the
 * process, so SettleInterruptedRoll can pay a roll that an earlier run left behind.
 */
#include "profile/BoardRules.h"

#include <charconv>

#include "analytics/AnalyticsUtility.h"
#include "platform/core/Log.h"
#include "profile/DateStamp.h"

namespace rb::board {

namespace {

// One key serves both boards, so an unpaid roll on either blocks a new roll on both.
constexpr const char* kPendingKey = "BoardRollPending_";

bool IsMonopoly(BoardKind kind) { return kind == BoardKind::Monopoly; }

void SetPosition(GameCacheData& p, BoardKind kind, int v) {
  IsMonopoly(kind) ? p.SetSieveNumber(v) : p.SetSievePlayDiceNumber(v);
}
int FreeDay(const GameCacheData& p, BoardKind kind) {
  return IsMonopoly(kind) ? p.SieveNumberFreeDay() : p.SievePlayDiceNumberFreeDay();
}
int AdDay(const GameCacheData& p, BoardKind kind) {
  return IsMonopoly(kind) ? p.SieveNumberAdDay() : p.SievePlayDiceNumberAdDay();
}
void SetFreeDay(GameCacheData& p, BoardKind kind, int v) {
  IsMonopoly(kind) ? p.SetSieveNumberFreeDay(v) : p.SetSievePlayDiceNumberFreeDay(v);
}
void SetAdDay(GameCacheData& p, BoardKind kind, int v) {
  IsMonopoly(kind) ? p.SetSieveNumberAdDay(v) : p.SetSievePlayDiceNumberAdDay(v);
}
void SetStartStamp(GameCacheData& p, BoardKind kind, const std::string& s) {
  IsMonopoly(kind) ? p.SetSieveNumberTime(s) : p.SetSievePlayDiceNumberTime(s);
}

// The whole text has to be a number: "12x" and an empty string both give nullopt.
std::optional<int> Int(std::string_view s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

const std::vector<MonopolyDatas>& Cells(const GameCacheData& profile, BoardKind kind) {
  return IsMonopoly(kind) ? profile.monopolyDatas : profile.playDiceDatas;
}

int Position(const GameCacheData& profile, BoardKind kind) {
  return IsMonopoly(kind) ? profile.SieveNumber() : profile.SievePlayDiceNumber();
}

// The position may lie beyond the last cell, hence >=. A board with no cells is never finished.
bool IsFinished(const GameCacheData& profile, BoardKind kind) {
  const auto& cells = Cells(profile, kind);
  return !cells.empty() && Position(profile, kind) >= static_cast<int>(cells.size());
}

Offer Open(GameCacheData& profile, BoardKind kind) {
  Offer o;
  std::optional<int> dur = profile.BoardDayNumber(kind);
  if (!dur) {
    // Never stamped (or a stamp that no longer reads as a day): today is day 0.
    SetStartStamp(profile, kind, profile.TodayStamp());
    dur = 0;
  }
  o.dur = *dur;
  if (o.dur < 0) {
    // The clock stands before the event began: nothing is due yet.
    o.doneText = true;
  } else if (o.dur > kLastDayOfWeekOne) {
    o.unlimited = true;
    o.videoButton = true;
  } else {
    // A day number past today's was written with the clock further on: it counts as used.
    const int freeDay = FreeDay(profile, kind);
    // -1 means the free roll is still open. On day 3, a stored free day of 3 hides the free button
    // and offers the video; a stored ad day of 3 as well leaves only the done text.
    const bool freeUsed = freeDay != -1 && freeDay >= o.dur;
    const bool videoUsed = AdDay(profile, kind) >= o.dur;
    if (freeUsed) {
      o.videoButton = !videoUsed;
      o.doneText = videoUsed;
    } else {
      o.freeButton = true;
    }
  }
  // Checked last, so it overrides whatever buttons the day allowed.
  if (IsFinished(profile, kind)) {
    o.finished = true;
    o.freeButton = o.videoButton = false;
    o.doneText = true;
  }
  return o;
}

// The free case is tested first, so the special range at position 0 applies only to rolls that are
// not free.
DieRange Range(bool isFree, int position) {
  if (isFree) return {1, 4};
  if (position == 0) return {3, 6};
  return {1, 7};
}

bool StartRoll(GameCacheData& profile, BoardKind kind, RollKind how, int from, int value) {
  // A second record would overwrite the first and its rewards would be lost.
  if (ReadPendingRoll(profile)) return false;
  const int day = profile.BoardDayNumber(kind).value_or(0);
  if (how == RollKind::Free) SetFreeDay(profile, kind, day);
  if (how == RollKind::Video) SetAdDay(profile, kind, day);
  // Stored as kind, start and value: kind 0 from cell 5 with a 3 becomes "0|5|3".
  profile.Store().setString(
      kPendingKey, std::to_string(static_cast<int>(kind)) + "|" + std::to_string(from) + "|" + std::to_string(value));
  return true;
}

std::optional<PendingRoll> ReadPendingRoll(GameCacheData& profile) {
  const std::string text = profile.Store().getString(kPendingKey, "");
  if (text.empty()) return std::nullopt;
  // When the first separator is missing, b is npos too, and the three parts stay unset.
  const size_t a = text.find('|'), b = a == std::string::npos ? a : text.find('|', a + 1);
  std::optional<int> kind, from, value;
  if (b != std::string::npos) {
    std::string_view s(text);
    kind = Int(s.substr(0, a));
    from = Int(s.substr(a + 1, b - a - 1));
    value = Int(s.substr(b + 1));
  }
  // PayRoll indexes cells from these numbers, so a negative start must not pass. A bad record is
  // deleted, or it would block StartRoll for good.
  if (!kind || !from || !value || (*kind != 0 && *kind != 1) || *from < 0 || *value < 1 || *value > 6) {
    log::error("board: the unpaid roll '", text, "' does not read; it is dropped");
    profile.Store().deleteKey(kPendingKey);
    return std::nullopt;
  }
  return PendingRoll{static_cast<BoardKind>(*kind), *from, *value};
}

std::optional<Paid> PayRoll(GameCacheData& profile) {
  std::optional<PendingRoll> roll = ReadPendingRoll(profile);
  if (!roll) return std::nullopt;
  const auto& cells = Cells(profile, roll->kind);
  Paid paid;
  paid.from = roll->from;
  paid.to = roll->from + roll->value;
  const int n = static_cast<int>(cells.size());
  // Every cell passed pays, not just the last. From 5 with a 3, cells 6, 7 and 8 pay, at indexes 5
  // to 7. On a board of 7 the walk stops at 7, yet the stored position becomes 8, which IsFinished
  // accepts.
  for (int cell = paid.from + 1; cell <= paid.to && cell <= n; ++cell) {
    const MonopolyDatas& c = cells[static_cast<size_t>(cell - 1)];
    switch (c.landRweardType) {
      case LandRweardType::Diamond: paid.gold += c.goldNumber; break;
      case LandRweardType::DiamondAndRole: paid.gold += c.goldNumber; [[fallthrough]];
      case LandRweardType::Role:
        if (profile.GetRoleInfo(c.RoleName)) {
          profile.SetRoleUnlock(c.RoleName, 1);
          AnalyticsUtility::Track_Skin_Get(c.RoleName, "Chris");
          paid.roles.push_back(c.RoleName);
        } else {
          // An unknown role is logged and skipped; the rest of the roll is still paid.
          log::error("board: cell ", cell, " names the role '", c.RoleName, "', which the game does not have");
        }
        break;
      case LandRweardType::Free: paid.freeRestored = true; break;
      default: break;
    }
  }
  SetPosition(profile, roll->kind, paid.to);
  // Clearing the stored day makes Open offer the free roll again on the same day.
  if (paid.freeRestored) SetFreeDay(profile, roll->kind, -1);
  if (paid.gold > 0) {
    profile.PlayerGoldUpdate(IncreaseOrDecrease::Increase, paid.gold);
    AnalyticsUtility::Track_Coins_Get(profile.PlayerGold(), paid.gold, "Chris", profile.PlayerPlayMusicID(), true);
  }
  // Until this line the roll still counts as unpaid and StartRoll refuses another.
  profile.Store().deleteKey(kPendingKey);
  return paid;
}

// Returns false when no readable roll was pending.
bool SettleInterruptedRoll(GameCacheData& profile) {
  std::optional<Paid> paid = PayRoll(profile);
  if (paid) log::info("board: the roll of ", paid->to - paid->from, " left unpaid by the last run is paid");
  return paid.has_value();
}

}  // namespace rb::board
