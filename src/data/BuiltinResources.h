// Text resources compiled into the program: a copy of every table of content/data, so a table
// that cannot be loaded from the content catalogue (or does not parse) still has a version to
// fall back to. Paths are "Json/" + the table's name ("Json/datatable_level").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rb {

struct BuiltinResources {
  static std::optional<std::string_view> Text(std::string_view path);
  static std::vector<std::string> List();
};

namespace detail {
struct BuiltinEntry {
  const char* path;
  const unsigned char* data;
  std::size_t size;
};
// Ends with an entry whose path is null (generated at build time).
extern const BuiltinEntry kBuiltinEntries[];
}  // namespace detail

}  // namespace rb
