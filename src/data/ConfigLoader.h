// Loads one data table by name through the content catalogue, with the built-in copy as the
// fallback, and reports a table that had to be downloaded ("Resource_Update", type 1).
#pragma once

#include <functional>
#include <string>

#include "platform/assets/AssetCatalogue.h"

namespace rb {

class ConfigLoader {
 public:
  // Called with the table's text asset: the catalogue's when it loaded, else the built-in
  // "Json/<name>"; nullptr only when neither exists. Runs on the main thread, inside the
  // catalogue's pump (at once when there is no catalogue or the name is refused).
  using OnFinish = std::function<void(const TextAsset* asset)>;
  static void Load(const std::string& name, OnFinish onFinish);

  // The built-in copy of a table, or nullopt.
  static std::optional<TextAsset> Builtin(const std::string& name);
};

}  // namespace rb
