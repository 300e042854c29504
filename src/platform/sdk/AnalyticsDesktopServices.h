// The reporting services of the desktop program in one place, created in order: the event log
// in the state folder; the analytics, attribution and crash-reporting SDKs and the review
// service, which write to it; and the desktop notification service. The app owns one for the
// whole run and plugs its parts into SdkPorts (their plugs must go before the bundle does).
#pragma once

#include <memory>
#include <string>

#include "platform/sdk/AnalyticsEventLog.h"
#include "platform/sdk/AnalyticsLocalSdk.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/CrashReportingSdk.h"
#include "platform/sdk/NotificationDesktop.h"
#include "platform/sdk/ReviewService.h"

namespace rb {

class Engine;

struct AnalyticsDesktopConfig {
  std::string stateDir;     // Paths::stateDir()
  std::string endpointUrl;  // optional upload of the event log
  std::string iconFolder;   // <icon>.png files for notifications; may be empty
  // Show notifications through libnotify (off for headless runs: the schedule is still kept).
  bool desktopNotifications = true;
};

class AnalyticsDesktopServices {
 public:
  explicit AnalyticsDesktopServices(AnalyticsDesktopConfig config);
  ~AnalyticsDesktopServices();
  AnalyticsDesktopServices(const AnalyticsDesktopServices&) = delete;
  AnalyticsDesktopServices& operator=(const AnalyticsDesktopServices&) = delete;

  AnalyticsEventLog& log() { return *log_; }
  LocalAnalyticsSdk& analytics() { return *analytics_; }
  LocalAttributionSdk& attribution() { return *attribution_; }
  LocalCrashReportingSdk& crashReporting() { return *crash_; }
  DesktopNotificationService& notifications() { return *notifications_; }
  LocalReviewService& review() { return *review_; }

  // Due notifications are shown only while the window is unfocused; the notification service
  // follows AppLifecycle's focus reports by itself.
  void setFocused(bool focused) { notifications_->setFocused(focused); }
  // Shows due notifications once per frame of `engine`.
  void attachTo(Engine& engine) { notifications_->attachTo(engine); }

 private:
  std::unique_ptr<AnalyticsEventLog> log_;
  std::unique_ptr<LocalAnalyticsSdk> analytics_;
  std::unique_ptr<LocalAttributionSdk> attribution_;
  std::unique_ptr<LocalCrashReportingSdk> crash_;
  std::unique_ptr<DesktopNotificationService> notifications_;
  std::unique_ptr<LocalReviewService> review_;
};

}  // namespace rb
