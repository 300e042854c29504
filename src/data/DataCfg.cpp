#include "data/DataCfg.h"

#include "data/AssetUtility.h"
#include "data/ConfigLoader.h"
#include "platform/core/Log.h"

namespace rb {
namespace {

constexpr const char* kLevelTable = "datatable_level";

// A song whose key names would reach outside their folders cannot be loaded safely; it is
// left out of the table rather than half-used.
void dropUnsafeSongs(SongTable& table) {
  for (auto it = table.begin(); it != table.end();) {
    const datatable_level& r = it->second;
    if (!AssetUtility::IsSafeName(r.musicPath) || !AssetUtility::IsSafeName(r.headSprite)) {
      log::error("song table: refused song ", it->first, ": musicPath \"", r.musicPath, "\" or headSprite \"",
                 r.headSprite, "\" is not a plain file name");
      it = table.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

void DataCfg::Init() {
  flags[kLevelTable] = false;
  ConfigLoader::Load(kLevelTable,
                     [](const TextAsset* asset) { OnLevelTableLoaded(asset ? asset->text : std::string_view()); });
}

namespace {

// The songs of `text` that can be used, or why there are none: a table that parses but leaves
// no song to play would strand the game as surely as one that does not parse.
Result<SongTable> usableSongs(std::string_view text) {
  auto table = parseSongTable(text);
  if (!table) return table;
  dropUnsafeSongs(*table);
  for (const auto& [id, row] : *table)
    if (!row.disable) return table;
  return Result<SongTable>::failure("song table: no song in it can be played");
}

}  // namespace

void DataCfg::OnLevelTableLoaded(std::string_view text) {
  auto table = usableSongs(text);
  if (!table) {
    log::error(table.error(), "; using the built-in copy");
    auto builtin = ConfigLoader::Builtin(kLevelTable);
    table = builtin ? usableSongs(builtin->text) : Result<SongTable>::failure("no built-in copy");
    if (!table) log::error("song table: the built-in copy failed too: ", table.error());
  }
  datatable_levels = table ? std::move(*table) : SongTable{};
  flags[kLevelTable] = true;
}

}  // namespace rb
