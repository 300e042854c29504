#include "data/datatable_level.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace rb {
namespace {

// Reads a record's members. A member that is missing keeps the field's zero value; one of the
// wrong kind does too, and is noted by name. A number its field cannot hold (a conversion the
// language leaves undefined) refuses the record.
class RecordReader {
 public:
  explicit RecordReader(const Json& j) : j_(j) {}

  int Int(const char* key) {
    const Json* m = Member(key, "a number", &Json::is_number);
    if (!m) return 0;
    if (auto v = json::toInt(*m)) return *v;
    Refuse(key, *m);
    return 0;
  }

  float Float(const char* key, const Json* m) {
    if (auto v = json::toFloat(*m)) return *v;
    Refuse(key, *m);
    return 0;
  }
  float Float(const char* key) {
    const Json* m = Member(key, "a number", &Json::is_number);
    return m ? Float(key, m) : 0.f;
  }
  std::string String(const char* key) {
    const Json* m = Member(key, "a string", &Json::is_string);
    return m ? m->get<std::string>() : std::string();
  }
  bool Bool(const char* key) {
    const Json* m = Member(key, "true or false", &Json::is_boolean);
    return m && m->get<bool>();
  }
  std::vector<float> Floats(const char* key) {
    std::vector<float> out;
    const Json* a = Member(key, "an array of numbers", &Json::is_array);
    if (!a) return out;
    for (size_t i = 0; i < a->size(); ++i) {
      const Json& v = (*a)[i];
      if (v.is_number()) {
        out.push_back(Float(key, &v));
      } else {
        mistyped_.push_back(std::string(key) + "[" + std::to_string(i) + "] is " + Kind(v) +
                            ", not a number; left out");
      }
    }
    return out;
  }

  // The record cannot do without this member: a missing or mistyped one refuses it.
  void Require(const char* key, bool (Json::*is)() const, const char* expected) {
    const Json* m = json::member(j_, key);
    if (!m) {
      Problem(std::string(key) + " is missing");
    } else if (!((*m).*is)()) {
      Problem(std::string(key) + " is " + Kind(*m) + ", not " + expected);
    } else if (m->is_string() && m->get_ref<const std::string&>().empty()) {
      Problem(std::string(key) + " is empty");
    }
  }
  // Why the record is refused; empty when it is fine.
  const std::string& problem() const { return problem_; }
  // The members of the wrong kind that kept their field's zero value, each with its reason.
  const std::vector<std::string>& mistyped() const { return mistyped_; }

 private:
  // The member when it is present and of the expected kind; notes one of another kind.
  const Json* Member(const char* key, const char* expected, bool (Json::*is)() const) {
    const Json* m = json::member(j_, key);
    if (!m) return nullptr;
    if (((*m).*is)()) return m;
    mistyped_.push_back(std::string(key) + " is " + Kind(*m) + ", not " + expected + "; taken as none");
    return nullptr;
  }
  // A value described by its kind, never by its text (which may be of any size).
  static std::string Kind(const Json& v) {
    switch (v.type()) {
      case Json::value_t::null: return "null";
      case Json::value_t::object: return "an object";
      case Json::value_t::array: return "an array";
      case Json::value_t::string: return "a string";
      case Json::value_t::boolean: return "a boolean";
      default: return "a number";
    }
  }
  void Refuse(const char* key, const Json& value) {
    Problem(std::string(key) + " holds " + json::describe(value) + ", out of range");
  }
  void Problem(std::string why) {
    if (problem_.empty()) problem_ = std::move(why);
  }
  const Json& j_;
  std::string problem_;
  std::vector<std::string> mistyped_;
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

datatable_level parseRecord(const Json& j, std::string& problem, std::vector<std::string>& mistyped) {
  RecordReader in(j);
  // A song is found by its id and by its musicPath everywhere else.
  in.Require("id", &Json::is_number, "a number");
  in.Require("musicPath", &Json::is_string, "a string");
  datatable_level r;
  r.id = in.Int("id");
  r.group = in.Int("group");
  r.musicName = in.String("musicName");
  r.artName = in.String("artName");
  r.musicPath = in.String("musicPath");
  r.headSprite = in.String("headSprite");
  r.scene = in.String("scene");
  r.baseSpeed = in.Float("baseSpeed");
  r.difficultyType = in.Int("difficultyType");
  r.gold = in.Int("gold");
  r.ad = in.Int("ad");
  r.musicUnlockType = in.Int("musicUnlockType");
  r.leadInTimeDisable = in.Bool("leadInTimeDisable");
  r.builtin = in.Bool("builtin");
  r.disable = in.Bool("disable");
  r.labelType = in.Int("labelType");
  r.musicType = in.Int("musicType");
  r.newSortId = in.Int("newSortId");
  r.endOrder = in.Int("endOrder");
  r.speedAdd = in.Floats("speedAdd");
  problem = in.problem();
  mistyped = in.mistyped();
  return r;
}

}  // namespace

Result<SongTable> parseSongTable(std::string_view text, std::vector<std::string>* refused,
                                 std::vector<std::string>* mistyped) {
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
    std::vector<std::string> wrongKind;
    datatable_level record = parseRecord(it.value(), problem, wrongKind);
    // Every other part of the game finds a song by its id as well as by its key.
    if (problem.empty() && record.id != id) problem = "its id " + std::to_string(record.id) + " differs from its key";
    if (problem.empty()) problem = checkSpeeds(record);
    if (!problem.empty()) {
      refuse("refused song " + key + " (\"" + record.musicPath + "\"): " + problem);
      continue;
    }
    for (const std::string& why : wrongKind) {
      const std::string note = "song " + key + " (\"" + record.musicPath + "\"): " + why;
      log::warn("song table: ", note);
      if (mistyped) mistyped->push_back(note);
    }
    table[id] = std::move(record);
  }
  return table;
}

}  // namespace rb
