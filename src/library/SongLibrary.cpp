/*
 * Keeps imported songs as folders under one root, each named by the SHA-256 of the song file's
 * bytes and described by a song.json. An import reads, decodes, analyses and charts the file,
 * builds the folder under a staging name and renames it into place; it leaves the song list alone,
 * so the caller adopts the result. A scan rebuilds the list from disk, passing each folder through
 * readEntry's checks. Publishing then offers listed songs to the game's song table and asset
 * catalogue, and removal withdraws them again.
 */
#include "library/SongLibrary.h"

#include <ebur128.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/AssetUtility.h"
#include "data/DataCfg.h"
#include "library/ChartMaker.h"
#include "library/OggVorbisWriter.h"
#include "library/SongAnalysis.h"
#include "library/SongDecoder.h"
#include "library/SongIcon.h"
#include "library/SongTags.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Sha256.h"

namespace fs = std::filesystem;

namespace rb::library {
namespace {

// readEntry refuses any other number, so raising it makes scan skip every entry written before.
constexpr int kVersion = 1;
// Written last in the staging folder. importFile looks for it to tell whether the same song is
// already there.
constexpr const char* kMeta = "song.json";
// scan deletes whatever under the root begins with this, so nothing lasting may be named so.
constexpr const char* kStagingPrefix = ".incoming-";
// importFile picks one by the song's hash and stores the name, so changing this list leaves songs
// already imported as they are.
constexpr const char* kScenes[] = {"LevelSunset", "LevelNeon", "LevelAurora"};

double getDouble(const Json& j, const char* key) {
  const Json* m = json::member(j, key);
  return m ? json::toDouble(*m).value_or(0.0) : 0.0;
}
// Missing or unfit values give -1, which no file size equals, so readEntry refuses such an entry
// at its size check.
int64_t getInt64(const Json& j, const char* key) {
  const Json* m = json::member(j, key);
  return m ? json::toInt64(*m).value_or(-1) : -1;
}

// Capital letters fail: folder names and stored hashes are compared as plain text, so one spelling
// must hold throughout.
bool isHex64(const std::string& s) {
  return s.size() == 64 &&
         std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The first 16 hex digits keep the name short; readEntry recomputes it and refuses an entry whose
// stored path differs.
std::string musicPathOf(const std::string& hash) { return "lib" + hash.substr(0, 16); }

// "3:05" for 185 s.
std::string minutes(double seconds) {
  char buf[32];
  // Fractions of a second are cut off, so 59.9 s shows as 0:59.
  std::snprintf(buf, sizeof buf, "%d:%02d", int(seconds) / 60, int(seconds) % 60);
  return buf;
}

// A write failure in words a player understands; a full disk (or a file-size limit) says so.
std::string writeProblem(const std::string& what, int err) {
  if (err == ENOSPC || err == EFBIG || err == EDQUOT)
    return "not enough room on the disk to add the song (" + std::string(std::strerror(err)) + ")";
  // An `err` of 0 means the system gave no reason, and the message ends after the name.
  return "cannot write " + what + (err ? ": " + std::string(std::strerror(err)) : std::string());
}

// Returns success only once the bytes have gone through fsync, so an entry is not moved into place
// while its contents wait in a cache. The file is closed on every path after opening.
Status writeFile(const fs::path& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return Status::failure(writeProblem(path.string(), errno));
  // A call that succeeds need not reset errno, so it is cleared before each step; otherwise an old
  // value could be reported as the cause.
  errno = 0;
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int writeErr = errno;
  errno = 0;
  const bool flushed = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
  const int flushErr = errno;
  const bool closed = std::fclose(f) == 0;
  // The earliest cause wins: a failed write often makes the flush fail as well, and the write's
  // error says more.
  if (!wrote || !flushed || !closed)
    return Status::failure(writeProblem(path.string(), writeErr ? writeErr : flushErr ? flushErr : errno));
  return Status::success();
}

Result<std::string> readFile(const std::string& path) {
  using R = Result<std::string>;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (!fs::exists(st)) return R::failure("the file is not there (it may have been moved or deleted)");
  if (fs::is_directory(st)) return R::failure("a folder, not an audio file");
  // Opening a pipe could wait forever for a writer, and a device may never end, so both are turned
  // away before fopen.
  if (!fs::is_regular_file(st)) return R::failure("not an audio file this game can read (not a plain file)");
  const auto size = fs::file_size(path, ec);
  if (!ec && int64_t(size) > SongLibrary::kMaxFileBytes) return R::failure("the file is too large to be a song");
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return R::failure("cannot read the file: " + std::string(std::strerror(errno)));
  std::string bytes;
  char buf[1 << 16];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    bytes.append(buf, n);
    // Counted again while reading, because the file may have grown since its size was taken or the
    // size may not have been available.
    if (int64_t(bytes.size()) > SongLibrary::kMaxFileBytes) {
      std::fclose(f);
      return R::failure("the file is too large to be a song");
    }
  }
  // Both are saved before fclose, which can change errno.
  const bool bad = std::ferror(f) != 0;
  const int err = errno;
  std::fclose(f);
  if (bad) return R::failure("cannot read the file: " + std::string(std::strerror(err)));
  return bytes;
}

// Minus infinity stands for "not measured"; importFile tests for a finite value and otherwise uses
// the analysis's mean level.
struct Loudness {
  double lufs = -HUGE_VAL;
};

// Gated loudness of the whole song as EBU R 128 defines it, fed in blocks of 65536 frames. When
// the library cannot start or gives no result, the default stays.
Loudness loudnessOf(const DecodedSong& song) {
  Loudness out;
  ebur128_state* st = ebur128_init(static_cast<unsigned>(song.format.channels),
                                   static_cast<unsigned long>(song.format.sampleRate), EBUR128_MODE_I);
  if (!st) return out;
  const size_t chunk = 1 << 16;
  const int64_t frames = song.frames();
  for (int64_t at = 0; at < frames; at += int64_t(chunk)) {
    const size_t n = size_t(std::min<int64_t>(int64_t(chunk), frames - at));
    ebur128_add_frames_float(st, song.interleaved.data() + size_t(at) * size_t(song.format.channels), n);
  }
  double lufs = 0;
  if (ebur128_loudness_global(st, &lufs) == EBUR128_SUCCESS) out.lufs = lufs;
  ebur128_destroy(&st);
  return out;
}

// The 30 seconds whose beats are loudest, starting on a bar, faded in and out; at most two
// channels.
std::vector<std::vector<float>> previewOf(const DecodedSong& song, const SongAnalysis& a) {
  const int rate = song.format.sampleRate, ch = song.format.channels;
  const double length = std::min(SongLibrary::kPreviewSeconds, a.seconds);
  // The window in whole beats: 30 s at a period of 0.5 s gives 60. At least 1, so the sum below
  // has something to add.
  const int beats = std::max(1, int(length / a.grid.period));
  double start = 0, best = -1;
  std::vector<double> energy;
  // Decibels become power before summing, so -10 dB counts as 0.1 and -20 dB as 0.01; loud beats
  // then weigh as much as they sound out.
  for (float db : a.beatLoudness) energy.push_back(std::pow(10.0, db / 10));
  // Steps in fours from beat 0 of the grid, taking a bar as four beats.
  for (size_t b = 0; b + size_t(beats) <= energy.size(); b += 4) {
    const double t = a.grid.timeOf(double(b));
    // Beat 0 may lie before the song starts, and a late window would run past its end.
    if (t < 0 || t + length > a.seconds) continue;
    double sum = 0;
    for (size_t i = b; i < b + size_t(beats); ++i) sum += energy[i];
    // `best` starts at -1, so the first window that fits is taken even with no energy, and equal
    // ones go to the earliest. If none fits, the preview starts at 0.
    if (sum > best) best = sum, start = t;
  }
  const int64_t from = int64_t(start * rate);
  // Rounding may put the end a little past the last frame, so the count is cut to what exists.
  const int64_t n = std::min<int64_t>(int64_t(length * rate), song.frames() - from);
  const int outCh = std::min(ch, 2);
  std::vector<std::vector<float>> out(size_t(outCh), std::vector<float>(size_t(std::max<int64_t>(n, 0))));
  const double fadeIn = 0.5 * rate, fadeOut = 2.0 * rate;
  for (int64_t i = 0; i < n; ++i) {
    // The gain is the smaller of the two ramps, so they may overlap in a short clip. The curve
    // below then softens both ends: 0.25 becomes about 0.16, while 0, 0.5 and 1 stay put.
    double g = 1;
    if (i < fadeIn) g = double(i) / fadeIn;
    if (double(n - i) < fadeOut) g = std::min(g, double(n - i) / fadeOut);
    g = g * g * (3 - 2 * g);
    for (int c = 0; c < outCh; ++c)
      out[size_t(c)][size_t(i)] = float(song.interleaved[size_t((from + i) * ch + c)] * g);
  }
  return out;
}

// `folder` is the entry's final folder name, relative to the library's root, even while the files
// still lie in staging.
ManifestEntry entryFor(const std::string& folder, const std::string& name, std::string_view bytes) {
  return {folder + "/" + name, int64_t(bytes.size()), Sha256::hex(bytes)};
}

// A staging folder of this process's own.
fs::path stagingFolder(const fs::path& root, const std::string& hash) {
  // The process id keeps two running programs apart, and the counter keeps apart imports within
  // one, including the same song imported twice at once.
  static std::atomic<int> counter{0};
  return root /
         (kStagingPrefix + hash.substr(0, 16) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
}

}  // namespace

std::string LibrarySong::beatTrackKey() const { return AssetUtility::GetLevelMusicPath(musicPath); }
std::string LibrarySong::previewKey() const { return AssetUtility::GetMusicClipPath(musicPath); }
std::string LibrarySong::iconKey() const { return AssetUtility::GetMusicIconPath(headSprite()); }
// Searches by file name because the key ends in the song's own extension, which is not stored
// separately. Gives an empty string while `files` is not filled, so readEntry calls it only after
// moving the manifest in.
std::string LibrarySong::audioKey() const {
  for (const auto& [key, e] : files.assets)
    if (e.file.rfind(folder() + "/audio.", 0) == 0) return key;
  return {};
}

std::string LibrarySong::summary() const {
  char tempo[32];
  std::snprintf(tempo, sizeof tempo, "%.1f BPM", bpm);
  return "\"" + title + "\"" + (artist.empty() ? "" : " by " + artist) + ", " + tempo + ", " + minutes(seconds);
}

// Goes through JSON and the song table's own parser, so a library song has to pass the parser's
// checks. importFile, readEntry and publish all call it to learn early whether the table would
// take the song.
Result<datatable_level> LibrarySong::row() const {
  // Faster songs gain less speed a step: base speed 10 gives 0.12, 14 gives 0.09, and 18 or more
  // stays at 0.06. Slower than 10 is held at 0.12.
  const float step = std::clamp(0.12f - (baseSpeed - 10.f) * 0.0075f, 0.06f, 0.12f);
  Json r = {{"id", id},
            {"group", SongLibrary::kGroup},
            {"musicName", title},
            {"artName", artist},
            {"musicPath", musicPath},
            {"headSprite", headSprite()},
            {"scene", scene},
            {"baseSpeed", baseSpeed},
            {"difficultyType", difficultyType},
            {"gold", 0},
            {"ad", 0},
            {"musicUnlockType", 0},
            {"leadInTimeDisable", false},
            {"builtin", false},
            {"disable", false},
            {"labelType", 0},
            {"musicType", 0},
            {"newSortId", id},
            {"endOrder", 0},
            {"speedAdd", {0.f, step, 2 * step}},
            {"playbackGain", gain}};
  std::vector<std::string> refused;
  auto table = parseSongTable(Json{{std::to_string(id), r}}.dump(), &refused);
  // The parser can succeed and still leave the row out, listing the reason in `refused`, so
  // exactly one row is required.
  if (!table || table->size() != 1) {
    return Result<datatable_level>::failure(!table            ? table.error()
                                            : refused.empty() ? "the song table refused it"
                                                              : refused.front());
  }
  return table->begin()->second;
}

SongLibrary::SongLibrary(std::string root) : root_(std::move(root)) {}

std::string SongLibrary::rootIn(const std::string& dataDir) { return (fs::path(dataDir) / "library").string(); }

// The pointer leads into songs_, so scan, adopt, remove or publishing the whole list may leave it
// dangling.
const LibrarySong* SongLibrary::find(const std::string& musicPath) const {
  for (const LibrarySong& s : songs_)
    if (s.musicPath == musicPath) return &s;
  return nullptr;
}

// One past the highest listed id, so gaps are not filled, though removing the last song frees its
// number. An import does not change the list; a caller importing several songs before adopting
// them must count on by itself.
int SongLibrary::nextId() const {
  int next = kLibraryFirstId;
  for (const LibrarySong& s : songs_) next = std::max(next, s.id + 1);
  return next;
}

// Rebuilds a song from its folder and refuses it at the first thing that does not fit. The
// messages begin with "its" or "it" because scan puts them after the folder's name.
Result<LibrarySong> SongLibrary::readEntry(const std::string& folder) const {
  using R = Result<LibrarySong>;
  const fs::path dir = fs::path(root_) / folder;
  auto doc = readJsonFile((dir / kMeta).string());
  if (!doc) return R::failure("its " + std::string(kMeta) + " cannot be read: " + doc.error());
  if (!doc->is_object()) return R::failure("its " + std::string(kMeta) + " is not an object");
  const Json& j = *doc;
  LibrarySong s;
  if (json::getInt(j, "version") != kVersion) return R::failure("its " + std::string(kMeta) + " is of another version");
  s.id = json::getInt(j, "id");
  s.hash = json::getString(j, "hash");
  s.musicPath = json::getString(j, "musicPath");
  s.title = json::getString(j, "title");
  s.artist = json::getString(j, "artist");
  s.source = json::getString(j, "source");
  s.bpm = getDouble(j, "bpm");
  s.seconds = getDouble(j, "seconds");
  s.difficultyType = json::getInt(j, "difficultyType");
  s.baseSpeed = float(getDouble(j, "baseSpeed"));
  s.scene = json::getString(j, "scene");
  s.gain = float(getDouble(j, "gain"));
  s.loudness = getDouble(j, "loudness");
  s.peak = getDouble(j, "peak");
  // The hash ties folder, musicPath and file names together, so it is checked before anything is
  // derived from it.
  if (s.hash != folder || !isHex64(s.hash)) return R::failure("its hash does not name its folder");
  if (s.musicPath != musicPathOf(s.hash)) return R::failure("its musicPath does not follow from its hash");
  if (s.id < kLibraryFirstId) return R::failure("its id " + std::to_string(s.id) + " is outside the library's range");
  if (s.title.empty()) return R::failure("it has no title");
  const Json* files = json::member(j, "files");
  if (!files || !files->is_object()) return R::failure("it lists no files");
  CatalogueManifest manifest;
  manifest.version = 1;
  // All four parts are required; one missing makes the whole song unusable.
  for (const char* part : {"audio", "beats", "preview", "icon"}) {
    const Json* f = json::member(*files, part);
    if (!f || !f->is_object()) return R::failure(std::string("it lists no ") + part + " file");
    ManifestEntry e{json::getString(*f, "file"), getInt64(*f, "size"), json::getString(*f, "sha256")};
    // The file must lie directly in this song's folder: "<hash>/beats.json" passes, while a deeper
    // path or another song's folder is refused, so an entry cannot point elsewhere.
    if (e.file.rfind(folder + "/", 0) != 0 || e.file.find('/', folder.size() + 1) != std::string::npos ||
        !AssetCatalogue::checkRelativeFile(e.file) || !isHex64(e.sha256)) {
      return R::failure(std::string("its ") + part + " file is listed wrongly");
    }
    std::error_code ec;
    const auto size = fs::file_size(fs::path(root_) / e.file, ec);
    if (ec) return R::failure(std::string("its ") + part + " file " + e.file + " is missing");
    // Compares sizes only; the stored SHA-256 goes into the manifest without the file being hashed
    // here.
    if (int64_t(size) != e.size)
      return R::failure(std::string("its ") + part + " file " + e.file + " has changed size");
    std::string key;
    // These keys must match the ones importFile builds, since the beat track stores the audio key
    // and is compared with it below.
    if (std::string(part) == "audio") {
      const std::string ext = fs::path(e.file).extension().string();
      key = "Assets/_Resources/Level/Music/" + s.musicPath + ext;
    } else if (std::string(part) == "beats") {
      key = s.beatTrackKey();
    } else if (std::string(part) == "preview") {
      key = s.previewKey();
    } else {
      key = s.iconKey();
    }
    manifest.assets[key] = e;
  }
  s.files = std::move(manifest);
  // Needs s.files in place, as the path is looked up there.
  auto track = BeatTrack::readFile((fs::path(root_) / s.files.assets[s.beatTrackKey()].file).string(), s.musicPath);
  if (!track) return R::failure(track.error());
  // The beat track carries the key of the music it was made for; a mismatch would play a chart
  // against another song.
  if (track->audioKey != s.audioKey()) return R::failure("its beat track names other music");
  if (auto row = s.row(); !row) return R::failure(row.error());
  return s;
}

// Starts from nothing each time, and a missing root is simply an empty library. Staging folders
// are deleted without asking whose they are, so no import into the same root may be running.
void SongLibrary::scan() {
  songs_.clear();
  skipped_.clear();
  std::error_code ec;
  if (!fs::is_directory(root_, ec)) return;
  std::vector<std::string> folders;
  for (const auto& e : fs::directory_iterator(root_, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(kStagingPrefix, 0) == 0) {
      // What an interrupted import left; no entry refers to it.
      fs::remove_all(e.path(), ec);
      continue;
    }
    if (e.is_directory(ec) && isHex64(name)) folders.push_back(name);
  }
  // Directory order is arbitrary. Sorting makes the outcome repeatable: of two songs with the same
  // id, the one whose folder name sorts first stays.
  std::sort(folders.begin(), folders.end());
  for (const std::string& folder : folders) {
    auto s = readEntry(folder);
    std::string why = s ? std::string() : s.error();
    if (s) {
      for (const LibrarySong& other : songs_)
        if (other.id == s->id) why = "its id " + std::to_string(s->id) + " is another song's";
    }
    // One bad entry costs only itself: it is logged, noted in skipped_, and left on disk.
    if (!why.empty()) {
      const std::string message = "library: skipped the song in " + (fs::path(root_) / folder).string() + ": " + why;
      log::warn(message);
      skipped_.push_back(message);
      continue;
    }
    songs_.push_back(std::move(*s));
  }
  std::sort(songs_.begin(), songs_.end(), [](const LibrarySong& x, const LibrarySong& y) { return x.id < y.id; });
  log::info("library: ", songs_.size(), " songs in ", root_, skipped_.empty() ? "" : ", ",
            skipped_.empty() ? "" : std::to_string(skipped_.size()) + " skipped");
}

// Does all the work for one file without touching songs_. Failures come back as text in out.error.
// `progress` moves through fixed shares: decoding 0.05 to 0.25, analysis 0.25 to 0.75, the rest to
// 1.
ImportOutcome SongLibrary::importFile(const std::string& path, int id,
                                      const std::function<void(float)>& progress) const {
  ImportOutcome out;
  out.path = path;
  auto report = [&](float f) {
    if (progress) progress(std::clamp(f, 0.f, 1.f));
  };
  auto refuse = [&](std::string why) {
    out.error = std::move(why);
    return out;
  };
  report(0);
  auto bytes = readFile(path);
  if (!bytes) return refuse(bytes.error());
  auto format = SongDecoder::probe(*bytes);
  if (!format) return refuse(format.error());
  // The headers' length refuses the obvious cases before anything is decoded.
  if (format->frames > 0 && format->seconds() > kMaxSeconds + 1) {
    return refuse("too long: " + minutes(format->seconds()) + " (a song may last at most 20 minutes)");
  }
  report(0.05f);
  // Hashing the contents means the same file under another name is still found as the same song.
  const std::string hash = Sha256::hex(*bytes);
  const std::string musicPath = musicPathOf(hash);
  const fs::path root(root_), final = root / hash;
  std::error_code ec;
  if (fs::exists(final / kMeta, ec)) {
    // The stored song is returned with the id it already has, and the `id` argument goes unused.
    if (auto existing = readEntry(hash)) {
      out.ok = true;
      out.alreadyThere = true;
      out.song = std::move(*existing);
      report(1);
      return out;
    }
    // The earlier copy of this very file is damaged: it is made again below and replaces it.
  }

  // The limit is one second above the maximum, so decoding stops early for a long stream. A song
  // that ends within that extra second is not marked over-long and falls to the exact check below.
  auto decoded = SongDecoder::decode(
      *bytes,
      [&](float f) {
        report(0.05f + 0.2f * f);
        return true;
      },
      kMaxSeconds + 1);
  if (!decoded) return refuse(decoded.error());
  const double seconds = decoded->seconds();
  if (decoded->overLength) return refuse("too long: over 20 minutes (a song may last at most 20 minutes)");
  // Played, it would break off where the decoding did.
  if (!decoded->damage.empty())
    return refuse("the file is damaged after " + minutes(seconds) + " (" + decoded->damage + ")");
  // Uses the decoded length, because a header may have given none.
  if (seconds < kMinSeconds)
    return refuse("too short: " + std::to_string(int(seconds)) + " s (a song needs at least 30 s)");
  if (seconds > kMaxSeconds) return refuse("too long: " + minutes(seconds) + " (a song may last at most 20 minutes)");
  const std::vector<float> mono = decoded->mono();
  auto analysis = SongAnalyser::analyse(mono, decoded->format.sampleRate, [&](float f) { report(0.25f + 0.5f * f); });
  if (!analysis) return refuse(analysis.error());
  const Loudness loud = loudnessOf(*decoded);
  report(0.8f);

  LibrarySong s;
  s.id = id;
  s.hash = hash;
  s.musicPath = musicPath;
  s.source = fs::path(path).filename().string();
  const SongTags tags = SongTags::read(*bytes);
  s.title = tags.title.empty() ? SongTags::titleFromFileName(path) : tags.title;
  s.artist = tags.artist;
  s.bpm = analysis->grid.bpm();
  s.seconds = seconds;
  s.difficultyType = ChartMaker::difficultyFor(*analysis);
  s.baseSpeed = ChartMaker::speedFor(s.bpm);
  // Eight hex digits read as a number pick the scene, so the same file gets the same one:
  // "00000005" is 5, and 5 % 3 = 2 picks LevelAurora.
  s.scene = kScenes[std::stoul(hash.substr(0, 8), nullptr, 16) % std::size(kScenes)];
  // Feeds the gain below: a song 6 dB louder than the target gets 10^(-6/20), about 0.5, and one
  // at or under the target gets 1.
  s.loudness = std::isfinite(loud.lufs) ? loud.lufs : analysis->rmsDb;
  s.peak = analysis->peakDb;
  // Quieter songs are not lifted: without a limiter their peaks would clip.
  s.gain = float(std::clamp(std::pow(10.0, (kTargetLufs - s.loudness) / 20), 0.01, 1.0));

  const std::string audioFile = "audio" + decoded->format.extension;
  // Must equal the key readEntry builds from the stored file's extension. The beat track keeps it,
  // and a difference would have the entry refused at the next scan.
  const std::string audioKey = "Assets/_Resources/Level/Music/" + musicPath + decoded->format.extension;
  BeatTrack track = ChartMaker::make(
      *analysis, {.difficulty = s.difficultyType, .baseSpeed = s.baseSpeed, .name = musicPath, .audioKey = audioKey});
  // Checked before anything is written, so a bad chart leaves nothing to clean up.
  if (Status v = track.validate(); !v) return refuse("the chart came out invalid: " + v.error());
  const std::string beats = track.toJson();
  std::vector<uint8_t> iconPixels;
  // A cover that cannot be used is logged but does not stop the import; iconPixels stays empty and
  // the drawn icon takes over.
  if (!tags.cover.empty()) {
    if (auto cover = SongIcon::fromCover(tags.cover))
      iconPixels = std::move(*cover);
    else
      log::info("library: ", path, ": ", cover.error(), "; drawing the icon from the song instead");
  }
  if (iconPixels.empty()) iconPixels = SongIcon::fromSpectrum(mono, decoded->format.sampleRate, *analysis);
  const std::string icon = SongIcon::png(iconPixels);
  report(0.85f);

  // Everything goes into a staging folder first; only a complete entry is moved into place.
  fs::create_directories(root, ec);
  if (ec) return refuse(writeProblem(root.string(), ec.value()));
  // Staging lies under the library's root, so the later rename stays on one file system and moves
  // the folder in a single step.
  const fs::path staging = stagingFolder(root, hash);
  fs::create_directories(staging, ec);
  if (ec) return refuse(writeProblem(staging.string(), ec.value()));
  // From here on errors must go through `fail`, not `refuse`, or the staging folder would be left
  // behind.
  auto fail = [&](const std::string& why) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return refuse(why);
  };
  if (Status w = writeFile(staging / audioFile, *bytes); !w) return fail(w.error());
  if (Status w = writeFile(staging / "beats.json", beats); !w) return fail(w.error());
  if (Status w = writeFile(staging / "icon.png", icon); !w) return fail(w.error());
  {
    const auto clip = previewOf(*decoded, *analysis);
    // These pointers lead into `clip`, which must live until the write returns. There is at least
    // one channel, since the decoder refuses files with none, so clip.front() exists.
    std::vector<const float*> channels;
    for (const auto& c : clip) channels.push_back(c.data());
    // Cleared so that a value found after a failed write can be taken as its cause; with none, the
    // writer's own message is used.
    errno = 0;
    // Uses the second eight hex digits of the hash, so the number depends on the song alone. The
    // mask drops the top bit to keep it from going negative: "ffffffff" gives 2147483647.
    const int serial = int(std::stoul(hash.substr(8, 8), nullptr, 16) & 0x7fffffff);
    if (Status w = OggVorbisWriter::write((staging / "preview.ogg").string(), channels, clip.front().size(),
                                          decoded->format.sampleRate, 0.4f, serial,
                                          {{"TITLE", s.title}, {"ARTIST", s.artist}});
        !w) {
      return fail(errno ? writeProblem((staging / "preview.ogg").string(), errno) : w.error());
    }
  }
  // The other files' bytes are still in memory, but the preview was encoded straight to disk, and
  // its size and hash are needed for the manifest.
  auto preview = readFile((staging / "preview.ogg").string());
  if (!preview) return fail("cannot read back the preview: " + preview.error());
  report(0.95f);

