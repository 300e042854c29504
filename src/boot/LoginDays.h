// The launch counter and the two day keys kept by the start-up chain.
// Dates are stored as "YYYY-MM-DD": the short date of the player's calendar, written the same
// way whatever the system locale, so a locale change between two runs cannot break the
// comparison. Only whole days are compared.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Clock.h"

namespace rb {

class SettingsStore;

inline constexpr std::string_view KEY_LOGIN_TIME = "KEY_LOGIN_TIME";
inline constexpr std::string_view KEY_LOGIN_FIRST_DAY = "KEY_LOGIN_FIRST_DAY";
inline constexpr std::string_view KEY_LOGIN_DAY_FIRST_TIME = "KEY_LOGIN_DAY_FIRST_TIME";

struct LoginDays {
  int loginTime = 0;
  bool isDayNew = false;
  bool isDayFirst = false;
};

std::string FormatShortDate(const LocalDateTime& t);
// The midnight of a stored date; nothing for a value that is not a date.
std::optional<LocalDateTime> ParseShortDate(std::string_view text);

// One launch's update of the three keys: counts this launch, repairs a missing or unreadable
// first-launch date with today, and moves the day-first date when a new day has begun.
LoginDays RefreshLoginDays(SettingsStore& store, const LocalDateTime& now);

}  // namespace rb
