// The local wall clock, injectable. The game compares calendar days and measures play time on
// it; tests and the --now switch install their own clock so day rollovers can be tried at will.
// Local date-times are naive (no zone, no daylight saving): what the player's wall clock shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rb {

struct LocalDateTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;

  // Seconds since 1970-01-01 00:00:00 of the same naive calendar.
  double toSeconds() const;
  static LocalDateTime fromSeconds(double seconds);
  // Days since 1970-01-01 (may be negative).
  int64_t dayNumber() const;

  LocalDateTime midnight() const { return {year, month, day, 0, 0, 0, 0}; }
  LocalDateTime addSeconds(double s) const { return fromSeconds(toSeconds() + s); }
  LocalDateTime addDays(int d) const { return addSeconds(86400.0 * d); }
  int dayOfWeek() const;  // 0 = Sunday

  auto operator<=>(const LocalDateTime& o) const { return toSeconds() <=> o.toSeconds(); }
  bool operator==(const LocalDateTime& o) const { return toSeconds() == o.toSeconds(); }

  // "YYYY-MM-DD HH:MM:SS" (seconds and time optional when parsing).
  std::string toString() const;
  static std::optional<LocalDateTime> parse(std::string_view text);
  static bool isValidDate(int y, int m, int d);
};

// Whole days in (later − earlier), truncated toward zero like a time span's day part.
int wholeDaysBetween(const LocalDateTime& earlier, const LocalDateTime& later);
// Whole seconds in (later − earlier), truncated toward zero.
int64_t wholeSecondsBetween(const LocalDateTime& earlier, const LocalDateTime& later);

class LocalClock {
 public:
  virtual ~LocalClock() = default;
  virtual LocalDateTime now() const = 0;
};

// The operating system's local time.
class SystemClock final : public LocalClock {
 public:
  LocalDateTime now() const override;
};

// Starts at a chosen moment and runs forward in real time from there (the --now switch).
class OffsetClock final : public LocalClock {
 public:
  explicit OffsetClock(LocalDateTime start);
  LocalDateTime now() const override;

 private:
  LocalDateTime start_;
  double startSteady_;
};

// Stands still until a test moves it.
class ManualClock final : public LocalClock {
 public:
  explicit ManualClock(LocalDateTime t = {2026, 1, 1, 12, 0, 0, 0}) : now_(t) {}
  LocalDateTime now() const override { return now_; }
  void set(LocalDateTime t) { now_ = t; }
  void advanceSeconds(double s) { now_ = now_.addSeconds(s); }

 private:
  LocalDateTime now_;
};

namespace Clock {
// The installed clock (the system clock unless one was installed).
const LocalClock& local();
LocalDateTime now();
// Installs `clock` (not owned); nullptr restores the system clock.
void install(const LocalClock* clock);
}  // namespace Clock

}  // namespace rb
