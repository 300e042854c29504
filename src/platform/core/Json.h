// JSON through nlohmann-json, with parse failures returned as values carrying a message.
// Getters never throw: a missing member or one of the wrong type yields the fallback, and so
// does a number the wanted type cannot hold (logged by the member's name).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/JsonFwd.h"
#include "platform/core/Result.h"

namespace rb {

// Content nests a few levels deep; a document nesting deeper than this is refused before it is
// parsed, because copying, comparing or writing out a value recurses once per level.
inline constexpr int kMaxJsonDepth = 64;

Result<Json> parseJson(std::string_view text);
Result<Json> readJsonFile(const std::string& path);

namespace json {
int getInt(const Json& obj, std::string_view key, int fallback = 0);
float getFloat(const Json& obj, std::string_view key, float fallback = 0.f);
bool getBool(const Json& obj, std::string_view key, bool fallback = false);
std::string getString(const Json& obj, std::string_view key, std::string_view fallback = {});
// The member or nullptr.
const Json* member(const Json& obj, std::string_view key);

// Checked conversions of one value: none for anything but a number the type holds. An int
// takes a whole number, or a fraction cut toward zero; a float takes any finite number within
// its range (rounded to the nearest float).
std::optional<int> toInt(const Json& v);
std::optional<int64_t> toInt64(const Json& v);
std::optional<float> toFloat(const Json& v);
std::optional<double> toDouble(const Json& v);

// A value for a message, by kind and size only ("an array of 3 entries", "a string of 12
// characters", "the number 1.5"): content is never written back out whole into a log line.
std::string describe(const Json& v);
}  // namespace json

}  // namespace rb
