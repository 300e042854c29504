// The two boot-scene components that start the outside reporting services: the install
// attribution (with its conversion-data callbacks) and the crash reporting (with its dependency
// check and the ad-revenue event). Both talk to whatever SDK is installed and do nothing when
// none is.
#pragma once

#include <string>

#include "platform/core/Instance.h"
#include "platform/scene/Component.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/CrashReportingSdk.h"

namespace rb {

struct AttributionSettings {
  std::string devKey;  // the attribution account's developer key (deployment setting)
  std::string appID;
  std::string UWPAppID;  // not used on this platform
  bool isDebug = false;
  bool getConversionData = true;
};

class AttributionUtility final : public Behaviour,
                                 public AttributionConversionReceiver,
                                 public InstanceSlot<AttributionUtility> {
 public:
  explicit AttributionUtility(AttributionSettings settings = {});

  void awake() override;
  void onDestroy() override;

  // Sets the SDK's customer user id (the boot passes the device's unique identifier).
  static void SetCustomerUserId(const std::string& id);

  void onConversionDataSuccess(const std::string& conversionData) override;
  void onConversionDataFail(const std::string& error) override;
  void onAppOpenAttribution(const std::string& attributionData) override;
  void onAppOpenAttributionFailure(const std::string& error) override;

  std::string devKey, appID, UWPAppID;
  bool isDebug = false;
  bool getConversionData = true;
};

class CrashReportingUtility final : public Behaviour, public InstanceSlot<CrashReportingUtility> {
 public:
  // The SDK's default application object, empty until the dependency check reported
  // Available. The ad service sends its revenue event only while it is set.
  static inline CrashReportingApp* const& app = CrashReportingApp::Instance;

  void awake() override;
  void onDestroy() override;

  // What the dependency check's completion does (public so boot and tests share one path).
  static void OnDependencyStatus(DependencyStatus status);
};

}  // namespace rb
