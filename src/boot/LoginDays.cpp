/*
 * Turns dates into fixed-width text and back, and uses them to update the stored launch count and
 * day keys once per launch.
 */
#include "boot/LoginDays.h"

#include <cstdio>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace rb {

std::string FormatShortDate(const LocalDateTime& t) {
  char buf[16];
  // Zero padding gives the ten characters that ParseShortDate insists on, such as 2024-03-05.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
  return buf;
}

std::optional<LocalDateTime> ParseShortDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto t = LocalDateTime::parse(text);
  if (!t) return std::nullopt;
  return t->midnight();
}

namespace {

// A stored day that cannot be read counts as never stored: it is rewritten with today.
std::optional<LocalDateTime> readDay(SettingsStore& store, std::string_view key) {
  std::string text = store.getString(key);
  if (text.empty()) return std::nullopt;
  auto day = ParseShortDate(text);
  if (!day) log::warn("stored date ", key, " = \"", text, "\" is not a date; it is set to today");
  return day;
}

}  // namespace

// Each call counts as a launch, so call it once per run.
LoginDays RefreshLoginDays(SettingsStore& store, const LocalDateTime& now) {
  LoginDays out;
  const std::string today = FormatShortDate(now);

  out.loginTime = store.getInt(KEY_LOGIN_TIME, 0);
  if (out.loginTime == 0) store.setString(KEY_LOGIN_FIRST_DAY, today);
  out.loginTime += 1;
  store.setInt(KEY_LOGIN_TIME, out.loginTime);

  // On a first launch this reads back the day written just above; the repair serves later launches
  // whose stored day is gone or unreadable.
  auto firstDay = readDay(store, KEY_LOGIN_FIRST_DAY);
  if (!firstDay) {
    store.setString(KEY_LOGIN_FIRST_DAY, today);
    firstDay = now.midnight();
  }
  // Zero or less also covers a clock set back before the stored day, which still counts as the
  // first day.
  out.isDayNew = wholeDaysBetween(*firstDay, now) <= 0;

  auto dayFirst = readDay(store, KEY_LOGIN_DAY_FIRST_TIME);
  if (!dayFirst) {
    store.setString(KEY_LOGIN_DAY_FIRST_TIME, today);
    out.isDayFirst = true;
  } else if (wholeDaysBetween(*dayFirst, now) <= 0) {
    // A clock set back is treated as the same day, and the stored date stays as it is.
    out.isDayFirst = false;
  } else {
    store.setString(KEY_LOGIN_DAY_FIRST_TIME, today);
    out.isDayFirst = true;
  }
  return out;
}

}  // namespace rb
