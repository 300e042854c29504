/*
 * Turns analytics calls into records on the shared event log, which does the writing. Tracked
 * events are merged with whatever the registered provider returns at that moment, while
 * user-profile updates go out as passed. A marker file in the log's folder links one run to the
 * next: it is written when crash tracking is switched on, removed on destruction, and still there
 * at the next start if that removal never ran.
 */
#include "platform/sdk/AnalyticsLocalSdk.h"

#include <sys/utsname.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace rb {
namespace {
constexpr const char* kAnalyticsChannel = "analytics";

std::string firstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}
}  // namespace

LocalAnalyticsSdk::LocalAnalyticsSdk(AnalyticsEventLog& log) : log_(log), presets_(readDevicePresets()) {}

// With AppEnd on, track() still reads provider_ here, so a registered provider must outlive this
// object or be unregistered first.
LocalAnalyticsSdk::~LocalAnalyticsSdk() {
  if (autoKinds_ & AnalyticsAutoTrack::AppEnd) track("app_end", {});
  if (autoKinds_ & AnalyticsAutoTrack::AppCrash) {
    std::error_code ec;
    fs::remove(markerPath(), ec);
  }
}

AnalyticsDevicePresets LocalAnalyticsSdk::readDevicePresets() {
  AnalyticsDevicePresets p;
  p.deviceModel = firstLine("/sys/devices/virtual/dmi/id/product_name");
  std::ifstream os("/etc/os-release");
  for (std::string line; std::getline(os, line);) {
    if (line.rfind("PRETTY_NAME=", 0) == 0) {
      std::string v = line.substr(12);
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      p.osVersion = v;
    }
  }
  utsname u{};
  if (::uname(&u) == 0) {
    // The uname values only fill what the files left empty, so a machine without a DMI product
    // name reports its architecture, such as x86_64, as the model.
    if (p.deviceModel.empty()) p.deviceModel = u.machine;
    if (p.osVersion.empty()) p.osVersion = std::string(u.sysname) + " " + u.release;
  }
  return p;
}

void LocalAnalyticsSdk::track(std::string_view event, const AnalyticsProperties& props) {
  if (provider_) {
    log_.append(kAnalyticsChannel, "track", event,
                toJson(AnalyticsProperties::merged(props, provider_->dynamicProperties())));
  } else {
    log_.append(kAnalyticsChannel, "track", event, toJson(props));
  }
}

void LocalAnalyticsSdk::userSet(const AnalyticsProperties& props) {
  log_.append(kAnalyticsChannel, "user_set", {}, toJson(props));
}
void LocalAnalyticsSdk::userSetOnce(const AnalyticsProperties& props) {
  log_.append(kAnalyticsChannel, "user_set_once", {}, toJson(props));
}
void LocalAnalyticsSdk::userAdd(const AnalyticsProperties& props) {
  log_.append(kAnalyticsChannel, "user_add", {}, toJson(props));
}

std::string LocalAnalyticsSdk::markerPath() const { return (fs::path(log_.folder()) / "analytics_running").string(); }

void LocalAnalyticsSdk::enableAutoTrack(int kinds) {
  // Only kinds not yet on count as new: after a call with 1, a call with 51 gives 51 & ~1 = 50, so
  // app_start is not sent twice.
  int fresh = kinds & ~autoKinds_;
  autoKinds_ |= kinds;
  if ((fresh & AnalyticsAutoTrack::AppInstall) && log_.createdDistinctId()) track("app_install", {});
  if (fresh & AnalyticsAutoTrack::AppCrash) {
    std::error_code ec;
    // This check must precede the write below, which would otherwise make every run look as if it
    // followed a crash.
    if (fs::exists(markerPath(), ec)) track("app_crash", {});
    std::ofstream(markerPath()) << log_.distinctId() << "\n";
  }
  if (fresh & AnalyticsAutoTrack::AppStart) track("app_start", {});
}

}  // namespace rb
