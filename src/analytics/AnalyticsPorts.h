// What the analytics front needs from the game above it, plugged by the wiring room (src/app).
#pragma once

#include "analytics/AnalyticsContext.h"
#include "platform/core/Port.h"
#include "platform/store/MemorySettingsStore.h"

namespace rb {

struct AnalyticsPorts {
  // What the events report about the boot, the profile and the running level.
  static inline Port<AnalyticsContext> context{"analytics.context"};
  // The store of the attribution milestone counters (the player's settings store). Left empty
  // in a release build, the counters would live in memory for the session.
  static inline MemorySettingsStore unpluggedStore;
  static inline Port<SettingsStore> store{"analytics.store", unpluggedStore};
};

}  // namespace rb
