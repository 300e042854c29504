// The JSON type by name only, for headers that pass it around without reading it. The full
// parser header is heavy; sources that build or read JSON include platform/core/Json.h.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace rb {

using Json = nlohmann::json;

}  // namespace rb