  s.files.version = 1;
  s.files.assets[audioKey] = entryFor(hash, audioFile, *bytes);
  s.files.assets[s.beatTrackKey()] = entryFor(hash, "beats.json", beats);
  s.files.assets[s.previewKey()] = entryFor(hash, "preview.ogg", *preview);
  s.files.assets[s.iconKey()] = entryFor(hash, "icon.png", icon);
  // Looks up with [], which would add an empty entry for an unknown key, so it may be called only
  // with the four keys set above.
  auto fileJson = [&](const std::string& key) {
    const ManifestEntry& e = s.files.assets[key];
    return Json{{"file", e.file}, {"size", e.size}, {"sha256", e.sha256}};
  };
  // readEntry reads these same names back. A field changed here has to change there too, and
  // kVersion with it if old entries no longer fit.
  const Json meta = {{"version", kVersion},
                     {"id", s.id},
                     {"musicPath", s.musicPath},
                     {"hash", s.hash},
                     {"title", s.title},
                     {"artist", s.artist},
                     {"source", s.source},
                     {"bpm", s.bpm},
                     {"seconds", s.seconds},
                     {"difficultyType", s.difficultyType},
                     {"baseSpeed", s.baseSpeed},
                     {"scene", s.scene},
                     {"gain", s.gain},
                     {"loudness", s.loudness},
                     {"peak", s.peak},
                     {"files",
                      {{"audio", fileJson(audioKey)},
                       {"beats", fileJson(s.beatTrackKey())},
                       {"preview", fileJson(s.previewKey())},
                       {"icon", fileJson(s.iconKey())}}}};
  // readEntry makes this same check, so a song the table refuses is stopped before it is put in
  // place.
  if (auto row = s.row(); !row) return fail("the song table refused it: " + row.error());
  // Comes after the other files, so a folder holding this one has all its parts.
  if (Status w = writeFile(staging / kMeta, meta.dump(2) + "\n"); !w) return fail(w.error());

