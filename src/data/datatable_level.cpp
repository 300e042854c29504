#include "data/datatable_level.h"

#include <charconv>

#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace rb {
namespace {

datatable_level parseRecord(const Json& j) {
  datatable_level r;
  r.id = json::getInt(j, "id");
  r.group = json::getInt(j, "group");
  r.musicName = json::getString(j, "musicName");
  r.artName = json::getString(j, "artName");
  r.musicPath = json::getString(j, "musicPath");
  r.headSprite = json::getString(j, "headSprite");
  r.scene = json::getString(j, "scene");
  r.baseSpeed = json::getFloat(j, "baseSpeed");
  r.difficultyType = json::getInt(j, "difficultyType");
  r.gold = json::getInt(j, "gold");
  r.ad = json::getInt(j, "ad");
  r.musicUnlockType = json::getInt(j, "musicUnlockType");
  r.leadInTimeDisable = json::getBool(j, "leadInTimeDisable");
  r.builtin = json::getBool(j, "builtin");
  r.disable = json::getBool(j, "disable");
  r.labelType = json::getInt(j, "labelType");
  r.musicType = json::getInt(j, "musicType");
  r.newSortId = json::getInt(j, "newSortId");
  r.endOrder = json::getInt(j, "endOrder");
  if (const Json* a = json::member(j, "speedAdd"); a && a->is_array())
    for (const Json& v : *a)
      if (v.is_number()) r.speedAdd.push_back(v.get<float>());
  return r;
}

}  // namespace

Result<SongTable> parseSongTable(std::string_view text) {
  auto doc = parseJson(text);
  if (!doc) return Result<SongTable>::failure("song table: " + doc.error());
  if (!doc->is_object()) return Result<SongTable>::failure("song table: the root is not an object");
  SongTable table;
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    const std::string& key = it.key();
    int id = 0;
    auto [p, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
    if (ec != std::errc() || p != key.data() + key.size()) {
      log::warn("song table: skipped the record under '", key, "' (not a song id)");
      continue;
    }
    if (!it.value().is_object()) {
      log::warn("song table: skipped song ", key, " (not a record)");
      continue;
    }
    table[id] = parseRecord(it.value());
  }
  return table;
}

}  // namespace rb
