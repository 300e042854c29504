/*
 * Holds the ordered property list, the merge of event and common properties, and their conversion
 * to JSON. Key lookups are linear scans over the insertion-ordered items. The property-list toJson
 * converts entry by entry through the single-value overload, which picks the JSON form from the
 * value's type.
 */
#include "platform/sdk/AnalyticsSdk.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/Json.h"

namespace rb {

AnalyticsProperties::AnalyticsProperties(std::initializer_list<Item> items) {
  for (const auto& [k, v] : items) set(k, v);
}

void AnalyticsProperties::set(std::string_view key, AnalyticsValue value) {
  for (auto& [k, v] : items_) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  items_.emplace_back(std::string(key), std::move(value));
}

const AnalyticsValue* AnalyticsProperties::find(std::string_view key) const {
  for (const auto& [k, v] : items_)
    if (k == key) return &v;
  return nullptr;
}

// With own {a:1} and common {a:2, b:3} the result is {a:1, b:3}. Appending directly skips the scan
// in set(), which works because the keys within common are already unique.
AnalyticsProperties AnalyticsProperties::merged(const AnalyticsProperties& own, const AnalyticsProperties& common) {
  AnalyticsProperties out = own;
  for (const auto& [k, v] : common)
    if (!own.contains(k)) out.items_.emplace_back(k, v);
  return out;
}

std::string formatDateTime(const LocalDateTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return buf;
}

nlohmann::ordered_json toJson(const AnalyticsValue& value) {
  return std::visit(
      [](const auto& v) -> nlohmann::ordered_json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, LocalDateTime>) {
          return formatDateTime(v);
        } else if constexpr (std::is_same_v<T, float>) {
          // The shortest decimal that reads back as the same float, so 0.1f is written 0.1.
          char buf[32];
          // Six digits already turn 0.1f into 0.1, whereas a plain cast to double would print as
          // 0.10000000149011612. Nine significant digits are enough for any finite float to read
          // back exactly, so the loop stops there.
          for (int precision = 6; precision <= 9; ++precision) {
            std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
            if (std::strtof(buf, nullptr) == v) break;
          }
          return std::strtod(buf, nullptr);
        } else {
          return v;
        }
      },
      value);
}

nlohmann::ordered_json toJson(const AnalyticsProperties& props) {
  nlohmann::ordered_json obj = nlohmann::ordered_json::object();
  for (const auto& [k, v] : props) obj[k] = toJson(v);
  return obj;
}

std::string_view valueKind(const AnalyticsValue& value) {
  // Indexed by the variant's active alternative, so the names must stay in the order of
  // AnalyticsValue's types.
  static constexpr std::string_view names[] = {"bool", "int", "long", "float", "double", "string", "datetime"};
  return names[value.index()];
}

}  // namespace rb
