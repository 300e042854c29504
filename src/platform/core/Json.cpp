#include "platform/core/Json.h"

#include <fstream>
#include <sstream>

namespace rb {

Result<Json> parseJson(std::string_view text) {
  Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (j.is_discarded()) {
    // Parse again with exceptions on only to learn where it went wrong.
    try {
      Json again = Json::parse(text.begin(), text.end(), nullptr, true, true);
      (void)again;
    } catch (const Json::exception& e) {
      return Result<Json>::failure(e.what());
    }
    return Result<Json>::failure("invalid JSON");
  }
  return j;
}

Result<Json> readJsonFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result<Json>::failure("cannot open " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  auto r = parseJson(ss.str());
  if (!r) return Result<Json>::failure(path + ": " + r.error());
  return r;
}

namespace json {
const Json* member(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}
int getInt(const Json& obj, std::string_view key, int fallback) {
  const Json* m = member(obj, key);
  if (!m || !m->is_number()) return fallback;
  return m->is_number_integer() ? static_cast<int>(m->get<int64_t>()) : static_cast<int>(m->get<double>());
}
float getFloat(const Json& obj, std::string_view key, float fallback) {
  const Json* m = member(obj, key);
  return m && m->is_number() ? m->get<float>() : fallback;
}
bool getBool(const Json& obj, std::string_view key, bool fallback) {
  const Json* m = member(obj, key);
  return m && m->is_boolean() ? m->get<bool>() : fallback;
}
std::string getString(const Json& obj, std::string_view key, std::string_view fallback) {
  const Json* m = member(obj, key);
  return m && m->is_string() ? m->get<std::string>() : std::string(fallback);
}
}  // namespace json

}  // namespace rb
