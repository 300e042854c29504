/*
 * Decides when a push offer, a role trial or the rating prompt is due, draws the offer by weight,
 * and pays an earned one exactly as recorded in the profile. Candidates builds the list that
 * DrawIndex picks from; RecordEarned stores the chosen offer, and PayEarned pays it and clears the
 * record. The record goes to the store before anything is paid and is deleted last, so a stop in
 * between leaves something for SettleInterruptedOffer to finish.
 */
#include "profile/PushOfferRules.h"

#include <charconv>

#include "analytics/AnalyticsUtility.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "profile/GameCacheData.h"
#include "profile/ProfilePorts.h"

namespace rb::pushoffer {
namespace {

constexpr std::string_view kPendingKey = "PushPending_";

// "{stage}|{type}|{gold}|{balance after}|{name}": stage E (earned) or P (its gold going in);
// the name is last, so that whatever it holds it reads back whole.
struct Record {
  char stage = 'E';
  Offer offer;
  // The balance has a meaning only in stage P; an offer that is merely earned carries -1.
  long long after = -1;
};

// The whole record is one string under one key, so stage, prize and balance change together. An
// earned offer of 500 gold without a name is written as E|1|500|-1| with nothing after the last
// bar.
void Write(GameCacheData& profile, const Record& r) {
  profile.Store().setString(kPendingKey,
                            std::string(1, r.stage) + "|" + std::to_string(static_cast<int>(r.offer.type)) + "|" +
                                std::to_string(r.offer.gold) + "|" + std::to_string(r.after) + "|" + r.offer.name);
}

// The number must fill the field entirely; an empty field, trailing characters or an overflow make
// it fail.
template <typename T>
bool Number(std::string_view s, T& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// Answers nothing both for no record and for one that does not read; PayEarned asks HasEarned
// first to tell the two apart.
std::optional<Record> Read(GameCacheData& profile) {
  const std::string text = profile.Store().getString(kPendingKey, "");
  if (text.empty()) return std::nullopt;
  std::string_view rest = text;
  std::string_view fields[4];
  // Cuts off the four leading fields and leaves the remainder as the name, bars included:
  // E|3|0|-1|A|B gives the name A|B.
  for (auto& f : fields) {
    const size_t bar = rest.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    f = rest.substr(0, bar);
    rest.remove_prefix(bar + 1);
  }
  Record r;
  int type = 0;
  if (fields[0].size() != 1 || (fields[0][0] != 'E' && fields[0][0] != 'P')) return std::nullopt;
  if (!Number(fields[1], type) || !Number(fields[2], r.offer.gold) || !Number(fields[3], r.after)) return std::nullopt;
  r.stage = fields[0][0];
  r.offer.type = static_cast<LandRweardType>(type);
  r.offer.name = std::string(rest);
  if (r.offer.gold < 0) return std::nullopt;
  // The number was cast to the enumeration unchecked, so this switch is what turns away every kind
  // that cannot be paid, and a role or song without a name.
  switch (r.offer.type) {
    case LandRweardType::Diamond: return r;
    case LandRweardType::Role:
    case LandRweardType::Music: return r.offer.name.empty() ? std::nullopt : std::optional<Record>(r);
    default: return std::nullopt;
  }
}

// The gold a role or song offer pays when its prize is gone: the list's first gold entry.
int FallbackGold(const GameCacheData& profile) {
  for (const PushDatas& d : profile.pushDatas)
    if (d.landRweardType == LandRweardType::Diamond && d.goldNumber > 0) return d.goldNumber;
  // Used when the list has no gold entry with a positive amount.
  return 500;
}

void PayGold(GameCacheData& profile, Record& r, int amount, Paid& paid) {
  // The balance the payment leads to is on record before the gold goes in: finding it there
  // at the next start says the gold went in and only the clearing was lost.
  r.stage = 'P';
  // Added up as long long and capped, so a nearly full balance cannot overflow: 2147483000 plus
  // 1000 is recorded as 2147483647. With a balance of 1200 and 500 to pay, the record says 1700.
  r.after = std::min<long long>(static_cast<long long>(profile.PlayerGold()) + amount, INT32_MAX);
  Write(profile, r);
  const int total = profile.PlayerGoldUpdate(IncreaseOrDecrease::Increase, amount);
  // Must follow the payment: deleted earlier, a stop between the two would lose the gold with no
  // trace of it.
  profile.Store().deleteKey(kPendingKey);
  paid.gold = amount;
  AnalyticsUtility::Track_Coins_Get(total, amount, "Package", profile.KnownPlayMusicID(), false);
}

}  // namespace

// Holds until Decide sets RateUsNumber to 1, so the prompt comes up once.
bool RateUsDue(GameCacheData& profile) {
  return profile.PlayLevelNumber() == kRateUsLevel && profile.RateUsNumber() == 0;
}

Decision Decide(GameCacheData& profile, bool firstLoad) {
  profile.GetPushNumberTime();
  const int offers = profile.PushNumber();
  const int level = profile.PlayLevelNumber();
  // With the day's offers used up, only the rating prompt can still come, and it does not wait for
  // a first load.
  if (offers >= kOffersPerDay) {
    if (!RateUsDue(profile)) return Decision::None;
  } else {
    // The trial goes before everything else on this branch, even at level 0 or on a later load.
    if (profile.CanOfferRoleTrial()) return Decision::RoleTrial;
    if (level == 0 || !firstLoad) return Decision::None;
    if (!RateUsDue(profile)) {
      // The level number of the last offer is remembered, so the same number does not bring a
      // second one.
      if (level == profile.PushUIDataNumber()) return Decision::None;
      profile.SetPushUIDataNumber(level);
      profile.pushChallengeLevelNumber += 1;
      return Decision::Offer;
    }
  }
  // Both branches get here only when RateUsDue holds.
  profile.SetRateUsNumber(1);
  return Decision::RateUs;
}

std::vector<Offer> Candidates(GameCacheData& profile) {
  std::vector<Offer> out;
  // Positions rather than pointers, because `out` may move its elements while it grows. The names
  // are filled in after the loop, so two role entries end up with the same role.
  std::vector<size_t> roles, songs;
  std::string role, song;
  for (const PushDatas& d : profile.pushDatas) {
    Offer o{.type = d.landRweardType, .gold = d.goldNumber, .weight = d.probability, .head = d.head};
    switch (d.landRweardType) {
      case LandRweardType::Diamond: out.push_back(o); break;
      case LandRweardType::Role:
        if (auto [r, found] = profile.GetRandomNotUnlockedRole(); found && r) {
          role = r->Name;
          roles.push_back(out.size());
          out.push_back(o);
        }
        break;
      case LandRweardType::Music:
        if (auto [s, found] = profile.GetRandomNotUnlockedMusic(); found && s) {
          song = s->musicPath;
          songs.push_back(out.size());
          out.push_back(o);
        }
        break;
      default: break;
    }
  }
  // The offer remembers one role and one song: the last found.
  for (size_t i : roles) out[i].name = role;
  for (size_t i : songs) out[i].name = song;
  return out;
}

// Each candidate holds as many tickets as its weight. With weights 30, 0 and 70, ticket 29 falls
// to index 0 and ticket 30 passes the first two and falls to index 2.
int DrawIndex(const std::vector<Offer>& candidates, Random& random) {
  long long tickets = 0;
  // A negative weight counts as 0 here and in the loop below; both must agree, or the tickets
  // would not add up.
  for (const Offer& o : candidates) tickets += std::max(o.weight, 0);
  if (tickets <= 0) return -1;
  long long ticket = random.range(0, static_cast<int>(std::min<long long>(tickets, INT32_MAX)));
  for (size_t i = 0; i < candidates.size(); ++i) {
    ticket -= std::max(candidates[i].weight, 0);
    if (ticket < 0) return static_cast<int>(i);
  }
  return static_cast<int>(candidates.size()) - 1;
}

// There is one key for all offers, so a new record takes the place of one that has not been paid.
void RecordEarned(GameCacheData& profile, const Offer& offer) { Write(profile, Record{.stage = 'E', .offer = offer}); }

// True for any text under the key, even one that Read turns away, so that PayEarned can still pay
// for it.
bool HasEarned(GameCacheData& profile) { return !profile.Store().getString(kPendingKey, "").empty(); }

std::optional<Paid> PayEarned(GameCacheData& profile) {
  if (!HasEarned(profile)) return std::nullopt;
  std::optional<Record> r = Read(profile);
  if (!r) {
    // A record that no longer reads still stands for a video watched: its worth in gold.
    log::warn("push offer: an earned offer no longer reads; it pays ", FallbackGold(profile), " gold");
    Record gold{.offer = {.type = LandRweardType::Diamond, .gold = FallbackGold(profile)}};
    Paid paid{.type = LandRweardType::Diamond, .fallback = true};
    PayGold(profile, gold, gold.offer.gold, paid);
    return paid;
  }
  Paid paid{.type = r->offer.type, .name = r->offer.name};
  if (r->stage == 'P') {
    // A balance of 1700 with 1700 on record means that the payment was made. Any other balance is
    // taken as a payment that did not happen, and the offer is paid as if newly earned.
    if (profile.PlayerGold() == r->after) {
      // The gold went in before the last run stopped; only the clearing was left.
      profile.Store().deleteKey(kPendingKey);
      paid.gold = r->offer.gold;
      return paid;
    }
    r->stage = 'E';
  }
  auto fallBack = [&](const char* what) {
    log::warn("push offer: the ", what, " '", r->offer.name, "' is no longer in the content; it pays ",
              FallbackGold(profile), " gold instead");
    paid.fallback = true;
    paid.type = LandRweardType::Diamond;
    paid.name.clear();
    PayGold(profile, *r, FallbackGold(profile), paid);
  };
  switch (r->offer.type) {
    case LandRweardType::Diamond: PayGold(profile, *r, r->offer.gold, paid); break;
    case LandRweardType::Music:
      // The content may have changed since the offer was earned, so the song is looked up again
      // before it is unlocked.
      if (!profile.GetMusicInfoItem(r->offer.name)) {
        fallBack("song");
        break;
      }
      // Unlocked before the record is deleted: a stop between the two repeats the unlock at the
      // next start instead of losing the song.
      profile.SetMusicUnlock(r->offer.name, 1);
      profile.Store().deleteKey(kPendingKey);
      AnalyticsUtility::Unclock_Suc(r->offer.name, "AdPackage", 1, ProfilePorts::isDayNew());
      break;
    case LandRweardType::Role:
      if (!profile.GetRoleInfo(r->offer.name)) {
        fallBack("role");
        break;
      }
      // Owning and selecting write apart; both may run again after a stop without harm.
      paid.selected = profile.GrantRolePrize(r->offer.name, "Package", /*keepTrialRole=*/true);
      profile.Store().deleteKey(kPendingKey);
      break;
    default: break;
  }
  return paid;
}

// Answers true when a record was found and settled, false when there was nothing to pay.
bool SettleInterruptedOffer(GameCacheData& profile) {
  std::optional<Paid> paid = PayEarned(profile);
  if (!paid) return false;
  log::info("push offer: an offer earned by the last run is paid now");
  return true;
}

}  // namespace rb::pushoffer
