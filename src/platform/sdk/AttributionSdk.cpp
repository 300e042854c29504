/*
 * Writes attribution calls to the shared event log under one channel and flattens JSON callback
 * payloads into string maps. Only sendEvent fills the record's event name; the other calls are
 * told apart by record type and carry any data in the properties.
 */
#include "platform/sdk/AttributionSdk.h"

#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace rb {
namespace {
constexpr const char* kAttributionChannel = "attribution";
}

std::map<std::string, std::string> AttributionSdk::callbackStringToDictionary(std::string_view payload) {
  std::map<std::string, std::string> out;
  auto parsed = parseJson(payload);
  if (!parsed.ok() || !parsed->is_object()) {
    log::warn("attribution: callback payload is not a JSON object");
    return out;
  }
  // Text is copied without its quotes and everything else is dumped, so
  // {"a":"x","n":5,"o":{"p":1}} gives x, 5 and {"p":1}.
  for (const auto& [k, v] : parsed->items()) out[k] = v.is_string() ? v.get<std::string>() : v.dump();
  return out;
}

void LocalAttributionSdk::initSDK(std::string_view /*devKey*/, std::string_view appId,
                                  AttributionConversionReceiver* receiver) {
  nlohmann::ordered_json p;
  p["app_id"] = appId;
  // Only whether a receiver was given is recorded; the pointer itself is not kept.
  p["conversion_receiver"] = receiver != nullptr;
  log_.append(kAttributionChannel, "init", {}, p);
}

void LocalAttributionSdk::startSDK() {
  log_.append(kAttributionChannel, "start", {}, nlohmann::ordered_json::object());
}

void LocalAttributionSdk::setCustomerUserId(std::string_view id) {
  nlohmann::ordered_json p;
  p["customer_user_id"] = id;
  log_.append(kAttributionChannel, "customer_user_id", {}, p);
}

void LocalAttributionSdk::sendEvent(std::string_view name) {
  log_.append(kAttributionChannel, "event", name, nlohmann::ordered_json::object());
}

void LocalAttributionSdk::log(std::string_view method, std::string_view text) {
  if (debug_) log::debug("attribution ", method, ": ", text);
}

}  // namespace rb
