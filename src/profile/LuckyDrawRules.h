// The lucky draw's rules as the profile keeps them: the prize pool of a screen opening, the
// deal of a draw's two prizes with the guaranteed pace of big prizes (a role, a song or
// 10000 gold), the payment of a card, and the draw the player has paid for but not yet seen
// paid in full. That draw is written to the profile the moment its price is taken, so a
// program that is quit in the middle pays what was dealt on the next start.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "profile/ProfileTypes.h"

namespace rb {

class GameCacheData;
class Random;

namespace luckydraw {

inline constexpr int kPrice = 2500;
inline constexpr float kPaysAt = 0.6f;
// A dealt role or song the content no longer has when it is paid pays this much gold instead.
inline constexpr int kFallbackGold = kPrice;

// How a draw was paid for.
enum class Price { Gold = 0, Video = 1, Free = 2 };

// The gold amounts that open the big prize pop-up.
bool IsBigGold(int gold);

// The pool of a screen opening from the tuning's `guagualeRewards`: a role entry becomes a
// random lottery role not yet owned and a song entry a random locked special song (or
// nothing when there is none); gold, free-draw and empty entries stand as they are.
std::vector<GuagualeReward> BuildPool(GameCacheData& profile, Random& random);
// After a role (or song) was won since opening, every role (song) entry of the pool is drawn
// afresh from the candidates left (or dropped when none is left).
void RefreshPool(std::vector<GuagualeReward>& pool, GameCacheData& profile, Random& random, bool roles, bool songs);

// One pool index by the entries' tickets; with the pace rules for the card that carries them.
// G = big prizes ever won, L = draws since the last. -1 for a pool without tickets.
int DrawIndex(const std::vector<GuagualeReward>& pool, bool paced, int G, int L, Random& random);

// The two prizes of a draw; a role or song dealt to card 1 leaves the pool before card 2.
std::array<GuagualeReward, 2> Deal(std::vector<GuagualeReward>& pool, GameCacheData& profile, Random& random);

// The card caption of a prize.
std::string Caption(const GuagualeReward& prize, GameCacheData& profile);

// What paying a card did.
struct Paid {
  LandRweardType type = LandRweardType::None;  // Diamond for a fallback
  int gold = 0;
  std::string name;  // the role or song won
  std::string kind;  // "Thanks", "Gold", "Skin", "Song", "Again"
  bool bigGold = false;
  bool fallback = false;
};

// ---- the paid draw kept in the profile ("LuckDrawPending_") --------------------------------

struct PendingDraw {
  Price price = Price::Gold;
  std::array<GuagualeReward, 2> prizes;
  std::array<bool, 2> paid{};
};

// Takes the price (false, nothing changed, when the gold or the free draws do not reach),
// counts the draw ("LuckDrawNumber_" + 1) and records it with its prizes as one write.
bool StartDraw(GameCacheData& profile, Price price, const std::array<GuagualeReward, 2>& prizes);
// Pays card `card` (0 or 1) of the recorded draw once; the second call for a card pays
// nothing. The record is cleared and the draw counted as completed when both have paid.
bool PayCard(GameCacheData& profile, int card, Paid& paid);
bool HasPendingDraw(GameCacheData& profile);
std::optional<PendingDraw> ReadPendingDraw(GameCacheData& profile);
// At start-up: a draw left unfinished pays its cards not yet paid; a record that no longer
// reads gives the price back (gold, or a free draw for a video or a free draw). Answers the
// cards paid (or 1 for a refund), 0 when there was nothing to settle.
int SettleInterruptedDraw(GameCacheData& profile);

// Free draws the player owns ("LuckDrawFree_"): kept across openings.
int FreeDraws(GameCacheData& profile);

}  // namespace luckydraw
}  // namespace rb
