// Reading, checking and writing beat tracks (format in BeatTrack.h).
#include "platform/assets/BeatTrack.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/core/Json.h"

namespace rb {
namespace {

// Takes the name as an argument because parse() needs the same opening for its messages before a
// track, and so a name member, exists.
std::string prefix(std::string_view song) { return "beat track \"" + std::string(song) + "\": "; }

// A JSON number that is a whole number within [lo, hi]; 96000.0 counts, 96000.5 does not.
bool wholeNumberIn(const Json& v, long long lo, long long hi, long long& out) {
  // The double only settles whether the number is whole. The value itself comes from toInt64,
  // because a double rounds whole numbers above 2^53. `out` may be written even when the range
  // test then fails, so use it only after a true return.
  const auto d = json::toDouble(v);
  if (!d || *d != std::floor(*d)) return false;
  const auto i = json::toInt64(v);
  if (!i) return false;
  out = *i;
  return out >= lo && out <= hi;
}

// A track name from the document, cut short for a message.
std::string shown(const std::string& name) {
  constexpr size_t kMax = 60;
  // A name of 70 characters is shown as its first 60 followed by "...", while one of exactly 60 is
  // shown whole.
  return "\"" + (name.size() <= kMax ? name : name.substr(0, kMax) + "...") + "\"";
}

}  // namespace

// Only the track named like the song is played; other tracks in the map are carried along and
// checked. The reference points into `tracks`, or to a shared empty list when the name is missing,
// so it must not outlive this object or a change to the map.
const std::vector<BeatEvent>& BeatTrack::events() const {
  static const std::vector<BeatEvent> kNone;
  auto it = tracks.find(name);
  return it == tracks.end() ? kNone : it->second;
}

// Returns the first end event found, or -1 when there is none. validate() makes sure there is
// exactly one, so -1 can only come from a track that has not passed it.
int BeatTrack::endSample() const {
  for (const BeatEvent& e : events()) {
    if (e.payload == kEndPayload) return e.startSample;
  }
  return -1;
}

// Runs from cheap, general checks to specific ones, and later steps lean on earlier ones: the end
// event and long press checks read the list knowing that its samples are in order and not
// negative. The first problem found is the one reported.
Status BeatTrack::validate() const {
  const std::string p = prefix(name);
  if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) {
    return Status::failure(p + "sample rate " + std::to_string(sampleRate) + " is outside " +
                           std::to_string(kMinSampleRate) + "-" + std::to_string(kMaxSampleRate));
  }
  size_t total = 0;
  for (const auto& t : tracks) total += t.second.size();
  if (total > kMaxEvents) {
    return Status::failure(p + std::to_string(total) + " events, more than the " + std::to_string(kMaxEvents) +
                           " a track may hold");
  }
  // Order is required of every track, not just the played one. Equal samples are allowed, so two
  // notes may start together; a step backwards is refused, since BeatTrackPlayer finds events by
  // binary search.
  for (const auto& [trackName, list] : tracks) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].startSample < 0) {
        return Status::failure(p + "event " + std::to_string(i) + " of track " + shown(trackName) +
                               " has a negative start sample (" + std::to_string(list[i].startSample) + ")");
      }
      if (i > 0 && list[i].startSample < list[i - 1].startSample) {
        return Status::failure(p + "samples out of order in track " + shown(trackName) + ": event " +
                               std::to_string(i) + " starts at " + std::to_string(list[i].startSample) +
                               ", before the event ahead of it at " + std::to_string(list[i - 1].startSample));
      }
    }
  }
  auto played = tracks.find(name);
  if (played == tracks.end()) {
    std::string have;
    for (const auto& t : tracks) have += (have.empty() ? "" : ", ") + shown(t.first);
    return Status::failure(p + "no track named like the song (tracks: " + (have.empty() ? "none" : have) + ")");
  }
  const std::vector<BeatEvent>& list = played->second;

  int ends = 0;
  size_t endIndex = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].payload == kEndPayload) {
      ++ends;
      endIndex = i;
    }
  }
  if (ends == 0) return Status::failure(p + "no end event (payload 100)");
  if (ends > 1)
    return Status::failure(p + std::to_string(ends) + " end events (payload 100); a track needs exactly one");
  // The limit is compared in 64 bits because kMaxSeconds times the sample rate may not fit an int.
  const int end = list[endIndex].startSample;
  // Every other event comes before the end, so no long press outlasts the song either.
  if (int64_t(end) > int64_t(kMaxSeconds) * sampleRate) {
    return Status::failure(p + "the song lasts " + std::to_string(end / sampleRate) + " s, longer than " +
                           std::to_string(kMaxSeconds / 60) + " minutes");
  }
  for (size_t i = 0; i < list.size(); ++i) {
    // An event on the same sample as the end is refused too: with the end at 48000, an event at
    // 47999 passes and one at 48000 does not.
    if (i != endIndex && list[i].startSample >= end) {
      return Status::failure(p + "event " + std::to_string(i) + " (payload " + std::to_string(list[i].payload) +
                             " at sample " + std::to_string(list[i].startSample) +
                             ") is not before the end event at sample " + std::to_string(end));
    }
  }

  // Neighbouring events with the same long press payload form one press, its first event the start
  // and its last the end. For payloads p, p, q at 1000, 1500 and 2000, i is 0 and j stops at 2, so
  // the press runs from 1000 to 1500 and the search goes on at q. A different payload in between
  // splits a press in two.
  for (size_t i = 0; i < list.size();) {
    if (!isLongPress(list[i].payload)) {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < list.size() && list[j].payload == list[i].payload) ++j;
    if (j - i < 2) {
      return Status::failure(p + "long press (payload " + std::to_string(list[i].payload) + ") at sample " +
                             std::to_string(list[i].startSample) + " has only one event; it needs a start and an end");
    }
    // Several events on one sample satisfy the count but give a press of no length.
    if (list[j - 1].startSample == list[i].startSample) {
      return Status::failure(p + "long press (payload " + std::to_string(list[i].payload) + ") at sample " +
                             std::to_string(list[i].startSample) + " ends where it starts");
    }
    i = j;
  }
  return Status::success();
}

