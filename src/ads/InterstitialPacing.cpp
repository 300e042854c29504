/*
 * Holds interstitials back by completed songs and by whole seconds since the time
 * InterstitialDisplayed last stored; without a profile the count is 0, so they stay held back.
 */
#include "ads/InterstitialPacing.h"

#include "profile/GameCacheData.h"

namespace rb {

bool InterstitialPacing::InCD(int completeLevelNumber, const std::optional<LocalDateTime>& last,
                              const LocalDateTime& now) {
  if (completeLevelNumber < kMinCompletedSongs) return true;
  if (!last) return false;
  // Strictly less: 45 whole seconds still hold it back, 46 let it show.
  return wholeSecondsBetween(*last, now) < kCooldownSeconds;
}

bool InterstitialPacing::InterstitialInCD() {
  GameCacheData* profile = GameCacheData::Instance;
  const int completed = profile ? profile->CompleteLevelNumber() : 0;
  return InCD(completed, lastInterstitialTime, Clock::now());
}

void InterstitialPacing::InterstitialDisplayed() { lastInterstitialTime = Clock::now(); }

}  // namespace rb
