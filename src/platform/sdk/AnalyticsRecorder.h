// The recording twin of the analytics SDK: keeps every call in order, with the common
// properties merged as the real SDK would send them, so tests can check exact events.
#pragma once

#include <string>
#include <vector>

#include "platform/sdk/AnalyticsSdk.h"

namespace rb {

class RecordingAnalyticsSdk final : public AnalyticsSdk {
 public:
  enum class Kind { Track, UserSet, UserSetOnce, UserAdd };
  struct Record {
    Kind kind;
    std::string event;          // empty for user-profile updates
    AnalyticsProperties props;  // as passed
    AnalyticsProperties sent;   // merged with the common properties (events only)
  };

  void track(std::string_view event, const AnalyticsProperties& props) override;
  void userSet(const AnalyticsProperties& props) override { records.push_back({Kind::UserSet, {}, props, props}); }
  void userSetOnce(const AnalyticsProperties& props) override {
    records.push_back({Kind::UserSetOnce, {}, props, props});
  }
  void userAdd(const AnalyticsProperties& props) override { records.push_back({Kind::UserAdd, {}, props, props}); }
  void setDynamicSuperProperties(const AnalyticsCommonProperties* provider) override {
    provider_ = provider;
    ++providerRegistrations;
  }
  void flush() override { ++flushes; }
  AnalyticsDevicePresets presetProperties() const override { return presets; }
  void enableAutoTrack(int kinds) override { autoTrackKinds |= kinds; }
  std::string distinctId() const override { return "recording"; }

  // Names of the tracked events, in order.
  std::vector<std::string> eventNames() const;
  // The last record, or nullptr.
  const Record* last() const { return records.empty() ? nullptr : &records.back(); }
  void clear() { records.clear(); }

  std::vector<Record> records;
  AnalyticsDevicePresets presets{"Test Model", "Test OS 1"};
  int autoTrackKinds = 0;
  int flushes = 0;
  int providerRegistrations = 0;

 private:
  const AnalyticsCommonProperties* provider_ = nullptr;
};

}  // namespace rb
