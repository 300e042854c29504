/*
 * Finds and lists the compiled-in texts by walking the entry table until the null path. A lookup
 * needs the exact path and returns a view of the compiled bytes, not a copy.
 */
#include "data/BuiltinResources.h"

namespace rb {

std::optional<std::string_view> BuiltinResources::Text(std::string_view path) {
  for (const detail::BuiltinEntry* e = detail::kBuiltinEntries; e->path; ++e) {
    if (path == e->path) return std::string_view(reinterpret_cast<const char*>(e->data), e->size);
  }
  return std::nullopt;
}

std::vector<std::string> BuiltinResources::List() {
  std::vector<std::string> out;
  for (const detail::BuiltinEntry* e = detail::kBuiltinEntries; e->path; ++e) out.emplace_back(e->path);
  return out;
}

}  // namespace rb
