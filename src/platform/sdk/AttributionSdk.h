// The install-attribution SDK door: debug logging, initialise with the account's developer
// key and the app id (optionally with a receiver of conversion data), start, the customer user
// id, milestone events without parameters, the SDK's own log function and the parsing of a
// callback payload. The desktop build records into the shared event log under the channel
// "attribution"; the developer key is a secret and is never written anywhere.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdk/AnalyticsEventLog.h"

namespace rb {

// What the SDK calls back with attribution results; each receives the payload text.
class AttributionConversionReceiver {
 public:
  virtual ~AttributionConversionReceiver() = default;
  virtual void onConversionDataSuccess(const std::string& conversionData) = 0;
  virtual void onConversionDataFail(const std::string& error) = 0;
  virtual void onAppOpenAttribution(const std::string& attributionData) = 0;
  virtual void onAppOpenAttributionFailure(const std::string& error) = 0;
};

class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;

  virtual void setIsDebug(bool on) = 0;
  // `receiver` is not owned and may be nullptr.
  virtual void initSDK(std::string_view devKey, std::string_view appId, AttributionConversionReceiver* receiver) = 0;
  virtual void startSDK() = 0;
  virtual void setCustomerUserId(std::string_view id) = 0;
  virtual void sendEvent(std::string_view name) = 0;
  virtual void log(std::string_view method, std::string_view text) = 0;
  // Forgets `receiver` (it is going away); later callbacks are dropped.
  virtual void removeReceiver(AttributionConversionReceiver* receiver) = 0;

  // A JSON object payload as a key-value map; non-text values keep their JSON spelling.
  // Anything that is not a JSON object gives an empty map (and a logged reason).
  static std::map<std::string, std::string> callbackStringToDictionary(std::string_view payload);
};

// The desktop build: nothing to attribute an install to, so no callback ever arrives; what the
// game sends is kept in the event log.
class LocalAttributionSdk final : public AttributionSdk {
 public:
  explicit LocalAttributionSdk(AnalyticsEventLog& log) : log_(log) {}

  void setIsDebug(bool on) override { debug_ = on; }
  void initSDK(std::string_view devKey, std::string_view appId, AttributionConversionReceiver* receiver) override;
  void startSDK() override;
  void setCustomerUserId(std::string_view id) override;
  void sendEvent(std::string_view name) override;
  void log(std::string_view method, std::string_view text) override;
  void removeReceiver(AttributionConversionReceiver*) override {}

 private:
  AnalyticsEventLog& log_;
  bool debug_ = false;
};

// The recording twin: keeps what was sent and lets a test deliver callbacks.
class RecordingAttributionSdk final : public AttributionSdk {
 public:
  void setIsDebug(bool on) override { debug = on; }
  void initSDK(std::string_view devKey, std::string_view appId, AttributionConversionReceiver* r) override {
    initialised = true;
    this->devKey = devKey;
    this->appId = appId;
    receiver = r;
  }
  void startSDK() override { started = true; }
  void setCustomerUserId(std::string_view id) override { customerUserId = id; }
  void sendEvent(std::string_view name) override { events.emplace_back(name); }
  void log(std::string_view method, std::string_view text) override {
    logs.push_back(std::string(method) + ": " + std::string(text));
  }
  void removeReceiver(AttributionConversionReceiver* r) override {
    if (receiver == r) receiver = nullptr;
  }

  bool debug = false, initialised = false, started = false;
  std::string devKey, appId, customerUserId;
  AttributionConversionReceiver* receiver = nullptr;
  std::vector<std::string> events;
  std::vector<std::string> logs;
};

}  // namespace rb
