// The analytics SDK door: named events with ordered, typed properties, user-profile updates
// (set, set once, add), a provider of common properties read at every event, and the
// automatic events. The game reaches the plugged SDK through SdkPorts::analytics; with none
// plugged every report is skipped, so game modules stay testable alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/JsonFwd.h"

namespace rb {

// The value kinds the back end distinguishes. int and int64_t stay apart because a few
// properties are declared long ("Size", "ErrorCode"); float and double likewise ("Rate" is a
// float, the ad revenue a double).
using AnalyticsValue = std::variant<bool, int, int64_t, float, double, std::string, LocalDateTime>;

// Properties in the order they were added. Setting a key that is already present replaces its
// value in place, so the order is that of the first addition.
class AnalyticsProperties {
 public:
  using Item = std::pair<std::string, AnalyticsValue>;

  AnalyticsProperties() = default;
  AnalyticsProperties(std::initializer_list<Item> items);

  void set(std::string_view key, AnalyticsValue value);
  // One overload per kind, so a literal 0 is an int (not a null string) and true stays a bool.
  void set(std::string_view key, bool value) { set(key, AnalyticsValue(value)); }
  void set(std::string_view key, int value) { set(key, AnalyticsValue(value)); }
  void set(std::string_view key, int64_t value) { set(key, AnalyticsValue(value)); }
  void set(std::string_view key, float value) { set(key, AnalyticsValue(value)); }
  void set(std::string_view key, double value) { set(key, AnalyticsValue(value)); }
  // Without these a string literal would silently become a bool.
  void set(std::string_view key, const char* value) { set(key, AnalyticsValue(std::string(value))); }
  void set(std::string_view key, std::string_view value) { set(key, AnalyticsValue(std::string(value))); }
  void set(std::string_view key, const std::string& value) { set(key, AnalyticsValue(value)); }

  const AnalyticsValue* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  void clear() { items_.clear(); }
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  const Item& operator[](size_t i) const { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  // The event's own properties first, in order, then every entry of `common` whose key the
  // event does not carry: on a clash the event's value wins.
  static AnalyticsProperties merged(const AnalyticsProperties& own, const AnalyticsProperties& common);

  bool operator==(const AnalyticsProperties& o) const { return items_ == o.items_; }

 private:
  std::vector<Item> items_;
};

// JSON forms used by the event log and the upload: an object that keeps the property order.
// Date-times become "YYYY-MM-DD HH:MM:SS.mmm" text.
nlohmann::ordered_json toJson(const AnalyticsValue& value);
nlohmann::ordered_json toJson(const AnalyticsProperties& props);
// The kind name of a value ("bool", "int", "long", "float", "double", "string", "datetime"),
// for messages and tests.
std::string_view valueKind(const AnalyticsValue& value);
std::string formatDateTime(const LocalDateTime& t);

// Supplies the common properties; the SDK asks for them at every event.
class AnalyticsCommonProperties {
 public:
  virtual ~AnalyticsCommonProperties() = default;
  virtual AnalyticsProperties dynamicProperties() const = 0;
};

struct AnalyticsDevicePresets {
  std::string deviceModel;
  std::string osVersion;
};

// Kinds of automatic events, combinable; All is every kind (the value 51).
namespace AnalyticsAutoTrack {
inline constexpr int AppStart = 1;
inline constexpr int AppEnd = 2;
inline constexpr int AppCrash = 16;
inline constexpr int AppInstall = 32;
inline constexpr int All = AppStart | AppEnd | AppCrash | AppInstall;
}  // namespace AnalyticsAutoTrack

class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;

  virtual void track(std::string_view event, const AnalyticsProperties& props) = 0;
  virtual void userSet(const AnalyticsProperties& props) = 0;
  virtual void userSetOnce(const AnalyticsProperties& props) = 0;
  virtual void userAdd(const AnalyticsProperties& props) = 0;
  // Not owned; nullptr removes it. Registering the same provider again is harmless.
  virtual void setDynamicSuperProperties(const AnalyticsCommonProperties* provider) = 0;
  // Pushes whatever is queued towards its destination now.
  virtual void flush() = 0;
  virtual AnalyticsDevicePresets presetProperties() const = 0;
  virtual void enableAutoTrack(int kinds) = 0;
  // The id every event is attributed to (stable across launches on one device).
  virtual std::string distinctId() const = 0;
};

}  // namespace rb
