#include "data/datatable_level.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace rb {
namespace {

// Reads a record's members. A number its field cannot hold (a conversion the language leaves
// undefined) refuses the record; any other mistake keeps the field's zero value.
class RecordReader {
 public:
  explicit RecordReader(const Json& j) : j_(j) {}

  int Int(const char* key) {
    const Json* m = json::member(j_, key);
    if (!m || !m->is_number()) return 0;
    if (auto v = json::toInt(*m)) return *v;
    Refuse(key, *m);
    return 0;
  }

  float Float(const char* key, const Json* m) {
    if (!m || !m->is_number()) return 0;
    if (auto v = json::toFloat(*m)) return *v;
    Refuse(key, *m);
    return 0;
  }
  float Float(const char* key) { return Float(key, json::member(j_, key)); }

  // Why the record is refused; empty when it is fine.
  const std::string& problem() const { return problem_; }

 private:
  void Refuse(const char* key, const Json& value) {
    if (problem_.empty()) problem_ = std::string(key) + " holds " + json::describe(value) + ", out of range";
  }
  const Json& j_;
  std::string problem_;
};

std::string shown(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}
std::string speedRange() { return shown(kMinSongSpeed) + "-" + shown(kMaxSongSpeed) + " units a second"; }

// The song's speed lays out its whole track and runs it: at 0 a run ends on its first frame,
// below it the runner goes backwards, and without bound the track outruns the floats that
// place it. A song whose speed is off is refused; an endless loop's increment that would take
// the speed out of range is clamped to the range's edge, with a message.
std::string checkSpeeds(datatable_level& r) {
  if (!(r.baseSpeed >= kMinSongSpeed && r.baseSpeed <= kMaxSongSpeed)) {
    return "baseSpeed " + shown(r.baseSpeed) + " is outside " + speedRange();
  }
  for (size_t i = 0; i < r.speedAdd.size(); ++i) {
    float& add = r.speedAdd[i];
    const float speed = r.baseSpeed * (1 + add);
    if (speed >= kMinSongSpeed && speed <= kMaxSongSpeed) continue;
    const float clamped = std::clamp(speed, kMinSongSpeed, kMaxSongSpeed) / r.baseSpeed - 1;
    log::warn("song table: song ", r.id, " (\"", r.musicPath, "\"): speedAdd[", i, "] ", shown(add),
              " takes the speed outside ", speedRange(), "; using ", shown(clamped));
    add = clamped;
  }
  return {};
}

datatable_level parseRecord(const Json& j, std::string& problem) {
  RecordReader in(j);
  datatable_level r;
  r.id = in.Int("id");
  r.group = in.Int("group");
  r.musicName = json::getString(j, "musicName");
  r.artName = json::getString(j, "artName");
  r.musicPath = json::getString(j, "musicPath");
  r.headSprite = json::getString(j, "headSprite");
  r.scene = json::getString(j, "scene");
  r.baseSpeed = in.Float("baseSpeed");
  r.difficultyType = in.Int("difficultyType");
  r.gold = in.Int("gold");
  r.ad = in.Int("ad");
  r.musicUnlockType = in.Int("musicUnlockType");
  r.leadInTimeDisable = json::getBool(j, "leadInTimeDisable");
  r.builtin = json::getBool(j, "builtin");
  r.disable = json::getBool(j, "disable");
  r.labelType = in.Int("labelType");
  r.musicType = in.Int("musicType");
  r.newSortId = in.Int("newSortId");
  r.endOrder = in.Int("endOrder");
  if (const Json* a = json::member(j, "speedAdd"); a && a->is_array())
    for (const Json& v : *a)
      if (v.is_number()) r.speedAdd.push_back(in.Float("speedAdd", &v));
  problem = in.problem();
  return r;
}

}  // namespace

Result<SongTable> parseSongTable(std::string_view text, std::vector<std::string>* refused) {
  auto doc = parseJson(text);
  if (!doc) return Result<SongTable>::failure("song table: " + doc.error());
  if (!doc->is_object()) return Result<SongTable>::failure("song table: the root is not an object");
  SongTable table;
  auto refuse = [&](const std::string& why) {
    log::error("song table: ", why);
    if (refused) refused->push_back(why);
  };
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
    std::string problem;
    datatable_level record = parseRecord(it.value(), problem);
    // Every other part of the game finds a song by its id as well as by its key.
    if (problem.empty() && record.id != id) problem = "its id " + std::to_string(record.id) + " differs from its key";
    if (problem.empty()) problem = checkSpeeds(record);
    if (!problem.empty()) {
      refuse("refused song " + key + " (\"" + record.musicPath + "\"): " + problem);
      continue;
    }
    table[id] = std::move(record);
  }
  return table;
}

}  // namespace rb
