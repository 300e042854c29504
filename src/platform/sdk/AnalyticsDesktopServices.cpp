#include "platform/sdk/AnalyticsDesktopServices.h"

namespace rb {

AnalyticsDesktopServices::AnalyticsDesktopServices(AnalyticsDesktopConfig config) {
  log_ = std::make_unique<AnalyticsEventLog>(AnalyticsEventLogConfig{.folder = config.stateDir,
                                                                     .endpointUrl = config.endpointUrl});
  analytics_ = std::make_unique<LocalAnalyticsSdk>(*log_);
  attribution_ = std::make_unique<LocalAttributionSdk>(*log_);
  crash_ = std::make_unique<LocalCrashReportingSdk>(*log_);
  notifications_ = std::make_unique<DesktopNotificationService>(
      config.stateDir, config.desktopNotifications ? makeLibnotifyPresenter("Railbeat", config.iconFolder) : nullptr);
  review_ = std::make_unique<LocalReviewService>(*log_);
  AnalyticsSdk::install(analytics_.get());
  AttributionSdk::install(attribution_.get());
  CrashReportingSdk::install(crash_.get());
  NotificationService::install(notifications_.get());
  ReviewService::install(review_.get());
}

AnalyticsDesktopServices::~AnalyticsDesktopServices() {
  if (ReviewService::installed() == review_.get()) ReviewService::install(nullptr);
  if (NotificationService::installed() == notifications_.get()) NotificationService::install(nullptr);
  if (CrashReportingSdk::installed() == crash_.get()) CrashReportingSdk::install(nullptr);
  if (AttributionSdk::installed() == attribution_.get()) AttributionSdk::install(nullptr);
  if (AnalyticsSdk::installed() == analytics_.get()) AnalyticsSdk::install(nullptr);
  review_.reset();
  notifications_.reset();
  crash_.reset();
  attribution_.reset();
  analytics_.reset();  // writes "app_end" while the log is still open
  log_.reset();
}

}  // namespace rb
