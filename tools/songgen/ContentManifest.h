// The content folder's manifest: every asset key the game asks the catalogue for, mapped to the
// file that holds it (relative to the content folder), its size and its SHA-256.
//
//   { "version": 1,
//     "assets": { "Assets/_Resources/Icon/icon_x.png": { "file": "icons/icon_x.png",
//                                                       "size": 40213, "sha256": "9f86d0..." }, ... } }
//
// Keys follow the game's patterns; the song audio has its own key beside its beat track.
#pragma once

#include <string>

#include "SongTable.h"
#include "platform/core/Result.h"

namespace rb::songgen {

class ContentManifest {
 public:
  static std::string dataTableKey(const std::string& name) { return "Assets/_Data/Json/" + name + ".json"; }
  static std::string beatTrackKey(const std::string& musicPath) {
    return "Assets/_Resources/Level/Music/" + musicPath + ".asset";
  }
  static std::string songAudioKey(const std::string& musicPath) {
    return "Assets/_Resources/Level/Music/" + musicPath + ".ogg";
  }
  static std::string previewKey(const std::string& musicPath) {
    return "Assets/_Resources/MusicClip/" + musicPath + ".mp3";
  }
  static std::string iconKey(const std::string& headSprite) { return "Assets/_Resources/Icon/" + headSprite + ".png"; }

  // Files of one song, relative to the content folder.
  static std::string songFile(const std::string& musicPath) { return "songs/" + musicPath + ".ogg"; }
  static std::string beatFile(const std::string& musicPath) { return "beats/" + musicPath + ".json"; }
  static std::string previewFile(const std::string& musicPath) { return "previews/" + musicPath + ".ogg"; }
  static std::string iconFile(const std::string& headSprite) { return "icons/" + headSprite + ".png"; }

  // Copies every table of `dataDir` into contentDir/data and writes contentDir/manifest.json
  // over all of them and every song of `table`; fails naming the first missing file.
  static Status write(const std::string& contentDir, const SongTable& table, const std::string& dataDir);
};

}  // namespace rb::songgen
