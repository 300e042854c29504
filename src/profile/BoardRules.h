// The rules of the two event boards (the board game and the dice game) as the profile keeps
// them: what an opening offers on the event's day, the range of the die, and the roll the
// player has earned but not yet seen paid. A roll is written to the profile the moment it is
// earned (its free roll or video used), so a program quit while the die rolls or the token
// walks pays the roll on the next start, once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "profile/GameCacheData.h"

namespace rb::board {

// The week of the event with a free roll and one video roll a day: days 0 to 6.
inline constexpr int kLastDayOfWeekOne = 6;
// The gold of a cell from which it opens the big gold pop-up instead of flying its coins.
inline constexpr int kBigGold = 500;

const std::vector<MonopolyDatas>& Cells(const GameCacheData& profile, BoardKind kind);
int Position(const GameCacheData& profile, BoardKind kind);
// The token reached (or passed) the end cell.
bool IsFinished(const GameCacheData& profile, BoardKind kind);

// What the screen offers when it opens on the event's day `dur`.
struct Offer {
  int dur = 0;
  bool unlimited = false;  // the second week: video rolls without a daily limit
  bool freeButton = false;
  bool videoButton = false;
  bool doneText = false;
  bool finished = false;
};
// Stamps day 0 on the first opening. A day already used, or a later one (the clock set back),
// offers nothing again; a clock set back before day 0 offers no roll at all.
Offer Open(GameCacheData& profile, BoardKind kind);

// The die's half-open range [first, second): 1 to 3 for a free roll after a free cell, 3 to 5
// from the start marker, else 1 to 6.
struct DieRange {
  int from = 1, to = 7;
};
DieRange Range(bool isFree, int position);

enum class RollKind { Free = 0, Video = 1, Unlimited = 2 };

struct PendingRoll {
  BoardKind kind = BoardKind::Monopoly;
  int from = 0;   // the token's cell before the roll
  int value = 0;  // the die
};

// The day's free or video roll used and the roll recorded, in one step; false (nothing
// written) while another roll waits to be paid.
bool StartRoll(GameCacheData& profile, BoardKind kind, RollKind how, int from, int value);
// A record that no longer reads is dropped with a message (there is nothing it can pay).
std::optional<PendingRoll> ReadPendingRoll(GameCacheData& profile);

// What a roll paid: the gold of the cells it passed (credited at once), the roles of its role
// and end cells (stored as owned), and whether it passed a free cell (the free roll is back).
struct Paid {
  int from = 0, to = 0;
  int gold = 0;
  std::vector<std::string> roles;
  bool freeRestored = false;
};
// Pays the recorded roll and clears the record; none when no roll waits.
std::optional<Paid> PayRoll(GameCacheData& profile);
// At start-up: a roll left unpaid by the last run is paid now. Answers whether there was one.
bool SettleInterruptedRoll(GameCacheData& profile);

}  // namespace rb::board