  // A damaged earlier copy of the same file gives way to this one.
  if (fs::exists(final, ec)) fs::remove_all(final, ec);
  // A folder cannot be renamed over one that has files in it, so if another import of the same
  // song got there first, this fails and the branch below looks at what is there.
  fs::rename(staging, final, ec);
  if (ec) {
    if (auto existing = readEntry(hash)) {  // imported meanwhile by someone else
      // Called only to remove the staging folder; the outcome it fills in is overwritten by the
      // lines that follow.
      fail("");
      out.error.clear();
      out.ok = true;
      out.alreadyThere = true;
      out.song = std::move(*existing);
      return out;
    }
    return fail(writeProblem(final.string(), ec.value()));
  }
  report(1);
  out.ok = true;
  out.song = std::move(s);
  return out;
}

// Adds an imported song to the list, and does nothing if its musicPath is already there, so
// adopting an "already there" result does no harm. It does not offer the song to the game; publish
// does that.
void SongLibrary::adopt(const LibrarySong& song) {
  if (find(song.musicPath)) return;
  songs_.push_back(song);
  std::sort(songs_.begin(), songs_.end(), [](const LibrarySong& x, const LibrarySong& y) { return x.id < y.id; });
}

// Files go first: if they cannot all be removed, the song stays listed and published, and the
// caller gets the reason.
Status SongLibrary::remove(const std::string& musicPath) {
  auto it = std::find_if(songs_.begin(), songs_.end(), [&](const LibrarySong& s) { return s.musicPath == musicPath; });
  if (it == songs_.end()) return Status::failure("no song \"" + musicPath + "\" in the library");
  std::error_code ec;
  fs::remove_all(fs::path(root_) / it->folder(), ec);
  if (ec) return Status::failure("cannot remove " + (fs::path(root_) / it->folder()).string() + ": " + ec.message());
  // Needs the song's id and asset keys, so it runs before the song is moved out of the list.
  unpublish(*it);
  log::info("library: removed ", it->musicPath, " (\"", it->title, "\")");
  // Taken out of the list before the event, so listeners get the song's details while the library
  // no longer holds it.
  const LibrarySong gone = std::move(*it);
  songs_.erase(it);
  onRemoved.invoke(gone);
  return Status::success();
}

void SongLibrary::unpublish(const LibrarySong& song) {
  // Before any publish there is nothing to withdraw.
  if (!publishedAny_) return;
  DataCfg::RemoveOverlaySong(song.id);
  // The catalogue may be null, in which case only the song table was given the song.
  if (published_) {
    std::vector<std::string> keys;
    for (const auto& [key, e] : song.files.assets) keys.push_back(key);
    published_->removeOverlay(keys);
  }
}

// Offers one song and tells whether it was accepted. The catalogue pointer is kept for later
// removals, so the catalogue must outlive them.
bool SongLibrary::publish(const LibrarySong& song, LocalAssetCatalogue* catalogue) {
  publishedAny_ = true;
  published_ = catalogue;
  auto row = song.row();
  std::string why = row ? std::string() : row.error();
  if (row && !DataCfg::AddOverlaySong(*row)) why = "the song table refused it";
  if (why.empty() && catalogue) {
    if (Status s = catalogue->addOverlay(root_, song.files); !s) {
      // The table row went in first; without its files the song could not be played, so the row is
      // taken out again.
      DataCfg::RemoveOverlaySong(song.id);
      why = s.error();
    }
  }
  if (!why.empty()) {
    log::warn("library: cannot offer ", song.musicPath, " (\"", song.title, "\"): ", why);
    return false;
  }
  return true;
}

// Songs that are not accepted leave the list, so what remains is what the game offers. Their
// folders stay on disk and are considered again at the next scan.
void SongLibrary::publish(LocalAssetCatalogue* catalogue) {
  std::vector<LibrarySong> kept;
  for (const LibrarySong& s : songs_)
    if (publish(s, catalogue)) kept.push_back(s);
  songs_ = std::move(kept);
}

}  // namespace rb::library
