/*
 * Answers the crash-reporting door locally: dependencies are reported as Available, and events go
 * to the shared log under the "crash" channel.
 */
#include "platform/sdk/CrashReportingSdk.h"

#include "platform/core/Json.h"
#include "platform/scene/Engine.h"

namespace rb {

std::string_view toString(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached by a value that matches no case, such as one cast from an integer. Leaving out a
  // default label lets compilers warn about an unhandled enumerator.
  return "UnavailableOther";
}

void LocalCrashReportingSdk::checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  if (!done) return;
  // With an engine the callback is handed to its scheduler for the next frame; without one it runs
  // before this method returns, so callers must cope with both orders.
  if (Engine::exists()) {
    Engine::current().scheduler().nextFrame(nullptr, [done = std::move(done)] { done(DependencyStatus::Available); });
  } else {
    done(DependencyStatus::Available);
  }
}

void LocalCrashReportingSdk::logEvent(std::string_view name, const AnalyticsProperties& params) {
  log_.append("crash", "event", name, toJson(params));
}

}  // namespace rb
