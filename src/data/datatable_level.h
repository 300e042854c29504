// One song of the song table, and the table's JSON form. The song table is a JSON object
// whose member names are song ids and whose values are records; a missing member keeps the
// field's zero value and an unknown member is ignored.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace rb {

enum class DifficultyType { None = 0, Difficulty = 1, Expert = 2 };
enum class MusicUnlockType {
  None = 0,
  Gold = 1,
  Advertising = 2,
  GoldOrAdvertising = 3,
  DiamondOrAdvertising = 4,
  Diamond = 5
};
enum class LabelType { None = 0, Hot = 1, New = 2 };

// The range of a song's speed, units a second (the built-in songs run at 10 to 18).
inline constexpr float kMinSongSpeed = 1.f, kMaxSongSpeed = 100.f;

struct datatable_level {
  int id = 0;
  int group = 0;
  std::string musicName;
  std::string artName;
  std::string musicPath;
  std::string headSprite;
  std::string scene;
  float baseSpeed = 0;
  int difficultyType = 0;
  int gold = 0;
  int ad = 0;
  int musicUnlockType = 0;
  bool leadInTimeDisable = false;
  bool builtin = false;
  bool disable = false;
  int labelType = 0;
  int musicType = 0;
  int newSortId = 0;
  int endOrder = 0;
  std::vector<float> speedAdd;

  // Song kinds by id range.
  bool isOrdinary() const { return id < 900; }
  bool isSpecial() const { return id >= 900 && id <= 9999; }
  bool isActivity() const { return id >= 10000; }
};

using SongTable = std::map<int, datatable_level>;

// Parses the song table. Records whose key is not a decimal integer are skipped with a
// logged reason; a text that is not a JSON object is an error. A record without a usable id
// and musicPath (missing, of the wrong kind, empty), whose id differs from its key, with a
// number its field cannot hold, or with a baseSpeed outside kMinSongSpeed to kMaxSongSpeed is
// refused: logged by key and musicPath and, with `refused`, described there; the other records
// are kept. A member of the wrong kind in a kept record keeps its field's zero value, as a
// missing one does, and is logged by name (and listed in `mistyped`). A speedAdd entry that
// would take an endless loop's speed out of that range is clamped to its edge.
Result<SongTable> parseSongTable(std::string_view text, std::vector<std::string>* refused = nullptr,
                                 std::vector<std::string>* mistyped = nullptr);

}  // namespace rb
