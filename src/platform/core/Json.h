// JSON through nlohmann-json, with parse failures returned as values carrying a message.
// Getters never throw: a missing member or one of the wrong type yields the fallback.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/core/JsonFwd.h"
#include "platform/core/Result.h"

namespace rb {

Result<Json> parseJson(std::string_view text);
Result<Json> readJsonFile(const std::string& path);

namespace json {
int getInt(const Json& obj, std::string_view key, int fallback = 0);
float getFloat(const Json& obj, std::string_view key, float fallback = 0.f);
bool getBool(const Json& obj, std::string_view key, bool fallback = false);
std::string getString(const Json& obj, std::string_view key, std::string_view fallback = {});
// The member or nullptr.
const Json* member(const Json& obj, std::string_view key);
}  // namespace json

}  // namespace rb
