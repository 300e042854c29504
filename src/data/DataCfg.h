// The registry of loaded data tables: a flag per table and the song table itself.
// The loading is done at start-up (DataCfg::Init, with the content catalogue); this holds
// what every other part of the game reads.
#pragma once

#include <map>
#include <string>

#include "data/datatable_level.h"

namespace rb {

class DataCfg {
 public:
  static inline std::map<std::string, bool> flags;
  static inline SongTable datatable_levels;

  // True when every registered table has loaded (also when none is registered).
  static bool hasInit() {
    for (auto& [name, loaded] : flags)
      if (!loaded) return false;
    return true;
  }
  // Registers "datatable_level" and loads it through ConfigLoader (catalogue, else built-in).
  static void Init();
  // Fills the song table from its JSON text and marks it loaded. Songs whose musicPath or
  // headSprite is not a plain file name, or whose id is in the library's range, are refused and
  // logged, as are the records parseSongTable refuses. A text that does not parse, or leaves no song that is not
  // disabled, is replaced by the built-in copy (with the reason logged).
  static void OnLevelTableLoaded(std::string_view text);
  // Songs from outside the content table (the player's library), by id: merged into the table
  // each time it loads, and into the loaded table at once. A row is refused (logged, false) when
  // its id is below kLibraryFirstId or the table already has its id or musicPath.
  static inline SongTable overlaySongs;
  static bool AddOverlaySong(const datatable_level& row);
  static void RemoveOverlaySong(int id);
  // Empties everything (tests, a fresh start).
  static void Reset() {
    flags.clear();
    datatable_levels.clear();
    overlaySongs.clear();
  }
  static const datatable_level* Find(int id) {
    auto it = datatable_levels.find(id);
    return it == datatable_levels.end() ? nullptr : &it->second;
  }

 private:
  static bool merge(const datatable_level& row);
};

}  // namespace rb
