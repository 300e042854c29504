/*
 * Turns a run into JSON and back. Save writes ToJson's object as a single line; Load reads a file
 * and hands it to FromJson, which checks each field before using it and stops at the first fault
 * with a reason, so a caller gets a complete recording or an error. ToJson and FromJson share the
 * key names and the order of the three values in an input, so they have to change together.
 */
#include "level/RunRecording.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>

namespace rb {

Json RunRecording::ToJson() const {
  Json in = Json::array();
  for (const RunInput& i : inputs) in.push_back({i.press ? "press" : "release", i.at, i.judged});
  return Json{{"format", kFormat}, {"version", version}, {"song", song},
              {"track", track},    {"endless", endless}, {"audioOffsetMs", audioOffsetMs},
              {"inputs", in}};
}

namespace {

// A whole number that fits an int: a larger one would come out as another number.
bool IntOf(const Json& v, int& out) {
  if (!v.is_number_integer()) return false;
  // Unsigned values are compared as unsigned: 18446744073709551615 read as a signed 64-bit number
  // would turn into -1 and pass the range test below.
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())) return false;
  } else if (const int64_t n = v.get<int64_t>();
             n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
    return false;
  }
  out = v.get<int>();
  return true;
}

}  // namespace

Result<RunRecording> RunRecording::FromJson(const Json& j) {
  using R = Result<RunRecording>;
  int format = 0;
  if (!j.is_object() || !j.contains("format") || !j["format"].is_number_integer()) return R::failure("not a recording");
  // A format too large for an int also ends here, and the message prints the number from the JSON,
  // since `format` is still 0 then.
  if (!IntOf(j["format"], format) || format != kFormat)
    return R::failure("a recording of format " + j["format"].dump() + ", this program reads " +
                      std::to_string(kFormat));
  RunRecording r;
  // contains is asked before j[key], because a const object must not be indexed with a missing
  // key.
  auto text = [&](const char* key, std::string& out) {
    if (!j.contains(key) || !j[key].is_string()) return false;
    out = j[key].get<std::string>();
    return true;
  };
  // Only the song must be non-empty; version and track may be empty strings.
  if (!text("version", r.version) || !text("song", r.song) || !text("track", r.track) || r.song.empty())
    return R::failure("a recording without its version, song or track");
  if (!j.contains("endless") || !j["endless"].is_boolean() || !j.contains("audioOffsetMs") ||
      !IntOf(j["audioOffsetMs"], r.audioOffsetMs) || !j.contains("inputs") || !j["inputs"].is_array())
    return R::failure("a recording without its settings or inputs");
  r.endless = j["endless"].get<bool>();
  for (const Json& i : j["inputs"]) {
    if (!i.is_array() || i.size() != 3 || !i[0].is_string() || !i[1].is_number() || !i[2].is_number())
      return R::failure("a recording with a damaged input");
    const std::string kind = i[0].get<std::string>();
    if (kind != "press" && kind != "release") return R::failure("a recording with an input of kind '" + kind + "'");
    r.inputs.push_back({kind == "press", i[1].get<double>(), i[2].get<double>()});
  }
  return r;
}

Result<RunRecording> RunRecording::Load(const std::string& path) {
  auto j = readJsonFile(path);
  if (!j) return Result<RunRecording>::failure(j.error());
  auto r = FromJson(*j);
  // FromJson knows no file name, so the path is put in front of its reason here.
  if (!r) return Result<RunRecording>::failure(path + ": " + r.error());
  return r;
}

Status RunRecording::Save(const std::string& path) const {
  std::ofstream out(path, std::ios::trunc);
  if (!out) return Status::failure("cannot write " + path);
  out << ToJson().dump() << '\n';
  // Closing flushes the buffered text, so a write that fails late, as on a full disk, shows in the
  // test below.
  out.close();
  if (out.fail()) return Status::failure("cannot write " + path + ": " + std::strerror(errno));
  return Status::success();
}

}  // namespace rb
