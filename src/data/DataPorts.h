// What the data layer needs from the game above it, plugged by the wiring room (src/app).
#pragma once

#include "data/ResourceUpdateReporter.h"
#include "platform/core/Port.h"

namespace rb {

struct DataPorts {
  // The download reports of the content loads (the analytics front's AnalyticsResourceReporter).
  static inline Port<ResourceUpdateReporter> resourceUpdate{"data.resourceUpdate"};
};

}  // namespace rb
