/*
 * Fills the static constants from JSON: OnLoaded parses the text and passes each named member
 * through field() to a converter, which writes its target only when the whole value converts. Init
 * feeds OnLoaded from ConfigLoader and, if that text is unusable, a second time from the built-in
 * copy.
 */
#include "data/bd_const.h"

#include <cmath>
#include <limits>

#include "data/ConfigLoader.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace rb {
namespace {

// A number, a boolean (for an int) or a number written as text; a value the field cannot
// hold is refused rather than cast out of range.
bool toInt(const Json& v, int& out) {
  // Tested before is_number, which is also true for floats. The range check comes before the
  // rounding so that the cast to int always fits; halves round away from zero, so 2.5 gives 3 and
  // -2.5 gives -3.
  if (v.is_number_float()) {
    const auto d = json::toDouble(v);
    if (!d || *d < std::numeric_limits<int>::min() || *d > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(std::lround(*d));
    return true;
  }
  if (v.is_number()) {
    const auto i = json::toInt(v);
    if (i) out = *i;
    return i.has_value();
  }
  if (v.is_boolean()) {
    out = v.get<bool>() ? 1 : 0;
    return true;
  }
  if (v.is_string()) {
    // The text is parsed as JSON and must itself be a number: "12" gives 12 and "2.6" gives 3,
    // while "true" is refused. That check also keeps the recursion to one level.
    auto parsed = parseJson(v.get<std::string>());
    return parsed && parsed->is_number() && toInt(*parsed, out);
  }
  return false;
}

bool toFloat(const Json& v, float& out) {
  if (v.is_string()) {
    auto parsed = parseJson(v.get<std::string>());
    return parsed && parsed->is_number() && toFloat(*parsed, out);
  }
  const auto f = json::toFloat(v);
  if (f) out = *f;
  return f.has_value();
}

// All or nothing: [1, "2", true] gives 1, 2, 1, but [1, null] fails and leaves the previous list
// untouched, since the result is built aside and moved in at the end.
bool toIntArray(const Json& v, std::vector<int>& out) {
  if (!v.is_array()) return false;
  std::vector<int> r;
  for (const Json& e : v) {
    int x = 0;
    if (!toInt(e, x)) return false;
    r.push_back(x);
  }
  out = std::move(r);
  return true;
}

template <typename Fn>
void field(const Json& doc, const char* name, Fn assign) {
  // An absent member is passed over silently; only a present one that fails to convert is logged.
  const Json* v = json::member(doc, name);
  if (!v) return;
  if (!assign(*v)) log::error("error: info:", name, " value: ", json::describe(*v));
}

}  // namespace

bool bd_const::OnLoaded(std::string_view text) {
  auto doc = parseJson(text);
  const bool usable = doc && doc->is_object();
  if (!usable) {
    log::error("bd_const: ", doc ? std::string("the root is not an object") : doc.error());
  } else {
    const Json& d = *doc;
    field(d, "id", [](const Json& v) { return toInt(v, id); });
    field(d, "NextPriority", [](const Json& v) { return toIntArray(v, NextPriority); });
    field(d, "ConverCoinsPercent", [](const Json& v) { return toFloat(v, ConverCoinsPercent); });
    field(d, "ConverTimeForward", [](const Json& v) { return toFloat(v, ConverTimeForward); });
    field(d, "InputScale", [](const Json& v) { return toFloat(v, InputScale); });
    field(d, "SlideSpeed", [](const Json& v) { return toFloat(v, SlideSpeed); });
    field(d, "ScoreSingle", [](const Json& v) { return toFloat(v, ScoreSingle); });
    field(d, "IntHP", [](const Json& v) { return toInt(v, IntHP); });
    field(d, "ReviveHP", [](const Json& v) { return toInt(v, ReviveHP); });
    field(d, "InvincibleTime", [](const Json& v) { return toFloat(v, InvincibleTime); });
    field(d, "CameraDamp", [](const Json& v) { return toFloat(v, CameraDamp); });
  }
  // Set even when the text was unusable, so it means that a load attempt has ended, not that the
  // constants hold loaded values.
  hasInit = true;
  return usable;
}

void bd_const::Init() {
  ConfigLoader::Load("bd_const", [](const TextAsset* asset) {
    // One bad field does not bring in the built-in copy, because OnLoaded still returns true for
    // any JSON object.
    if (asset && OnLoaded(asset->text)) return;
    log::error("bd_const: the loaded table is unusable; using the built-in copy");
    auto builtin = ConfigLoader::Builtin("bd_const");
    // Without a built-in copy OnLoaded still runs, on an empty text, so hasInit is set on this
    // path too.
    OnLoaded(builtin ? std::string_view(builtin->text) : std::string_view());
  });
}

void bd_const::Reset() {
  id = 0;
  NextPriority.clear();
  ConverCoinsPercent = ConverTimeForward = InputScale = SlideSpeed = ScoreSingle = 0;
  IntHP = ReviveHP = 0;
  InvincibleTime = CameraDamp = 0;
  hasInit = false;
}

}  // namespace rb
