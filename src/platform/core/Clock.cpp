/*
 * Converts between calendar fields and seconds counted from 1970-01-01 without a zone, and
 * supplies the current moment. Arithmetic on dates goes through toSeconds() and fromSeconds(),
 * which rest on the two day-number conversions at the top. Clock::now() asks the installed clock,
 * or g_system when the pointer is null. That pointer is neither owned nor synchronised, so an
 * installed clock must outlive its use.
 */
#include "platform/core/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace rb {
namespace {

// Howard Hinnant's days-from-civil and civil-from-days (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  // Rounds down for negative years too: -1 gives -400 / 400 = -1, where plain division would give
  // 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // (153 × month + 2) / 5 is the number of days before a month counted from March: 0 for March, 31
  // for April, 61 for May.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years hold 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing, so a leap day stays in its own year: day 1460 gives
  // 1459 / 365 = 3, not 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

SystemClock g_system;
const LocalClock* g_installed = nullptr;

}  // namespace

int64_t LocalDateTime::dayNumber() const {
  return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
}

double LocalDateTime::toSeconds() const {
  return static_cast<double>(dayNumber()) * 86400.0 + hour * 3600.0 + minute * 60.0 + second + millisecond / 1000.0;
}

LocalDateTime LocalDateTime::fromSeconds(double seconds) {
  // Work in whole milliseconds so repeated conversions are stable.
  int64_t ms = static_cast<int64_t>(std::llround(seconds * 1000.0));
  // Rounds down so that `rest` is not negative: -1 ms is day -1 with 86399999 ms left,
  // 23:59:59.999 on 1969-12-31.
  int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86400000 - 1) / 86400000);
  int64_t rest = ms - days * 86400000;
  LocalDateTime t;
  civilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600000);
  rest %= 3600000;
  t.minute = static_cast<int>(rest / 60000);
  rest %= 60000;
  t.second = static_cast<int>(rest / 1000);
  t.millisecond = static_cast<int>(rest % 1000);
  return t;
}

int LocalDateTime::dayOfWeek() const {
  int64_t z = dayNumber();
  // Day 0 was a Thursday, 4. Below -4 the remainder would turn negative, hence the second form: -5
  // gives 0 + 6, Saturday.
  return static_cast<int>(z >= -4 ? (z + 4) % 7 : (z + 5) % 7 + 6);
}

std::string LocalDateTime::toString() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return buf;
}

bool LocalDateTime::isValidDate(int y, int m, int d) {
  if (m < 1 || m > 12 || d < 1 || y < 1 || y > 9999) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  int max = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
  return d <= max;
}

std::optional<LocalDateTime> LocalDateTime::parse(std::string_view text) {
  std::string s(text);
  if (s.size() > 10 && s[10] == 'T') s[10] = ' ';
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  char tail = 0;
  // The count tells which parts were present: 3 for a date alone, 5 without seconds, 6 for all.
  // Parts not given stay 0.
  int n = std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &sec, &tail);
  if (n == 7) return std::nullopt;  // trailing garbage
  if (n != 3 && n != 5 && n != 6) return std::nullopt;
  if (n == 3) {
    char extra = 0;
    // After a bare date the first scan stops at the missing hour and doesn't reach %c, so
    // "2026-01-02x" shows its extra character only here.
    if (std::sscanf(s.c_str(), "%d-%d-%d%c", &y, &mo, &d, &extra) == 4) return std::nullopt;
  }
  if (!isValidDate(y, mo, d) || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59) return std::nullopt;
  return LocalDateTime{y, mo, d, h, mi, sec, 0};
}

int wholeDaysBetween(const LocalDateTime& earlier, const LocalDateTime& later) {
  double diff = later.toSeconds() - earlier.toSeconds();
  // Counts spans of 24 hours, not changes of date: 23:00 to 01:00 the next day is 0.
  return static_cast<int>(std::trunc(diff / 86400.0));
}

int64_t wholeSecondsBetween(const LocalDateTime& earlier, const LocalDateTime& later) {
  double diff = later.toSeconds() - earlier.toSeconds();
  return static_cast<int64_t>(std::trunc(diff + (diff >= 0 ? 1e-9 : -1e-9)));
}

LocalDateTime SystemClock::now() const {
  using namespace std::chrono;
  auto tp = system_clock::now();
  std::time_t t = system_clock::to_time_t(tp);
  std::tm tm{};
  localtime_r(&t, &tm);
  int ms = static_cast<int>(duration_cast<milliseconds>(tp.time_since_epoch()).count() % 1000);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms};
}

// Elapsed time comes from the steady clock, so setting the system time doesn't move this one.
OffsetClock::OffsetClock(LocalDateTime start) : start_(start), startSteady_(steadySeconds()) {}

LocalDateTime OffsetClock::now() const { return start_.addSeconds(steadySeconds() - startSteady_); }

namespace Clock {
const LocalClock& local() { return g_installed ? *g_installed : g_system; }
LocalDateTime now() { return local().now(); }
void install(const LocalClock* clock) { g_installed = clock; }
}  // namespace Clock

}  // namespace rb
