// Dates: the clock's "YYYY-MM-DD HH:MM:SS" (options, saved notifications, the login days) and
// the profile's day stamps. What reads writes back the same; days between stamps are counted
// without overflow.
#include "FuzzSupport.h"
#include "platform/core/Clock.h"
#include "profile/DateStamp.h"

RB_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string text = rb::fuzz::text(data, size);
  if (auto t = rb::LocalDateTime::parse(text)) {
    RB_FUZZ_CHECK(rb::LocalDateTime::isValidDate(t->year, t->month, t->day));
    auto again = rb::LocalDateTime::parse(t->toString());
    RB_FUZZ_CHECK(again && again->toString() == t->toString());
  }
  if (auto day = rb::stamp::ParseDayAndTime(text)) {
    auto back = rb::stamp::ParseDayAndTime(rb::stamp::DayAndTime(*day));
    RB_FUZZ_CHECK(back && rb::stamp::DayAndTime(*back) == rb::stamp::DayAndTime(*day));
    const rb::LocalDateTime now{2024, 3, 5, 12, 0, 0, 0};
    (void)rb::stamp::DaysSince(text, now);
    (void)rb::stamp::NeverOrOlderThanToday(text, now);
  }
  return 0;
}