// Builds the track from the document and then hands it to validate(), so a successful result has
// passed both the format checks here and the musical ones there. `assetName` becomes the track's
// name and therefore decides which entry of "tracks" is played.
Result<BeatTrack> BeatTrack::parse(std::string_view text, std::string_view assetName) {
  using R = Result<BeatTrack>;
  const std::string p = prefix(assetName);
  if (text.size() > kMaxBytes) {
    return R::failure(p + std::to_string(text.size()) + " bytes, more than a track of " + std::to_string(kMaxEvents) +
                      " events needs");
  }
  auto doc = parseJson(text);
  if (!doc) return R::failure(p + "not JSON (" + doc.error() + ")");
  const Json& root = *doc;
  if (!root.is_object()) return R::failure(p + "not a JSON object");

  BeatTrack track;
  track.name = std::string(assetName);

  const Json* rate = json::member(root, "sampleRate");
  long long n = 0;
  if (!rate) return R::failure(p + "no sampleRate");
  // The upper bound protects the cast to int below. The narrower range of usable rates is left to
  // validate().
  if (!wholeNumberIn(*rate, LLONG_MIN, LLONG_MAX, n) || n <= 0 || n > INT_MAX) {
    return R::failure(p + "sample rate must be a positive whole number, not " + json::describe(*rate));
  }
  track.sampleRate = int(n);

  const Json* audio = json::member(root, "audio");
  if (!audio || !audio->is_string() || audio->get<std::string>().empty()) {
    return R::failure(p + "no audio key (\"audio\")");
  }
  track.audioKey = audio->get<std::string>();

  const Json* tracks = json::member(root, "tracks");
  if (!tracks || !tracks->is_object()) return R::failure(p + "no \"tracks\" object");
  size_t events = 0;
  for (auto it = tracks->begin(); it != tracks->end(); ++it) {
    if (!it->is_array()) return R::failure(p + "track " + shown(it.key()) + " is not a list of events");
    // Counted across all tracks and before the list is reserved, so an oversized document is
    // refused without allocating for its events.
    events += it->size();
    if (events > kMaxEvents) {
      return R::failure(p + "more than the " + std::to_string(kMaxEvents) + " events a track may hold");
    }
    std::vector<BeatEvent>& list = track.tracks[it.key()];
    list.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
      const Json& ev = (*it)[i];
      long long sample = 0, payload = 0;
      // The size test must come before ev[0] and ev[1] are read; the short-circuit keeps a wrong
      // shape from being indexed.
      if (!ev.is_array() || ev.size() != 2 || !wholeNumberIn(ev[0], LLONG_MIN, LLONG_MAX, sample) ||
          !wholeNumberIn(ev[1], INT_MIN, INT_MAX, payload)) {
        return R::failure(p + "event " + std::to_string(i) + " of track " + shown(it.key()) +
                          " is not [startSample, payload] in whole numbers but " + json::describe(ev));
      }
      // Tested apart from the shape so that the message can name the number. A negative sample
      // that fits an int passes here and is refused by validate().
      if (sample > INT_MAX || sample < INT_MIN) {
        return R::failure(p + "event " + std::to_string(i) + " of track " + shown(it.key()) + " starts out of range (" +
                          std::to_string(sample) + ")");
      }
      list.push_back({int(sample), int(payload)});
    }
  }
  if (Status s = track.validate(); !s) return R::failure(s.error());
  return track;
}

Result<BeatTrack> BeatTrack::readFile(const std::string& path, std::string_view assetName) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result<BeatTrack>::failure(prefix(assetName) + "cannot open " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return parse(ss.str(), assetName);
}

// Writes one event per line in the layout parse() reads. Names and the audio key go through Json's
// dump() so that quotes and backslashes in them are escaped.
std::string BeatTrack::toJson() const {
  std::ostringstream os;
  os << "{\n  \"sampleRate\": " << sampleRate << ",\n  \"audio\": " << Json(audioKey).dump() << ",\n  \"tracks\": {";
  bool firstTrack = true;
  for (const auto& [trackName, list] : tracks) {
    os << (firstTrack ? "\n" : ",\n") << "    " << Json(trackName).dump() << ": [";
    for (size_t i = 0; i < list.size(); ++i) {
      os << (i == 0 ? "\n" : ",\n") << "      [" << list[i].startSample << ", " << list[i].payload << "]";
    }
    os << (list.empty() ? "]" : "\n    ]");
    firstTrack = false;
  }
  os << (tracks.empty() ? "}\n}\n" : "\n  }\n}\n");
  return os.str();
}

Status BeatTrack::writeFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return Status::failure("cannot write " + path);
  out << toJson();
  // Closing flushes what is still buffered, so a full disk may show only now; that is why the
  // stream is tested again afterwards.
  out.close();
  if (!out) return Status::failure("cannot write " + path);
  return Status::success();
}

}  // namespace rb
