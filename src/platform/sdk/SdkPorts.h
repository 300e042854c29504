// The doors to the outside services as the game reaches them. The application plugs the
// services it made (AnalyticsDesktopServices on the desktop). Each door is optional: a platform
// may have no such service, a test or a tool runs without it, and then nothing is sent, shown
// or scheduled. The wiring test checks that the real game plugs every one of them.
#pragma once

#include "platform/core/Port.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/CrashReportingSdk.h"
#include "platform/sdk/NotificationService.h"
#include "platform/sdk/ReviewService.h"

namespace rb {

struct SdkPorts {
  static inline OptionalPort<AnalyticsSdk> analytics{"sdk.analytics"};
  static inline OptionalPort<AttributionSdk> attribution{"sdk.attribution"};
  static inline OptionalPort<CrashReportingSdk> crashReporting{"sdk.crashReporting"};
  static inline OptionalPort<NotificationService> notifications{"sdk.notifications"};
  static inline OptionalPort<ReviewService> review{"sdk.review"};
  // The desktop review service's in-window card, drawn by the screens.
  static inline OptionalPort<ReviewCard> reviewCard{"sdk.reviewCard"};
};

}  // namespace rb
