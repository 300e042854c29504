#include "boot/LoginDays.h"

#include <gtest/gtest.h>

#include "platform/store/MemorySettingsStore.h"

namespace rb {
namespace {

LocalDateTime at(const char* text) { return *LocalDateTime::parse(text); }

TEST(LoginDays, LaunchesAcrossDays) {
  MemorySettingsStore store;
  struct Launch {
    const char* now;
    int loginTime;
    bool isDayNew, isDayFirst;
    const char* dayFirstKey;
  };
  const Launch launches[] = {
      {"2026-12-31 23:58:00", 1, true, true, "2026-12-31"},   // very first launch
      {"2026-12-31 23:59:30", 2, true, false, "2026-12-31"},  // same day again
      {"2027-01-01 00:00:10", 3, false, true, "2027-01-01"},  // past midnight: a new day
      {"2027-01-01 18:00:00", 4, false, false, "2027-01-01"},
      {"2026-12-30 09:00:00", 5, true, false, "2027-01-01"},  // clock set backwards
  };
  for (const auto& l : launches) {
    SCOPED_TRACE(l.now);
    LoginDays d = RefreshLoginDays(store, at(l.now));
    EXPECT_EQ(d.loginTime, l.loginTime);
    EXPECT_EQ(d.isDayNew, l.isDayNew);
    EXPECT_EQ(d.isDayFirst, l.isDayFirst);
    EXPECT_EQ(store.getInt(KEY_LOGIN_TIME), l.loginTime);
    EXPECT_EQ(store.getString(KEY_LOGIN_FIRST_DAY), "2026-12-31");
    EXPECT_EQ(store.getString(KEY_LOGIN_DAY_FIRST_TIME), l.dayFirstKey);
  }
}

TEST(LoginDays, MissingOrUnreadableFirstDayIsRepairedWithToday) {
  for (const char* stored : {"", "23/12/2026", "garbage"}) {
    SCOPED_TRACE(stored);
    MemorySettingsStore store;
    store.setInt(KEY_LOGIN_TIME, 7);
    if (*stored) store.setString(KEY_LOGIN_FIRST_DAY, stored);
    store.setString(KEY_LOGIN_DAY_FIRST_TIME, "2026-12-20");
    LoginDays d = RefreshLoginDays(store, at("2026-12-23 10:00:00"));
    EXPECT_EQ(d.loginTime, 8);
    EXPECT_TRUE(d.isDayNew);  // the repair makes today the first day
    EXPECT_TRUE(d.isDayFirst);
    EXPECT_EQ(store.getString(KEY_LOGIN_FIRST_DAY), "2026-12-23");
    EXPECT_EQ(store.getString(KEY_LOGIN_DAY_FIRST_TIME), "2026-12-23");
  }
}

TEST(LoginDays, DatesRoundTripWithoutLocale) {
  EXPECT_EQ(FormatShortDate(at("2027-01-05 13:14:15")), "2027-01-05");
  EXPECT_EQ(ParseShortDate("2027-01-05"), at("2027-01-05 00:00:00"));
  EXPECT_FALSE(ParseShortDate("2027-1-5"));
  EXPECT_FALSE(ParseShortDate("2027-02-30"));
}

}  // namespace
}  // namespace rb
