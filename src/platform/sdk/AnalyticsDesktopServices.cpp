/*
 * Builds the event log first, hands it to the analytics, attribution, crash and review services,
 * and tears everything down in reverse.
 */
#include "platform/sdk/AnalyticsDesktopServices.h"

namespace rb {

AnalyticsDesktopServices::AnalyticsDesktopServices(AnalyticsDesktopConfig config) {
  log_ = std::make_unique<AnalyticsEventLog>(
      AnalyticsEventLogConfig{.folder = config.stateDir, .endpointUrl = config.endpointUrl});
  analytics_ = std::make_unique<LocalAnalyticsSdk>(*log_);
  attribution_ = std::make_unique<LocalAttributionSdk>(*log_);
  crash_ = std::make_unique<LocalCrashReportingSdk>(*log_);
  // stateDir is copied, not moved, since the log's config used it too. A null presenter turns
  // display off.
  notifications_ = std::make_unique<DesktopNotificationService>(
      config.stateDir, config.desktopNotifications ? makeLibnotifyPresenter("Railbeat", config.iconFolder) : nullptr);
  review_ = std::make_unique<LocalReviewService>(*log_);
}

AnalyticsDesktopServices::~AnalyticsDesktopServices() {
  // The log goes last, because the services before it were built on it.
  review_.reset();
  notifications_.reset();
  crash_.reset();
  attribution_.reset();
  analytics_.reset();  // writes "app_end" while the log is still open
  log_.reset();
}

}  // namespace rb
