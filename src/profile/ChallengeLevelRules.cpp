/*
 * Chooses the daily challenge song, turns stars into steps and gold, and carries each payment
 * through a small record in the settings store. OpenPayment writes the record and marks the steps,
 * Collect pays and deletes it, and SettleInterruptedPayment finishes what a stopped program left
 * behind. The order of the writes matters, since each stopping point must leave enough in the
 * store to tell whether the gold was paid.
 */
#include "profile/ChallengeLevelRules.h"

#include <charconv>
#include <string>
#include <string_view>

#include "analytics/AnalyticsUtility.h"
#include "platform/core/Log.h"
#include "profile/GameCacheData.h"

namespace rb::challenge {
namespace {

// "<gold>|<steps>|<stage>|<multiple>|<gold balance before>": `steps` is the day's paid steps
// once this is paid; stage 0 is owed, 1 is being paid (the balance before the payment tells at
// the next start whether the gold went in).
constexpr std::string_view kPendingKey = "ChallengeLevelPending_";

struct Pending {
  int gold = 0;
  int steps = 0;
  int stage = 0;
  int multiple = 1;
  int before = 0;
};

// The whole text must be a number: "12a" stops at the letter and is refused, and so is an empty
// field.
std::optional<int> Number(std::string_view text) {
  int v = 0;
  auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (err != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<Pending> Read(GameCacheData& profile) {
  const std::string text = profile.Store().getString(kPendingKey, "");
  if (text.empty()) return std::nullopt;
  int fields[5] = {};
  std::string_view rest = text;
  for (int i = 0; i < 5; ++i) {
    // The first four fields must end at a bar and the fifth takes the rest. A sixth field
    // therefore leaves a bar inside the fifth, and Number refuses it.
    const size_t bar = i < 4 ? rest.find('|') : rest.size();
    if (bar == std::string_view::npos) return std::nullopt;
    auto v = Number(rest.substr(0, bar));
    if (!v) return std::nullopt;
    fields[i] = *v;
    rest = i < 4 ? rest.substr(bar + 1) : std::string_view{};
  }
  Pending p{fields[0], fields[1], fields[2], fields[3], fields[4]};
  // Values that Write would not have been given by this code are refused here, so Collect can
  // multiply and mark steps without testing them again.
  if (p.gold < 0 || p.steps < 0 || p.steps > 3 || (p.stage != 0 && p.stage != 1) ||
      (p.multiple != 1 && p.multiple != 2))
    return std::nullopt;
  return p;
}

void Write(GameCacheData& profile, const Pending& p) {
  // The five fields go out as one string, so stage, multiple and old balance change together.
  profile.Store().setString(kPendingKey, std::to_string(p.gold) + "|" + std::to_string(p.steps) + "|" +
                                             std::to_string(p.stage) + "|" + std::to_string(p.multiple) + "|" +
                                             std::to_string(p.before));
}

}  // namespace

int StepReached(int stars) { return stars >= 9 ? 3 : stars >= 6 ? 2 : stars >= 3 ? 1 : 0; }

float BarFill(int stars) {
  if (stars >= 9) return 1.f;
  if (stars >= 7) return 0.75f;
  if (stars == 6) return 0.5f;
  if (stars >= 4) return 0.25f;
  return 0.f;
}

int MarksLit(int stars) { return StepReached(stars); }

// The thresholds lie a little under the bar's resting places 0.5 and 1, so the marks light just
// before the bar gets there. Even an empty bar gives 1, so a best below 3 stars has to be told
// apart through MarksLit.
int MarksAtFill(float fill) { return fill >= 0.9f ? 3 : fill >= 0.4f ? 2 : 1; }

int StepGold(const GameCacheData& profile, int step) {
  const auto& steps = profile.challengeLevelDatas;
  if (step < 1 || step > static_cast<int>(steps.size())) return 0;
  return steps[static_cast<size_t>(step - 1)].goldNumber;
}

// The tests run in order: nothing stored yet, a new day, then a song missing from the catalogue.
// The first case stamps today itself, as the day test is not reached then.
const datatable_level* TodaySong(GameCacheData& profile) {
  const std::string stored = profile.CurrentChallengeLevel();
  bool choose = false;
  if (stored == "null") {
    choose = true;
    profile.SetChallengeLevelTimeUpdate(profile.TodayStamp());
  } else if (profile.GetChallengeLevelTimeUpdate()) {
    choose = true;
  } else if (!profile.GetMusicInfoItem(stored)) {
    log::warn("challenge: today's song '", stored, "' is not in the catalogue any more; another is chosen");
    choose = true;
  }
  if (!choose) return profile.GetMusicInfoItem(stored);
  const datatable_level* song = profile.GetChallengeLevel();
  // Without a candidate the stored key is left alone, so a profile still holding "null" tries
  // again at the next call.
  if (song) profile.SetCurrentChallengeLevel(song->musicPath);
  return song;
}

int OpenPayment(GameCacheData& profile, int stars) {
  // A result is shown only after the last one's view ended; anything still owed is the player's.
  SettleInterruptedPayment(profile);
  // Read after the settling above, which can raise this count. With 1 step paid and 9 stars, the
  // loop adds the gold of steps 2 and 3.
  const int paid = profile.ChallengeLevelRewardNumber();
  const int reached = StepReached(stars);
  int gold = 0;
  for (int step = paid + 1; step <= reached; ++step) gold += StepGold(profile, step);
  if (reached <= paid) return 0;
  // Owed first, then marked paid: a stop between the two leaves the record, which pays the
  // steps and marks them at the next start.
  if (gold > 0) Write(profile, {.gold = gold, .steps = reached});
  // Steps whose tuning gold is 0 are marked as well, though no record is written for them.
  profile.SetChallengeLevelRewardNumber(reached);
  return gold;
}

int PendingGold(GameCacheData& profile) {
  std::optional<Pending> p = Read(profile);
  return p ? p->gold : 0;
}

std::optional<int> Collect(GameCacheData& profile, int multiple) {
  std::optional<Pending> p = Read(profile);
  if (!p) return std::nullopt;
  const int amount = p->gold * (multiple == 2 ? 2 : 1);
  // With 200 gold doubled on a balance of 1000, the record becomes stage 1, multiple 2, before
  // 1000, and the balance then goes to 1400. A record already at stage 1 keeps its old balance, so
  // a second interruption can still be judged.
  if (p->stage == 0) {
    p->stage = 1;
    p->multiple = multiple == 2 ? 2 : 1;
    p->before = profile.PlayerGold();
    Write(profile, *p);
  }
  const int total = profile.PlayerGoldUpdate(IncreaseOrDecrease::Increase, amount);
  // Needed when the program stopped after the record was written but before OpenPayment marked the
  // steps; the count is raised, never lowered.
  if (profile.ChallengeLevelRewardNumber() < p->steps) profile.SetChallengeLevelRewardNumber(p->steps);
  // The record goes after the gold is in. Deleting it first would lose the payment if the program
  // stopped between the two.
  profile.Store().deleteKey(kPendingKey);
  AnalyticsUtility::Track_Coins_Get(total, amount, "Challenge", profile.KnownPlayMusicID(), multiple == 2);
  return amount;
}

int SettleInterruptedPayment(GameCacheData& profile) {
  if (!profile.Store().hasKey(kPendingKey)) return 0;
  std::optional<Pending> p = Read(profile);
  if (!p) {
    log::warn("challenge: an uncollected reward does not read ('", profile.Store().getString(kPendingKey, ""),
              "'); it is dropped");
    profile.Store().deleteKey(kPendingKey);
    return 0;
  }
  // A changed balance is the proof of payment: 1400 against 1000 means paid, 1000 means not yet.
  // This must run before anything else moves the gold, or the comparison would mislead.
  if (p->stage == 1 && profile.PlayerGold() != p->before) {
    // Stopped after the gold went in and before the record went: it was paid.
    if (profile.ChallengeLevelRewardNumber() < p->steps) profile.SetChallengeLevelRewardNumber(p->steps);
    profile.Store().deleteKey(kPendingKey);
    return 0;
  }
  // At stage 0 no multiple has been chosen, so the plain amount is paid.
  const int multiple = p->stage == 1 ? p->multiple : 1;
  std::optional<int> paid = Collect(profile, multiple);
  log::info("challenge: an uncollected reward of ", paid.value_or(0), " gold is paid");
  return paid.value_or(0);
}

}  // namespace rb::challenge
