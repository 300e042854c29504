// What the reminder schedule needs from the game above it, plugged by the wiring room (src/app).
#pragma once

#include "platform/core/Port.h"
#include "platform/store/MemorySettingsStore.h"

namespace rb {

struct NotificationPorts {
  // The player's settings store, which holds the settings screen's reminders switch. Left
  // empty in a release build, the switch would read as on.
  static inline MemorySettingsStore unpluggedStore;
  static inline Port<SettingsStore> store{"notifications.store", unpluggedStore};
};

}  // namespace rb
