// The analytics SDK of the desktop build: every event and user-profile update becomes a record
// of the shared event log (channel "analytics"), with the common properties merged in at the
// moment of the event. Automatic events are "app_install" (the first run on this device),
// "app_start", "app_end" (when the SDK is destroyed) and "app_crash" (the previous run ended
// without its "app_end"; noticed by a marker file left in the state folder while running).
#pragma once

#include <string>

#include "platform/sdk/AnalyticsEventLog.h"
#include "platform/sdk/AnalyticsSdk.h"

namespace rb {

class LocalAnalyticsSdk final : public AnalyticsSdk {
 public:
  explicit LocalAnalyticsSdk(AnalyticsEventLog& log);
  ~LocalAnalyticsSdk() override;

  void track(std::string_view event, const AnalyticsProperties& props) override;
  void userSet(const AnalyticsProperties& props) override;
  void userSetOnce(const AnalyticsProperties& props) override;
  void userAdd(const AnalyticsProperties& props) override;
  void setDynamicSuperProperties(const AnalyticsCommonProperties* provider) override { provider_ = provider; }
  void flush() override { log_.flush(); }
  AnalyticsDevicePresets presetProperties() const override { return presets_; }
  void enableAutoTrack(int kinds) override;
  std::string distinctId() const override { return log_.distinctId(); }

  // The machine's model and OS as the desktop reports them (DMI product name, os-release).
  static AnalyticsDevicePresets readDevicePresets();

 private:
  std::string markerPath() const;

  AnalyticsEventLog& log_;
  const AnalyticsCommonProperties* provider_ = nullptr;
  AnalyticsDevicePresets presets_;
  int autoKinds_ = 0;
};

}  // namespace rb
