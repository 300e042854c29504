// The screens' analytics SDK: a recording one, plugged into the analytics door, under the
// game's own analytics front and its view of the game (plugged by the wiring, ScreenWiring),
// so a screen test reads back exactly what the player's device would send.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analytics/AnalyticsUtility.h"
#include "platform/core/Json.h"
#include "platform/sdk/AnalyticsRecorder.h"
#include "platform/sdk/SdkPorts.h"

namespace rb::test {

using Record = RecordingAnalyticsSdk::Record;
// Properties expected on an event, each with its value and kind (an int 0 is not a float 0).
using Expected = std::vector<std::pair<std::string, AnalyticsValue>>;

class ScreenAnalytics {
 public:
  ScreenAnalytics() {
    AnalyticsUtility::Reset();
    plug = SdkPorts::analytics.plug(sdk);
  }
  ~ScreenAnalytics() {
    plug.unplug();
    AnalyticsUtility::Reset();
  }
  ScreenAnalytics(const ScreenAnalytics&) = delete;
  ScreenAnalytics& operator=(const ScreenAnalytics&) = delete;

  // Tracked events of that name since the last clear, in order.
  std::vector<const Record*> events(std::string_view name) const {
    std::vector<const Record*> out;
    for (const Record& r : sdk.records)
      if (r.kind == RecordingAnalyticsSdk::Kind::Track && r.event == name) out.push_back(&r);
    return out;
  }
  const Record* last(std::string_view name) const {
    auto all = events(name);
    return all.empty() ? nullptr : all.back();
  }
  // User-profile additions of `key` since the last clear.
  int added(std::string_view key) const {
    int n = 0;
    for (const Record& r : sdk.records)
      if (r.kind == RecordingAnalyticsSdk::Kind::UserAdd && r.props.contains(key)) ++n;
    return n;
  }
  std::vector<std::string> names() const { return sdk.eventNames(); }
  void clear() { sdk.clear(); }

  RecordingAnalyticsSdk sdk;
  PortPlug plug;
};

inline std::string describe(const AnalyticsValue& v) { return std::string(valueKind(v)) + " " + toJson(v).dump(); }

// Every expected property was sent (common properties merged in) with that value and kind.
inline ::testing::AssertionResult Sent(const Record* r, const Expected& expected) {
  if (!r) return ::testing::AssertionFailure() << "not sent";
  for (const auto& [key, value] : expected) {
    const AnalyticsValue* got = r->sent.find(key);
    if (!got)
      return ::testing::AssertionFailure() << r->event << " without \"" << key << "\": " << toJson(r->sent).dump();
    if (*got != value)
      return ::testing::AssertionFailure() << r->event << " \"" << key << "\" is " << describe(*got) << ", not "
                                           << describe(value) << ": " << toJson(r->sent).dump();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace rb::test
