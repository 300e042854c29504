/*
 * Writes dates as underscore-separated numbers and reads them back, treating text that does not
 * parse as no date. ParseDay is the base: ParseDayAndTime adds the clock time to its result, and
 * DaysSince and NeverOrOlderThanToday build the daily test on it.
 */
#include "profile/DateStamp.h"

#include <charconv>
#include <vector>

#include "platform/core/Log.h"

namespace rb::stamp {
namespace {

// Splits at "_" and parses every part as a decimal int; none when any part is not one.
std::optional<std::vector<int>> numbers(std::string_view s) {
  // "2024_3_5" gives 2024, 3 and 5. An empty part, as in "2024__5" or after a trailing underscore,
  // refuses the whole stamp.
  std::vector<int> out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t end = s.find('_', pos);
    const std::string_view part = s.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    int v = 0;
    auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    if (part.empty() || ec != std::errc() || p != part.data() + part.size()) return std::nullopt;
    out.push_back(v);
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return out;
}

}  // namespace

std::string Day(const LocalDateTime& t) {
  return std::to_string(t.year) + "_" + std::to_string(t.month) + "_" + std::to_string(t.day);
}

std::string DayAndTime(const LocalDateTime& t) {
  return Day(t) + "_" + std::to_string(t.hour) + "_" + std::to_string(t.minute) + "_" + std::to_string(t.second);
}

std::optional<LocalDateTime> ParseDay(std::string_view s) {
  // Tested before parsing, because "-1" is a valid number but too short for a date and would be
  // logged as unreadable.
  if (s == kNever) return std::nullopt;
  auto n = numbers(s);
  // More than three parts are accepted, so a stamp with a time also reads as a day.
  if (!n || n->size() < 3 || !LocalDateTime::isValidDate((*n)[0], (*n)[1], (*n)[2])) {
    log::warn("profile: unreadable date stamp '", s, "' taken as never");
    return std::nullopt;
  }
  return LocalDateTime{(*n)[0], (*n)[1], (*n)[2], 0, 0, 0, 0};
}

std::optional<LocalDateTime> ParseDayAndTime(std::string_view s) {
  auto day = ParseDay(s);
  if (!day) return std::nullopt;
  auto n = numbers(s);
  // ParseDay has already parsed the same text, so the numbers are there. With three to five parts
  // the time stays at midnight.
  if (n->size() >= 6) {
    const int h = (*n)[3], m = (*n)[4], sec = (*n)[5];
    if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59) {
      log::warn("profile: unreadable time in stamp '", s, "' taken as never");
      return std::nullopt;
    }
    day->hour = h;
    day->minute = m;
    day->second = sec;
  }
  return day;
}

std::optional<int> DaysSince(std::string_view s, const LocalDateTime& now) {
  auto day = ParseDay(s);
  if (!day) return std::nullopt;
  return wholeDaysBetween(*day, now);
}

bool NeverOrOlderThanToday(std::string_view s, const LocalDateTime& now) {
  auto days = DaysSince(s, now);
  // For "2024_3_5", 23:59 that day gives 0 and false; midnight on 6 March gives 1 and true.
  return !days || *days >= 1;
}

}  // namespace rb::stamp
