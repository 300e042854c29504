// The crash-reporting and app-analytics SDK door: an asynchronous dependency check, the default
// application object once that succeeded, and events with named parameters. The desktop build
// has nothing to fix, answers Available on the next frame and records events into the shared
// event log under the channel "crash".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Instance.h"
#include "platform/sdk/AnalyticsEventLog.h"
#include "platform/sdk/AnalyticsSdk.h"

namespace rb {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdaterequired,
  UnavailableOther,
};
std::string_view toString(DependencyStatus status);

// The SDK's default application object. The one whose dependency check succeeded is the live
// one (CrashReportingUtility::app) until a later check fails or the object goes with its SDK.
class CrashReportingApp : public InstanceSlot<CrashReportingApp> {
 public:
  CrashReportingApp() = default;
  std::string name = "default";
  // What the dependency check found: ready makes this the live application object.
  void SetReady(bool ready) {
    if (ready)
      takeInstance();
    else
      releaseInstance();
  }
};

class CrashReportingSdk {
 public:
  virtual ~CrashReportingSdk() = default;

  // `done` runs later on the main thread with the outcome.
  virtual void checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
  virtual CrashReportingApp* defaultInstance() = 0;
  virtual void logEvent(std::string_view name, const AnalyticsProperties& params) = 0;
};

class LocalCrashReportingSdk final : public CrashReportingSdk {
 public:
  explicit LocalCrashReportingSdk(AnalyticsEventLog& log) : log_(log) {}

  // Delivered on the next frame when an engine runs, else at once.
  void checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
  CrashReportingApp* defaultInstance() override { return &app_; }
  void logEvent(std::string_view name, const AnalyticsProperties& params) override;

 private:
  AnalyticsEventLog& log_;
  CrashReportingApp app_;
};

// The recording twin: the dependency check waits until the test completes it.
class RecordingCrashReportingSdk final : public CrashReportingSdk {
 public:
  struct Event {
    std::string name;
    AnalyticsProperties params;
  };
  void checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override { pending = std::move(done); }
  CrashReportingApp* defaultInstance() override { return &app; }
  void logEvent(std::string_view name, const AnalyticsProperties& params) override {
    events.push_back({std::string(name), params});
  }
  // Runs the waiting dependency-check callback with `status`.
  void complete(DependencyStatus status) {
    auto done = std::move(pending);
    pending = nullptr;
    if (done) done(status);
  }

  std::function<void(DependencyStatus)> pending;
  CrashReportingApp app;
  std::vector<Event> events;
};

}  // namespace rb
