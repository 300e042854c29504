// The profile's date stamps. A day stamp is "{year}_{month}_{day}" in plain decimal (5 March
// 2024 is "2024_3_5"); "-1" means never. The role trial's start carries the time as well:
// "{year}_{month}_{day}_{hour}_{minute}_{second}". Stamps are independent of the locale, so a
// change of language or region between two runs reads them back alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Clock.h"

namespace rb::stamp {

inline constexpr std::string_view kNever = "-1";

std::string Day(const LocalDateTime& t);
std::string DayAndTime(const LocalDateTime& t);

// Midnight of the stamped day; none for "-1" or text that does not hold a valid date.
std::optional<LocalDateTime> ParseDay(std::string_view stamp);
// The stamped moment of a DayAndTime stamp; a stamp holding only the day reads as its midnight.
std::optional<LocalDateTime> ParseDayAndTime(std::string_view stamp);

// Whole days of (now − midnight of the stamped day), truncated toward zero: negative when the
// clock was set back before the stamp. None for "-1" (or an unreadable stamp).
std::optional<int> DaysSince(std::string_view stamp, const LocalDateTime& now);

// The day test of every daily reset: true when the stamp is "-1" (never), unreadable, or at
// least one whole day has passed since its midnight. A clock set backwards never counts.
bool NeverOrOlderThanToday(std::string_view stamp, const LocalDateTime& now);

}  // namespace rb::stamp
