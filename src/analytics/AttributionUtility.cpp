/*
 * Ties two scene components to the install-attribution and crash-reporting SDKs held in SdkPorts.
 * Waking claims the instance slot and starts the SDK; results come back later through callbacks.
 * Conversion data is parsed into a string map, and its status becomes an analytics user property.
 * The dependency check's result marks the crash-reporting app ready or not ready. The port is
 * looked up again on each use and tested for null, because no method here keeps the pointer.
 */
#include "analytics/AttributionUtility.h"

#include "analytics/AnalyticsUtility.h"
#include "platform/core/Log.h"
#include "platform/sdk/SdkPorts.h"

namespace rb {

AttributionUtility::AttributionUtility(AttributionSettings s)
    : devKey(std::move(s.devKey)),
      appID(std::move(s.appID)),
      UWPAppID(std::move(s.UWPAppID)),
      isDebug(s.isDebug),
      getConversionData(s.getConversionData) {}

void AttributionUtility::awake() {
  // Claimed before the port is tested, so the instance exists even when no SDK is plugged in.
  claimInstance();
  AttributionSdk* sdk = SdkPorts::attribution.get();
  if (!sdk) return;
  // Debug mode, keys and receiver are all handed over before startSDK. With getConversionData off,
  // a null receiver is passed instead of this component.
  sdk->setIsDebug(isDebug);
  sdk->initSDK(devKey, appID, getConversionData ? this : nullptr);
  sdk->startSDK();
}

void AttributionUtility::onDestroy() {
  // The SDK must not call back into a destroyed component.
  if (AttributionSdk* sdk = SdkPorts::attribution.get()) sdk->removeReceiver(this);
  releaseInstance();
}

void AttributionUtility::SetCustomerUserId(const std::string& id) {
  if (AttributionSdk* sdk = SdkPorts::attribution.get()) sdk->setCustomerUserId(id);
}

void AttributionUtility::onConversionDataSuccess(const std::string& conversionData) {
  AttributionSdk* sdk = SdkPorts::attribution.get();
  if (sdk) sdk->log("didReceiveConversionData", conversionData);
  auto data = AttributionSdk::callbackStringToDictionary(conversionData);
  // Data without an "af_status" entry leaves the user property as it was.
  if (auto it = data.find("af_status"); it != data.end()) AnalyticsUtility::UserSet_Latest_Source(it->second);
}

void AttributionUtility::onConversionDataFail(const std::string& error) {
  if (AttributionSdk* sdk = SdkPorts::attribution.get()) sdk->log("didReceiveConversionDataWithError", error);
}

void AttributionUtility::onAppOpenAttribution(const std::string& attributionData) {
  if (AttributionSdk* sdk = SdkPorts::attribution.get()) sdk->log("onAppOpenAttribution", attributionData);
  AttributionSdk::callbackStringToDictionary(attributionData);
}

void AttributionUtility::onAppOpenAttributionFailure(const std::string& error) {
  if (AttributionSdk* sdk = SdkPorts::attribution.get()) sdk->log("onAppOpenAttributionFailure", error);
}

void CrashReportingUtility::awake() {
  claimInstance();
  CrashReportingSdk* sdk = SdkPorts::crashReporting.get();
  if (!sdk) return;
  // The static handler, not this component: the check may finish after the component is gone.
  sdk->checkAndFixDependenciesAsync(&CrashReportingUtility::OnDependencyStatus);
}

void CrashReportingUtility::onDestroy() { releaseInstance(); }

void CrashReportingUtility::OnDependencyStatus(DependencyStatus status) {
  CrashReportingSdk* sdk = SdkPorts::crashReporting.get();
  // Null when there is no SDK or no default app, so both SetReady calls test it first.
  CrashReportingApp* found = sdk ? sdk->defaultInstance() : nullptr;
  if (status != DependencyStatus::Available) {
    log::error("Could not resolve all crash-reporting dependencies: ", toString(status));
    if (found) found->SetReady(false);
    return;
  }
  if (found) found->SetReady(true);
}

}  // namespace rb
