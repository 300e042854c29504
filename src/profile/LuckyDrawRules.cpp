/*
 * Runs a two-card lucky draw from prize pool to payment. BuildPool turns the configured entries
 * into concrete prizes, Deal picks two by weighted tickets with a pacing rule, and StartDraw
 * records them in the store before taking the price. PayCard then pays one card at a time from
 * that record, not from the caller's copy, and removes it once both are paid. Because the record
 * outlives the run, SettleInterruptedDraw can finish it at the next start. The profile's big-prize
 * count and draws-since counter link one draw to the next through the pacing.
 */
#include "profile/LuckyDrawRules.h"

#include <algorithm>

#include "analytics/AnalyticsUtility.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "profile/GameCacheData.h"
#include "profile/ProfilePorts.h"

namespace rb::luckydraw {

namespace {

constexpr const char* kPendingKey = "LuckDrawPending_";
constexpr const char* kFreeKey = "LuckDrawFree_";

// Roles of the Lottery unlock type that the player does not own yet. The pointers lead into
// profile.Roles.
std::vector<const RoleAssets*> RoleCandidates(GameCacheData& profile) {
  std::vector<const RoleAssets*> out;
  for (const RoleAssets& r : profile.Roles)
    if (r.UnlockType == RoleUnlockType::Lottery && profile.GetRoleUnlock(r.Name) == 0) out.push_back(&r);
  return out;
}

// Uniform choice, null for an empty list. The range excludes its upper bound, so the size itself
// is never drawn as an index.
template <typename T>
const T* Pick(const std::vector<const T*>& from, Random& random) {
  return from.empty() ? nullptr : from[static_cast<size_t>(random.range(0, static_cast<int>(from.size())))];
}

// Replaces a configured role entry with a random role still to be won, keeping the entry's id and
// probability so its weight in the draw is unchanged. When no role is left it returns false and
// leaves out untouched.
bool RoleEntry(GameCacheData& profile, Random& random, const GuagualeReward& entry, GuagualeReward& out) {
  const RoleAssets* role = Pick(RoleCandidates(profile), random);
  if (!role) return false;
  out = GuagualeReward{};
  out.id = entry.id;
  out.landRweardType = LandRweardType::Role;
  out.roleIdName = role->Name;
  out.head = role->Head;
  out.headName = role->Head;
  out.probability = entry.probability;
  return true;
}

// The same for songs, drawn from the locked special songs of the catalogue.
bool SongEntry(GameCacheData& profile, Random& random, const GuagualeReward& entry, GuagualeReward& out) {
  const datatable_level* song = Pick(profile.GetSpecialMusicInfos(), random);
  if (!song) return false;
  out = GuagualeReward{};
  out.id = entry.id;
  out.landRweardType = LandRweardType::Music;
  out.musicName = song->musicPath;
  out.headName = song->musicPath;
  out.probability = entry.probability;
  return true;
}

// Only roles and songs count as big here, for the forced pick and for removal from the pool. The
// 10000 gold prize also resets the pacing, but PayCard handles that itself.
bool IsBig(const GuagualeReward& p) {
  return p.landRweardType == LandRweardType::Role || p.landRweardType == LandRweardType::Music;
}

// Moves the pacing on: DrawIndex receives the first value as G and the second as L, so after a big
// prize the wait starts again from 0, usually with a higher limit.
void CountBigPrize(GameCacheData& profile) {
  profile.SetGetRewardNumber(profile.GetRewardNumber() + 1);
  profile.SetLuckDrawNumber(0);
}

// Keeps what paying and showing a card need. The id and probability matter only while drawing and
// are not stored.
Json PrizeJson(const GuagualeReward& p) {
  return Json{{"type", static_cast<int>(p.landRweardType)},
              {"gold", p.diamondNumber},
              {"role", p.roleIdName},
              {"song", p.musicName},
              {"head", p.headName},
              {"caption", p.cotent}};
}

// A missing type reads as -1 and is refused, as is one beyond the last enum value, so the cast
// below stays in range. Negative gold becomes 0.
bool PrizeFrom(const Json& j, GuagualeReward& p) {
  if (!j.is_object()) return false;
  const int type = json::getInt(j, "type", -1);
  if (type < 0 || type > static_cast<int>(LandRweardType::DiamondAndRole)) return false;
  p = GuagualeReward{};
  p.landRweardType = static_cast<LandRweardType>(type);
  p.diamondNumber = std::max(json::getInt(j, "gold", 0), 0);
  p.roleIdName = json::getString(j, "role");
  p.musicName = json::getString(j, "song");
  p.headName = json::getString(j, "head");
  p.cotent = json::getString(j, "caption");
  return true;
}

void Write(GameCacheData& profile, const PendingDraw& d) {
  Json j{{"paid", Json::array({d.paid[0], d.paid[1]})},
         {"prizes", Json::array({PrizeJson(d.prizes[0]), PrizeJson(d.prizes[1])})}};
  // The price leads as a plain digit, so that even a record whose rest no longer reads says
  // what to give back.
  profile.Store().setString(kPendingKey, std::to_string(static_cast<int>(d.price)) + "|" + j.dump());
}

// FreeDraws already reads a negative stored value as 0, and the sum is clamped again, so the
// stored count cannot drop below 0.
void AddFree(GameCacheData& profile, int n) { profile.Store().setInt(kFreeKey, std::max(FreeDraws(profile) + n, 0)); }

}  // namespace

bool IsBigGold(int gold) { return gold == 3000 || gold == 5000 || gold == 10000; }

int FreeDraws(GameCacheData& profile) { return std::max(profile.Store().getInt(kFreeKey, 0), 0); }

// Role and song entries are made concrete and dropped when nothing is left to win; the entries
// kept then share all the tickets. DiamondAndRole entries never enter the pool.
std::vector<GuagualeReward> BuildPool(GameCacheData& profile, Random& random) {
  std::vector<GuagualeReward> pool;
  for (const GuagualeReward& entry : profile.guagualeRewards) {
    GuagualeReward p;
    switch (entry.landRweardType) {
      case LandRweardType::Role:
        if (RoleEntry(profile, random, entry, p)) pool.push_back(p);
        break;
      case LandRweardType::Music:
        if (SongEntry(profile, random, entry, p)) pool.push_back(p);
        break;
      case LandRweardType::None:
      case LandRweardType::Diamond:
      case LandRweardType::Free: pool.push_back(entry); break;
      case LandRweardType::DiamondAndRole: break;
    }
  }
  return pool;
}

// Picks new roles or songs for the chosen kinds in an existing pool, for instance after one was
// won. Other entries are copied as they are, and an entry with no candidate left disappears.
void RefreshPool(std::vector<GuagualeReward>& pool, GameCacheData& profile, Random& random, bool roles, bool songs) {
  std::vector<GuagualeReward> out;
  for (const GuagualeReward& entry : pool) {
    GuagualeReward p = entry;
    if (roles && entry.landRweardType == LandRweardType::Role) {
      if (!RoleEntry(profile, random, entry, p)) continue;
    } else if (songs && entry.landRweardType == LandRweardType::Music) {
      if (!SongEntry(profile, random, entry, p)) continue;
    }
    out.push_back(p);
  }
  pool = std::move(out);
}

int DrawIndex(const std::vector<GuagualeReward>& pool, bool paced, int G, int L, Random& random) {
  std::vector<int> tickets;
  // Each entry gets as many tickets as its probability, so the values are weights and need not add
  // up to 100. Probabilities 1, 0 and 3 give tickets 0, 2, 2, 2: the first entry wins one time in
  // four, the second never by ticket.
  for (size_t i = 0; i < pool.size(); ++i)
    for (int t = 0; t < pool[i].probability; ++t) tickets.push_back(static_cast<int>(i));
  if (tickets.empty()) return -1;
  const int plain = tickets[static_cast<size_t>(random.range(0, static_cast<int>(tickets.size())))];
  // Gives 10 to 15. It is drawn before the paced test, so an unpaced card uses the same two random
  // numbers as a paced one that is not forced.
  const int T = random.range(10, 16);
  if (!paced) return plain;
  // Chooses evenly among the role and song entries, ignoring their probabilities. Without one in
  // the pool the ticket result stands.
  auto forced = [&] {
    std::vector<int> big;
    for (size_t i = 0; i < pool.size(); ++i)
      if (IsBig(pool[i])) big.push_back(static_cast<int>(i));
    return big.empty() ? plain : big[static_cast<size_t>(random.range(0, static_cast<int>(big.size())))];
  };
  // Before the first big prize, the very first draw (L is 0) gives the paced card the first song
  // in the pool; later draws go by ticket.
  if (G <= 0) {
    if (L != 0) return plain;
    for (size_t i = 0; i < pool.size(); ++i)
      if (pool[i].landRweardType == LandRweardType::Music) return static_cast<int>(i);
    return plain;
  }
  // After one big prize the paced card is forced from L 3, after two from L 4, and from the third
  // on at the random limit T. With G 2 and L 3 the ticket still decides.
  if (G == 1) return L >= 3 ? forced() : plain;
  if (G == 2) return L >= 4 ? forced() : plain;
  return L >= T ? forced() : plain;
}

std::array<GuagualeReward, 2> Deal(std::vector<GuagualeReward>& pool, GameCacheData& profile, Random& random) {
  // Either 1 or 2: exactly one of the two cards is subject to the pacing.
  const int paced = random.range(1, 3);
  // Read once for both cards, and before StartDraw raises the draw counter, so a new profile deals
  // with G 0 and L 0.
  const int G = profile.GetRewardNumber(), L = profile.LuckDrawNumber();
  std::array<GuagualeReward, 2> out;
  for (int card = 1; card <= 2; ++card) {
    const int i = DrawIndex(pool, paced == card, G, L, random);
    GuagualeReward& p = out[static_cast<size_t>(card - 1)];
    if (i < 0) {
      // Nothing left with a ticket: the card holds "nothing".
      p = GuagualeReward{};
    } else {
      p = pool[static_cast<size_t>(i)];
      // A dealt role or song leaves the caller's pool, so the second card cannot draw the same
      // entry. The card holds its own copy and survives the erase. Gold and the other kinds stay
      // and can come up twice.
      if (IsBig(p)) pool.erase(pool.begin() + i);
    }
    p.cotent = Caption(p, profile);
  }
  return out;
}

// Falls back to the song's path when its row is gone or has no display name, so a song card has
// something to show.
std::string Caption(const GuagualeReward& prize, GameCacheData& profile) {
  switch (prize.landRweardType) {
    case LandRweardType::Diamond: return "+" + std::to_string(prize.diamondNumber) + "CRYSTAL";
    case LandRweardType::Role: return "Limited Role";
    case LandRweardType::Music: {
      const datatable_level* row = profile.GetMusicInfoItem(prize.musicName);
      return row && !row->musicName.empty() ? row->musicName : prize.musicName;
    }
    case LandRweardType::Free: return "Free once";
    default: return "Keep up the good work";
  }
}

// ---- the recorded draw ------------------------------------------------------------------------

bool HasPendingDraw(GameCacheData& profile) { return !profile.Store().getString(kPendingKey, "").empty(); }

// Strict reader: one digit from 0 to 2, a bar, then the JSON. Any part that does not fit gives
// nullopt, never a half-filled draw, so callers can pay from the result without checking it again.
std::optional<PendingDraw> ReadPendingDraw(GameCacheData& profile) {
  const std::string text = profile.Store().getString(kPendingKey, "");
  const size_t bar = text.find('|');
  // An empty or missing record also ends here, because find then gives npos; text[0] is read only
  // once the bar is known to be at index 1.
  if (bar != 1 || text[0] < '0' || text[0] > '2') return std::nullopt;
  auto doc = parseJson(std::string_view(text).substr(2));
  if (!doc || !doc->is_object()) return std::nullopt;
  const Json* paid = json::member(*doc, "paid");
  const Json* prizes = json::member(*doc, "prizes");
  if (!paid || !prizes || !paid->is_array() || !prizes->is_array() || paid->size() != 2 || prizes->size() != 2)
    return std::nullopt;
  PendingDraw d;
  d.price = static_cast<Price>(text[0] - '0');
  for (size_t i = 0; i < 2; ++i) {
    if (!(*paid)[i].is_boolean() || !PrizeFrom((*prizes)[i], d.prizes[i])) return std::nullopt;
    d.paid[i] = (*paid)[i].get<bool>();
  }
  return d;
}

// The refusals come before the first write, so a false return leaves gold, free draws and counters
// as they were. The prizes are stored as dealt, captions included.
bool StartDraw(GameCacheData& profile, Price price, const std::array<GuagualeReward, 2>& prizes) {
  if (HasPendingDraw(profile)) return false;  // one draw at a time, each paid for once
  if (price == Price::Gold && profile.PlayerGold() < kPrice) return false;
  if (price == Price::Free && FreeDraws(profile) < 1) return false;
  // The draw is recorded before its price is taken: a program stopped between the two leaves
  // a draw to pay, never a price paid for nothing.
  PendingDraw d;
  d.price = price;
  d.prizes = prizes;
  Write(profile, d);
  if (price == Price::Gold) {
    const int left = profile.PlayerGoldUpdate(IncreaseOrDecrease::Decrease, kPrice);
    AnalyticsUtility::Track_Coins_Use(left, 1, kPrice, "Ticket", profile.KnownPlayMusicID());
  } else if (price == Price::Free) {
    AddFree(profile, -1);
  }
  // Counts draws since the last big prize. PayCard sets it back to 0 when such a prize is paid, so
  // this has to happen before the cards are paid.
  profile.SetLuckDrawNumber(profile.LuckDrawNumber() + 1);
  AnalyticsUtility::AF_Scratch();
  return true;
}

// Reads the record afresh on each call, so a card already marked as paid is refused even if the
// caller asks twice. The cards can be paid in either order.
bool PayCard(GameCacheData& profile, int card, Paid& paid) {
  std::optional<PendingDraw> d = ReadPendingDraw(profile);
  if (!d || card < 0 || card > 1 || d->paid[static_cast<size_t>(card)]) return false;
  const GuagualeReward& prize = d->prizes[static_cast<size_t>(card)];
  paid = Paid{};
  paid.type = prize.landRweardType;
  auto gold = [&](int amount) {
    paid.gold = amount;
    const int total = profile.PlayerGoldUpdate(IncreaseOrDecrease::Increase, amount);
    paid.bigGold = IsBigGold(amount) && !paid.fallback;
    // A big amount is reported when the player collects it from its pop-up.
    if (!paid.bigGold) AnalyticsUtility::Track_Coins_Get(total, amount, "ticket", profile.KnownPlayMusicID(), false);
  };
  auto fallBack = [&](const char* what, const std::string& name) {
    log::warn("lucky draw: card ", card + 1, " holds the ", what, " '", name,
              "' that the content no longer has; it pays ", kFallbackGold, " gold instead");
    // Must be set before gold() runs, since that reads it to keep a substitute payment from being
    // flagged as big gold, which would delay its report.
    paid.fallback = true;
    paid.type = LandRweardType::Diamond;
    paid.kind = "Gold";
    gold(kFallbackGold);
  };
  switch (prize.landRweardType) {
    case LandRweardType::Diamond:
      paid.kind = "Gold";
      gold(prize.diamondNumber);
      // Only 10000 counts as a big prize for the pacing; 3000 and 5000 are flagged as big gold but
      // leave the counters alone.
      if (prize.diamondNumber == 10000) CountBigPrize(profile);
      break;
    case LandRweardType::Role:
      if (profile.GetRoleInfo(prize.roleIdName)) {
        paid.kind = "Skin";
        paid.name = prize.roleIdName;
        profile.SetRoleUnlock(prize.roleIdName, 1);
        AnalyticsUtility::Track_Skin_Get(prize.roleIdName, "Ticket");
        CountBigPrize(profile);
      } else {
        fallBack("role", prize.roleIdName);
      }
      break;
    case LandRweardType::Music:
      if (profile.GetMusicInfoItem(prize.musicName)) {
        paid.kind = "Song";
        paid.name = prize.musicName;
        profile.SetMusicUnlock(prize.musicName, 1);
        AnalyticsUtility::Unclock_Suc(prize.musicName, "Ticket", 1, ProfilePorts::isDayNew());
        CountBigPrize(profile);
      } else {
        fallBack("song", prize.musicName);
      }
      break;
    case LandRweardType::Free:
      paid.kind = "Again";
      AddFree(profile, 1);
      break;
    default: paid.kind = "Thanks"; break;
  }
  AnalyticsUtility::Track_Scratch_Reward(paid.kind);
  // Marked after the prize went in: a stop between the two pays the card again at the next
  // start rather than not at all.
  d->paid[static_cast<size_t>(card)] = true;
  // The second card closes the draw: the record goes, which lets StartDraw accept a new one, and
  // the finished draw is counted. After the first card the record is written back with its new
  // mark.
  if (d->paid[0] && d->paid[1]) {
    profile.Store().deleteKey(kPendingKey);
    profile.SetCumulativeNumber(profile.CumulativeNumber() + 1);
  } else {
    Write(profile, *d);
  }
  return true;
}

// Returns the number of cards paid, or 1 for a refund, and 0 when nothing was pending. With card 0
// already paid, only card 1 is paid now and the result is 1.
int SettleInterruptedDraw(GameCacheData& profile) {
  if (!HasPendingDraw(profile)) return 0;
  std::optional<PendingDraw> d = ReadPendingDraw(profile);
  if (!d) {
    const std::string text = profile.Store().getString(kPendingKey, "");
    // Deleted before the refund, so one record cannot be refunded twice; it would otherwise also
    // keep StartDraw refusing.
    profile.Store().deleteKey(kPendingKey);
    // Only the leading digit is used here: 0 is a gold price and returns the gold. Anything else,
    // including an unreadable digit, becomes one free draw.
    if (!text.empty() && text[0] == '0') {
      profile.PlayerGoldUpdate(IncreaseOrDecrease::Increase, kPrice);
      log::warn("lucky draw: an unfinished draw no longer reads; its ", kPrice, " gold is given back");
    } else {
      AddFree(profile, 1);
      log::warn("lucky draw: an unfinished draw no longer reads; it is given back as a free draw");
    }
    return 1;
  }
  int n = 0;
  for (int card = 0; card < 2; ++card) {
    Paid paid;
    // PayCard refuses a card marked as paid before the stop, so the loop can simply try both.
    if (!PayCard(profile, card, paid)) continue;
    ++n;
    // No pop-up to collect from at start-up: the big gold is reported here.
    if (paid.bigGold)
      AnalyticsUtility::Track_Coins_Get(profile.PlayerGold(), paid.gold, "ticket", profile.KnownPlayMusicID(), false);
  }
  log::info("lucky draw: an unfinished draw paid its ", n, " card(s) left");
  return n;
}

}  // namespace rb::luckydraw
