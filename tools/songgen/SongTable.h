// The fields of the song table (content/data/datatable_level.json) that the generator needs:
// which songs exist, their file names, how hard each one is, and what to tag the audio with.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace rb::songgen {

struct SongEntry {
  int id = 0;
  std::string musicPath, headSprite, musicName, artName;
  int difficultyType = 0;
  int musicType = 0;
  float baseSpeed = 0;
};

class SongTable {
 public:
  static Result<SongTable> read(const std::string& path);
  const std::vector<SongEntry>& entries() const { return entries_; }
  const SongEntry* find(const std::string& musicPath) const;

 private:
  std::vector<SongEntry> entries_;  // in ascending id
};

}  // namespace rb::songgen
