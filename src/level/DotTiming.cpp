/*
 * Reads dot timing from JSON field by field over the defaults, so one bad value leaves the others
 * intact. Text that does not parse is passed on as an empty Json, which ends in the defaults and a
 * warning.
 */
#include "level/DotTiming.h"

#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace rb {

DotTiming DotTiming::FromJson(std::string_view text) {
  auto doc = parseJson(text);
  return FromObject(doc ? *doc : Json());
}

DotTiming DotTiming::FromObject(const Json& doc) {
  DotTiming t;
  if (!doc.is_object()) {
    log::warn("dot timing: not a JSON object, defaults kept");
    return t;
  }
  auto read = [&](const char* name, float& field) {
    auto it = doc.find(name);
    if (it == doc.end()) return;
    // Zero is accepted; -0.1 is logged and keeps the default, while an absent name keeps it
    // silently.
    if (const auto v = json::toFloat(*it); v && *v >= 0)
      field = *v;
    else
      log::warn("dot timing: ", name, " is not a non-negative number within range, default kept");
  };
  read("perfectSeconds", t.perfectSeconds);
  read("longPerfectDownSeconds", t.longPerfectDownSeconds);
  read("earlySeconds", t.earlySeconds);
  read("lateSeconds", t.lateSeconds);
  read("pointSpacingSeconds", t.pointSpacingSeconds);
  read("dotDepth", t.dotDepth);
  return t;
}

}  // namespace rb
