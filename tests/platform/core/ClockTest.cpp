/*
 * Checks calendar arithmetic on LocalDateTime, the strictness of its parser, and the replaceable
 * source behind Clock::now. The date cases use fixed values, so they do not depend on the day they
 * run. The last test swaps the process-wide clock and puts the default back before its own clock
 * goes out of scope.
 */
#include <gtest/gtest.h>

#include "platform/core/Clock.h"

namespace rb {
namespace {

TEST(Clock, WholeDaysAcrossMonthAndYearEnds) {
  struct Case {
    LocalDateTime from, to;
    int days;
  };
  // The result is the elapsed time from the first date to the second in days, with the fraction
  // dropped. From noon on the 15th back to midnight on the 14th is -1.5 days, which gives -1.
  const Case cases[] = {
      {{2026, 12, 31, 23, 59, 0}, {2027, 1, 1, 0, 1, 0}, 0},  // two minutes apart: same stamp day
      {{2026, 12, 31, 0, 0, 0}, {2027, 1, 1, 0, 0, 0}, 1},    // midnight to midnight
      {{2024, 2, 28, 0, 0, 0}, {2024, 3, 1, 0, 0, 0}, 2},     // leap year
      {{2023, 2, 28, 0, 0, 0}, {2023, 3, 1, 0, 0, 0}, 1},
      {{2026, 6, 15, 12, 0, 0}, {2026, 6, 14, 0, 0, 0}, -1},  // clock set backwards
      {{2026, 6, 15, 12, 0, 0}, {2026, 6, 15, 1, 0, 0}, 0},   // truncates toward zero
  };
  for (const auto& c : cases)
    EXPECT_EQ(wholeDaysBetween(c.from, c.to), c.days) << c.from.toString() << " -> " << c.to.toString();
}

TEST(Clock, SecondsRoundTripAndWeekday) {
  LocalDateTime t{2026, 12, 23, 7, 8, 9, 250};
  LocalDateTime back = LocalDateTime::fromSeconds(t.toSeconds());
  EXPECT_EQ(back.toString(), "2026-12-23 07:08:09");
  // toString leaves out the milliseconds, so they need a check of their own.
  EXPECT_EQ(back.millisecond, 250);
  // Weekdays count from Sunday as 0.
  EXPECT_EQ((LocalDateTime{1970, 1, 1}.dayOfWeek()), 4);    // a Thursday
  EXPECT_EQ((LocalDateTime{2026, 12, 23}.dayOfWeek()), 3);  // a Wednesday
  EXPECT_EQ((LocalDateTime{1969, 12, 31, 23, 0, 0}.addSeconds(3600).toString()), "1970-01-01 00:00:00");
  EXPECT_EQ((LocalDateTime{2026, 12, 31, 12}.addDays(1).toString()), "2027-01-01 12:00:00");
}

TEST(Clock, ParseAcceptsDatesAndRefusesGarbage) {
  EXPECT_EQ(LocalDateTime::parse("2026-01-02 03:04:05")->toString(), "2026-01-02 03:04:05");
  EXPECT_EQ(LocalDateTime::parse("2026-01-02")->toString(), "2026-01-02 00:00:00");
  EXPECT_EQ(LocalDateTime::parse("2026-01-02T03:04:05")->toString(), "2026-01-02 03:04:05");
  for (const char* bad : {"", "tomorrow", "2026-02-30", "2026-13-01 00:00:00", "2026-01-02 25:00:00",
                          "2026-01-02 03:04:05x", "2026-01-02junk"})
    EXPECT_FALSE(LocalDateTime::parse(bad).has_value()) << bad;
}

TEST(Clock, InstalledClockIsWhatNowReturns) {
  ManualClock manual({2030, 5, 6, 7, 8, 9});
  Clock::install(&manual);
  EXPECT_EQ(Clock::now().toString(), "2030-05-06 07:08:09");
  manual.advanceSeconds(86400);
  EXPECT_EQ(Clock::now().toString(), "2030-05-07 07:08:09");
  // The clock was installed by address, so it must be taken out while the local object still
  // exists.
  Clock::install(nullptr);
  EXPECT_GT(Clock::now().year, 2000);

  OffsetClock offset({2026, 1, 1, 0, 0, 0});
  // Only the date is compared, because this clock may have moved on since it was constructed.
  EXPECT_EQ(offset.now().toString().substr(0, 10), "2026-01-01");
}

}  // namespace
}  // namespace rb
