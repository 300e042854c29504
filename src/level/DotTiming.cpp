#include "level/DotTiming.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace rb {

DotTiming DotTiming::FromJson(std::string_view text) { return FromObject(nlohmann::json::parse(text, nullptr, false)); }

DotTiming DotTiming::FromObject(const Json& doc) {
  DotTiming t;
  if (!doc.is_object()) {
    log::warn("dot timing: not a JSON object, defaults kept");
    return t;
  }
  auto read = [&](const char* name, float& field) {
    auto it = doc.find(name);
    if (it == doc.end()) return;
    if (it->is_number() && it->get<double>() >= 0)
      field = it->get<float>();
    else
      log::warn("dot timing: ", name, " is not a non-negative number, default kept");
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
