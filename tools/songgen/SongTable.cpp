/*
 * Reads the song table from a JSON file into plain entries and looks them up by musicPath. The
 * read stops at the first song without its needed names, so callers get a whole table or an error,
 * never a partial one.
 */
#include "SongTable.h"

#include <algorithm>

#include "platform/core/Json.h"

namespace rb::songgen {

Result<SongTable> SongTable::read(const std::string& path) {
  auto doc = readJsonFile(path);
  if (!doc) return Result<SongTable>::failure(doc.error());
  if (!doc->is_object()) return Result<SongTable>::failure(path + ": the song table is not a JSON object");
  SongTable table;
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    const Json& rec = *it;
    SongEntry e;
    // A record without an id gets -1 and so sorts ahead of the songs with ids from 0 up.
    e.id = json::getInt(rec, "id", -1);
    e.musicPath = json::getString(rec, "musicPath");
    e.headSprite = json::getString(rec, "headSprite");
    e.musicName = json::getString(rec, "musicName");
    e.artName = json::getString(rec, "artName");
    e.difficultyType = json::getInt(rec, "difficultyType");
    e.musicType = json::getInt(rec, "musicType");
    e.baseSpeed = json::getFloat(rec, "baseSpeed");
    if (e.musicPath.empty() || e.headSprite.empty()) {
      return Result<SongTable>::failure(path + ": song " + it.key() + " has no musicPath or headSprite");
    }
    table.entries_.push_back(std::move(e));
  }
  // JSON members come in key order, which for text puts "10" before "2", so entries are sorted by
  // number.
  std::sort(table.entries_.begin(), table.entries_.end(),
            [](const SongEntry& a, const SongEntry& b) { return a.id < b.id; });
  return table;
}

// Returns null for an unknown name. The pointer is good only while this table lives.
const SongEntry* SongTable::find(const std::string& musicPath) const {
  for (const SongEntry& e : entries_) {
    if (e.musicPath == musicPath) return &e;
  }
  return nullptr;
}

}  // namespace rb::songgen
