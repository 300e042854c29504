/*
 * Parses JSON from text or a file and takes typed values out of the tree. readJsonFile() hands the
 * text to parseJson(), which measures the nesting before parsing, and failures come back as a
 * Result with a message. The getters find their value through member(); the numeric ones then
 * convert with a range check and warn when they fall back over it, while a missing key or another
 * type gives the fallback silently.
 */
#include "platform/core/Json.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/core/Log.h"

namespace rb {
namespace {

// The offset of the first bracket that opens level kMaxJsonDepth + 1, or npos. Strings and
// comments (which the parser skips) are skipped too; the parser judges everything else.
size_t tooDeepAt(std::string_view text) {
  // A plain loop with a counter, so the depth of the text costs no stack here.
  int depth = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '"') {
      // A backslash also skips the character after it, so an escaped quote doesn't end the string
      // and brackets inside it aren't counted.
      for (++i; i < n && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return std::string_view::npos;  // the parser reports it
      // Lands on the closing slash; the loop's own step moves past it.
      i = end + 1;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      // A stray closing bracket can make the count negative, but the parser stops at that same
      // bracket, so no depth goes unnoticed.
      --depth;
    }
  }
  return std::string_view::npos;
}

}  // namespace

Result<Json> parseJson(std::string_view text) {
  if (const size_t at = tooDeepAt(text); at != std::string_view::npos) {
    return Result<Json>::failure("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels (at byte " +
                                 std::to_string(at) + ")");
  }
  // With exceptions off, bad text comes back as a discarded value instead of a throw.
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
  // Binary mode keeps the bytes as stored, so offsets in error messages match the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result<Json>::failure("cannot open " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  auto r = parseJson(ss.str());
  if (!r) return Result<Json>::failure(path + ": " + r.error());
  return r;
}

namespace json {
// The pointer refers into `obj` and is good only while that object lives and the member stays. A
// key that holds null still returns a pointer.
const Json* member(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

std::optional<int64_t> toInt64(const Json& v) {
  // Unsigned comes first because is_number_integer() is true for it as well, and a value above the
  // int64 maximum would wrap in the signed read below.
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return int64_t(u);
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_float()) {
    // 2^63 is exact in a double; everything in (-2^63 - 1, 2^63) cuts toward zero into range.
    const double d = v.get<double>();
    if (!(d > -9223372036854775808.0 - 1.0 && d < 9223372036854775808.0)) return std::nullopt;
    return int64_t(d);
  }
  return std::nullopt;
}

std::optional<int> toInt(const Json& v) {
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // The limits are one beyond int because the fraction is cut: 2147483647.9 becomes 2147483647,
    // while 2147483648.0 is refused. The negated test also refuses NaN, which fails every
    // comparison.
    if (!(d > double(std::numeric_limits<int>::min()) - 1.0 && d < double(std::numeric_limits<int>::max()) + 1.0))
      return std::nullopt;
    return int(d);
  }
  const auto i = toInt64(v);
  if (!i || *i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max()) return std::nullopt;
  return int(*i);
}

std::optional<double> toDouble(const Json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<float> toFloat(const Json& v) {
  const auto d = toDouble(v);
  // Checked before narrowing, since converting a double beyond float's range is undefined; 1e39
  // yields nothing.
  if (!d || std::abs(*d) > double(std::numeric_limits<float>::max())) return std::nullopt;
  return float(*d);
}

namespace {
// Only a number that fails to convert is logged. For getInt(), 2.9 gives 2, 3e9 warns and gives
// the fallback, and the string "5" gives the fallback without a word.
template <typename T>
T checked(const Json& obj, std::string_view key, T fallback, std::optional<T> (*convert)(const Json&),
          const char* what) {
  const Json* m = member(obj, key);
  if (!m || !m->is_number()) return fallback;
  if (auto v = convert(*m)) return *v;
  log::warn("JSON: '", key, "' holds ", describe(*m), ", out of range for ", what, "; kept ", fallback);
  return fallback;
}
}  // namespace

int getInt(const Json& obj, std::string_view key, int fallback) {
  return checked<int>(obj, key, fallback, toInt, "a whole number");
}
float getFloat(const Json& obj, std::string_view key, float fallback) {
  return checked<float>(obj, key, fallback, toFloat, "a number");
}
bool getBool(const Json& obj, std::string_view key, bool fallback) {
  const Json* m = member(obj, key);
  // Numbers don't count as booleans: 1 gives the fallback, not true.
  return m && m->is_boolean() ? m->get<bool>() : fallback;
}
std::string getString(const Json& obj, std::string_view key, std::string_view fallback) {
  const Json* m = member(obj, key);
  return m && m->is_string() ? m->get<std::string>() : std::string(fallback);
}

// Containers and strings are described by size alone, which keeps a log line short whatever the
// value holds.
std::string describe(const Json& v) {
  auto count = [](size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  switch (v.type()) {
    case Json::value_t::object: return "an object of " + count(v.size(), "member", "members");
    case Json::value_t::array: return "an array of " + count(v.size(), "entry", "entries");
    // get_ref reads the length without copying the string; it counts UTF-8 bytes, so "é" is 2.
    case Json::value_t::string: return "a string of " + count(v.get_ref<const std::string&>().size(), "byte", "bytes");
    case Json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case Json::value_t::null: return "null";
    case Json::value_t::number_integer: return "the number " + std::to_string(v.get<int64_t>());
    case Json::value_t::number_unsigned: return "the number " + std::to_string(v.get<uint64_t>());
    case Json::value_t::number_float: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.9g", v.get<double>());
      return std::string("the number ") + buf;
    }
    default: return "a value that is not JSON";
  }
}
}  // namespace json

}  // namespace rb
