// The daily challenge as the profile keeps it: the day's song, the three star steps of the
// day's best (3, 6 and 9 stars) with the gold of each paid at most once a day, and the payment
// a result has earned but the player has not collected yet. That payment is written to the
// profile before its steps are marked paid, so a program quit before the collect (or during the
// video that doubles it) pays it on the next start: never lost, never paid twice.
#pragma once

#include <optional>

#include "data/datatable_level.h"

namespace rb {

class GameCacheData;

namespace challenge {

// The last star step a run of `stars` reaches: 0 below 3, 1 for 3 to 5, 2 for 6 to 8, 3 from 9.
int StepReached(int stars);
// Where the bar stands for a best of `stars`: 0 below 4, 0.25 for 4 and 5, 0.5 for 6, 0.75 for 7
// and 8, 1 from 9; and how many step marks are lit (one per step reached).
float BarFill(int stars);
int MarksLit(int stars);
// The marks the result bar lights at `fill` while it runs (1 below 0.4, 2 from 0.4, 3 from 0.9).
int MarksAtFill(float fill);
// The gold of step `step` (1 to 3) from the tuning's three entries; 0 when the tuning lacks it.
int StepGold(const GameCacheData& profile, int step);

// Today's challenge song: chosen on the first opening ever and on the first opening of each
// calendar day (which also starts the day's counters afresh), else the stored one. A stored
// song the catalogue no longer has is replaced. Null only when the catalogue has no candidate.
const datatable_level* TodaySong(GameCacheData& profile);

// The payment a result has earned: the steps from the ones paid today up to the last one
// `stars` reaches. Recorded (and the steps marked paid) as it is worked out; 0 when nothing is
// new. A payment left from before is paid first.
int OpenPayment(GameCacheData& profile, int stars);
// The recorded payment's gold, 0 when there is none.
int PendingGold(GameCacheData& profile);
// Pays the recorded payment `multiple` times (1, or 2 for the video) once and clears it: the
// gold added, or nothing when there was no payment. Reports the gain.
std::optional<int> Collect(GameCacheData& profile, int multiple);
// At start-up: a payment left by a program that stopped before the collect is paid once (as
// it was being paid, or plainly). The gold paid, 0 when there was nothing to settle.
int SettleInterruptedPayment(GameCacheData& profile);

}  // namespace challenge
}  // namespace rb
