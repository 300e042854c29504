// The asset keys of data tables, beat tracks, preview clips and icons.
#pragma once

#include <string>
#include <string_view>

namespace rb {

struct AssetUtility {
  static std::string GetDateTablePath(std::string_view name) {
    return "Assets/_Data/Json/" + std::string(name) + ".json";
  }
  static std::string GetLevelMusicPath(std::string_view name) {
    return "Assets/_Resources/Level/Music/" + std::string(name) + ".asset";
  }
  static std::string GetMusicClipPath(std::string_view name) {
    return "Assets/_Resources/MusicClip/" + std::string(name) + ".mp3";
  }
  static std::string GetMusicIconPath(std::string_view name) {
    return "Assets/_Resources/Icon/" + std::string(name) + ".png";
  }

  // Whether a name from a table can go into a key: a single file name, so the key stays in
  // its folder. Refused: "." and "..", any '/' or '\\', a NUL byte. Empty names are allowed
  // (they name no asset and simply fail to load).
  static bool IsSafeName(std::string_view name) {
    if (name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
  }
};

}  // namespace rb
