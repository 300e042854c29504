#include "analytics/AttributionUtility.h"

#include "analytics/AnalyticsUtility.h"
#include "platform/core/Log.h"

namespace rb {

AttributionUtility::AttributionUtility(AttributionSettings s)
    : devKey(std::move(s.devKey)),
      appID(std::move(s.appID)),
      UWPAppID(std::move(s.UWPAppID)),
      isDebug(s.isDebug),
      getConversionData(s.getConversionData) {}

void AttributionUtility::awake() {
  claimInstance();
  AttributionSdk* sdk = AttributionSdk::installed();
  if (!sdk) return;
  sdk->setIsDebug(isDebug);
  sdk->initSDK(devKey, appID, getConversionData ? this : nullptr);
  sdk->startSDK();
}

void AttributionUtility::onDestroy() {
  // The SDK must not call back into a destroyed component.
  if (AttributionSdk* sdk = AttributionSdk::installed()) sdk->removeReceiver(this);
  releaseInstance();
}

void AttributionUtility::SetCustomerUserId(const std::string& id) {
  if (AttributionSdk* sdk = AttributionSdk::installed()) sdk->setCustomerUserId(id);
}

void AttributionUtility::onConversionDataSuccess(const std::string& conversionData) {
  AttributionSdk* sdk = AttributionSdk::installed();
  if (sdk) sdk->log("didReceiveConversionData", conversionData);
  auto data = AttributionSdk::callbackStringToDictionary(conversionData);
  if (auto it = data.find("af_status"); it != data.end()) AnalyticsUtility::UserSet_Latest_Source(it->second);
}

void AttributionUtility::onConversionDataFail(const std::string& error) {
  if (AttributionSdk* sdk = AttributionSdk::installed()) sdk->log("didReceiveConversionDataWithError", error);
}

void AttributionUtility::onAppOpenAttribution(const std::string& attributionData) {
  if (AttributionSdk* sdk = AttributionSdk::installed()) sdk->log("onAppOpenAttribution", attributionData);
  AttributionSdk::callbackStringToDictionary(attributionData);
}

void AttributionUtility::onAppOpenAttributionFailure(const std::string& error) {
  if (AttributionSdk* sdk = AttributionSdk::installed()) sdk->log("onAppOpenAttributionFailure", error);
}

void CrashReportingUtility::awake() {
  claimInstance();
  CrashReportingSdk* sdk = CrashReportingSdk::installed();
  if (!sdk) return;
  // The static handler, not this component: the check may finish after the component is gone.
  sdk->checkAndFixDependenciesAsync(&CrashReportingUtility::OnDependencyStatus);
}

void CrashReportingUtility::onDestroy() { releaseInstance(); }

void CrashReportingUtility::OnDependencyStatus(DependencyStatus status) {
  if (status != DependencyStatus::Available) {
    log::error("Could not resolve all crash-reporting dependencies: ", toString(status));
    app = nullptr;
    return;
  }
  CrashReportingSdk* sdk = CrashReportingSdk::installed();
  app = sdk ? sdk->defaultInstance() : nullptr;
}

void CrashReportingUtility::LogAdImpression(const std::string& adSource, const std::string& adUnitName,
                                            const std::string& adFormat, double value) {
  CrashReportingSdk* sdk = CrashReportingSdk::installed();
  if (!app || !sdk) return;
  AnalyticsProperties p;
  p.set("ad_platform", adPlatform);
  p.set("ad_source", adSource);
  p.set("ad_unit_name", adUnitName);
  p.set("ad_format", adFormat);
  p.set("value", value);
  p.set("currency", "USD");
  sdk->logEvent("ad_impression", p);
}

}  // namespace rb
