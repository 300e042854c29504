// The interstitial cool-down. An interstitial is held back while fewer than 2 songs have a
// best score; the first one after launch may show at once; after that at least 46 whole
// seconds pass between the close of one and the next. The last close lives in memory only,
// so a restart starts afresh.
#pragma once

#include <optional>

#include "platform/core/Clock.h"

namespace rb {

class InterstitialPacing {
 public:
  static constexpr int kMinCompletedSongs = 2;
  static constexpr int kCooldownSeconds = 46;

  // True means "do not show now". Reads the completed songs from the profile (none without
  // one) and the installed local clock.
  static bool InterstitialInCD();
  // Records an interstitial as shown now.
  static void InterstitialDisplayed();
  static bool InCD(int completeLevelNumber, const std::optional<LocalDateTime>& last, const LocalDateTime& now);

  static inline std::optional<LocalDateTime> lastInterstitialTime;
  static void Reset() { lastInterstitialTime.reset(); }
};

}  // namespace rb
