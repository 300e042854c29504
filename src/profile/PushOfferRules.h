// The push offer's rules as the profile keeps them: whether a home screen shows an offer, the
// role trial or the rate-us request; the candidates of an offer and the draw among them by
// weight; and the offer the player has watched a video for but not yet seen paid. That offer is
// written to the profile the moment the video's reward is earned, so a program quit while the
// advert is still up (or before the payment went in) pays it on the next start, once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "profile/ProfileTypes.h"

namespace rb {

class GameCacheData;
class Random;

namespace pushoffer {

inline constexpr int kOffersPerDay = 5;
inline constexpr int kRateUsLevel = 3;

// What a qualifying home screen opens.
enum class Decision { None, RoleTrial, RateUs, Offer };

// The decision of a home screen with the loading screen's first-load flag `firstLoad`. Applies
// its own bookkeeping: the daily reset of "PushNumber_", "PushUIDataNumber_" := the player level
// for an offer (with `pushChallengeLevelNumber` + 1), "RateUsNumber_" := 1 for the request.
Decision Decide(GameCacheData& profile, bool firstLoad);
// The player is at level 3 and the rate-us request was never shown.
bool RateUsDue(GameCacheData& profile);

// One prize of an offer: gold, a role (its Name) or a song (its musicPath).
struct Offer {
  LandRweardType type = LandRweardType::None;
  int gold = 0;
  std::string name;
  int weight = 0;
  std::string head;  // the tuning entry's icon
};

// The candidates in list order: every gold entry; every role entry while a role qualifies (the
// one found by the last role entry stands for all of them); every song entry likewise. Other
// kinds are skipped.
std::vector<Offer> Candidates(GameCacheData& profile);
// One index by the candidates' tickets (`weight` each); -1 when no candidate has a ticket.
int DrawIndex(const std::vector<Offer>& candidates, Random& random);

// ---- the offer earned and not yet paid ("PushPending_") -------------------------------------

// Records `offer` as earned (replacing nothing: one offer is on screen at a time).
void RecordEarned(GameCacheData& profile, const Offer& offer);
bool HasEarned(GameCacheData& profile);

struct Paid {
  LandRweardType type = LandRweardType::None;  // Diamond for a fallback
  int gold = 0;
  std::string name;
  bool selected = false;  // a role that was selected as it came
  bool fallback = false;  // the role or song is no longer in the content: gold instead
};

// Pays the earned offer once and clears it; none when nothing is recorded. Gold is counted in
// a way a stop between its two writes cannot pay twice: the record names the balance the
// payment leads to before the gold goes in.
std::optional<Paid> PayEarned(GameCacheData& profile);
// At start-up: an offer earned by a run that stopped before paying it is paid now. Answers
// whether there was one.
bool SettleInterruptedOffer(GameCacheData& profile);

}  // namespace pushoffer
}  // namespace rb
