// The player's own songs: imported audio files, charted automatically, kept under the data
// folder and offered through the same song table and content catalogue as the built-in songs.
//
// On disk, `<data>/library/<hash>/`, where <hash> is the SHA-256 of the audio file (so the same
// file imported twice is one entry, and no name from outside ever becomes a path):
//   audio.<ext>   the file as it came (never re-encoded)
//   beats.json    the beat track, in the built-in songs' format
//   preview.ogg   30 seconds from the loudest part, Ogg Vorbis
//   icon.png      the file's cover art, or a picture drawn from its spectrum
//   song.json     what the song table needs and the figures of the import:
//     { "version": 1, "id": 1000000, "musicPath": "lib0123456789abcdef", "hash": "<64 hex>",
//       "title": "...", "artist": "...", "source": "file name.mp3", "bpm": 120.0, "seconds": 215.3,
//       "difficultyType": 1, "baseSpeed": 14.5, "scene": "LevelNeon", "gain": 0.78,
//       "loudness": -11.8, "peak": -0.3,
//       "files": { "audio": { "file": "audio.mp3", "size": n, "sha256": "..." }, "beats": {...},
//                  "preview": {...}, "icon": {...} } }
// An entry is written in a staging folder and renamed into place only when complete, so a
// failed import (a full disk, a vanished file) leaves nothing behind.
//
// Songs get ids from kLibraryFirstId up (see data/datatable_level.h), which no content table
// may use; their musicPath is "lib" and the first 16 hex digits of the hash. The catalogue keys
// are the game's own patterns over that musicPath, resolved to files of the entry's folder.
//
// Threads: importFile() runs anywhere (the command line, the importer's worker) and only adds a
// new folder; everything else belongs to one thread (the main thread in the game).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/datatable_level.h"
#include "platform/assets/LocalAssetCatalogue.h"
#include "platform/core/Instance.h"
#include "platform/core/Result.h"
#include "platform/core/Signal.h"

namespace rb::library {

struct LibrarySong {
  int id = 0;
  std::string musicPath, hash;
  std::string title, artist, source;
  double bpm = 0, seconds = 0;
  int difficultyType = 0;
  float baseSpeed = 0;
  std::string scene;
  float gain = 1;           // the level plays the song at this volume (0..1]
  double loudness = 0;      // integrated, LUFS, as imported
  double peak = 0;          // dBFS
  CatalogueManifest files;  // keys of the catalogue -> files relative to the library folder

  std::string folder() const { return hash; }
  std::string beatTrackKey() const;
  std::string audioKey() const;
  std::string previewKey() const;
  std::string iconKey() const;
  std::string headSprite() const { return "icon_" + musicPath; }
  // The song table's row, through the table's own reader (so it meets every rule of the table).
  Result<datatable_level> row() const;
  // "Title" by Artist, 120.0 BPM, 3:05 (for the player).
  std::string summary() const;
};

struct ImportOutcome {
  std::string path;  // as given
  bool ok = false;
  bool alreadyThere = false;  // the same audio was imported before: that entry is the song
  LibrarySong song;
  std::string error;  // why the file was refused
};

// The game's library is reached as SongLibrary::Instance (the song list's "My music" tab reads
// songs() and calls remove()); the wiring room claims it for the library it makes.
class SongLibrary : public InstanceSlot<SongLibrary> {
 public:
  static constexpr double kMinSeconds = 30, kMaxSeconds = 20 * 60;
  static constexpr double kPreviewSeconds = 30;
  static constexpr double kTargetLufs = -14;  // the built-in songs' loudness
  // Bigger files are refused unread (20 minutes of 96 kHz 24-bit 8-channel audio is 1.3 GB; a
  // song the game plays is far smaller).
  static constexpr int64_t kMaxFileBytes = int64_t(1) << 30;
  // Song-table group of imported songs (no built-in song uses it).
  static constexpr int kGroup = 100;

  explicit SongLibrary(std::string root);
  // Makes this library the game's Instance (false when another holds it).
  bool claim() { return claimInstance(); }
  // `<dataDir>/library`.
  static std::string rootIn(const std::string& dataDir);
  const std::string& root() const { return root_; }

  // Reads every entry. A damaged one (its metadata unreadable or inconsistent, a file missing or
  // of the wrong size, a beat track that does not parse, an id taken) is skipped with a logged
  // reason, listed in skipped(); nothing on disk is changed, except that staging folders left by
  // an interrupted import are removed.
  void scan();
  const std::vector<LibrarySong>& songs() const { return songs_; }
  const std::vector<std::string>& skipped() const { return skipped_; }
  const LibrarySong* find(const std::string& musicPath) const;
  // The id the next import gets.
  int nextId() const;

  // Imports one file with the id given (it is used only when the file is new). Blocking; reports
  // 0..1 to `progress`. Does not add the song to songs(): adopt() does, on the library's thread.
  ImportOutcome importFile(const std::string& path, int id, const std::function<void(float)>& progress = {}) const;
  // Takes an imported song into songs() (a song already there is left as it is).
  void adopt(const LibrarySong& song);
  // Deletes the song's folder and drops it from songs() (and from the overlay when published),
  // then tells onRemoved. The player's records of it stay in the profile: the same file
  // imported again is the same song and finds them.
  Status remove(const std::string& musicPath);
  Signal<const LibrarySong&> onRemoved;

  // Offers every song through the catalogue and the song table (DataCfg); a song that either
  // refuses is dropped from songs() with a logged reason. `catalogue` may be null (no game).
  void publish(LocalAssetCatalogue* catalogue);
  // The same for one song, after adopt(); false (logged) when it was refused.
  bool publish(const LibrarySong& song, LocalAssetCatalogue* catalogue);

 private:
  Result<LibrarySong> readEntry(const std::string& folder) const;
  void unpublish(const LibrarySong& song);

  std::string root_;
  std::vector<LibrarySong> songs_;
  std::vector<std::string> skipped_;
  LocalAssetCatalogue* published_ = nullptr;
  bool publishedAny_ = false;
};

}  // namespace rb::library
