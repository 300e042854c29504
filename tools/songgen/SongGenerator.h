// Makes every file of one song in a content folder: the mastered song and its preview clip as
// Ogg Vorbis, its beat track and its icon. The encoded song is decoded again and measured, and
// mastered afresh with more headroom if encoding pushed a peak to full scale.
//
// Given a notes folder, it also writes there what the composer played, for checks of the music
// against the beat track and the spectrum (never shipped):
//   { "musicPath": "...", "bpm": 120, "seconds": 98.5,
//     "notes": [ { "t": 2.0, "instrument": "kick", "pitch": 0, "velocity": 0.93, "length": 0.125 }, ... ] }
// with onsets `t` and held lengths in seconds, onsets at the sample the renderer starts them on.
#pragma once

#include <string>

#include "Dsp.h"
#include "Mastering.h"
#include "SongRecipe.h"
#include "SongTable.h"
#include "platform/core/Result.h"

namespace rb::songgen {

struct SongReport {
  double seconds = 0;
  LoudnessFigures mastered, encoded;
  int dots = 0;
};

class SongGenerator {
 public:
  static constexpr double kPreviewSeconds = 18.0;

  // maxSeconds > 0 makes a shortened song (quick renders for tests).
  static Result<SongReport> generate(const SongEntry& entry, const SongRecipe& recipe, const std::string& contentDir,
                                     double maxSeconds = 0, const std::string& notesDir = "");
  static std::string notesFile(const std::string& musicPath) { return musicPath + ".json"; }
  // Decodes an audio file to 48 kHz stereo floats; with maxSeconds > 0, only its beginning.
  static Result<Stereo> decode(const std::string& path, double maxSeconds = 0);
  // The length of an audio file in frames, from its headers.
  static Result<size_t> frames(const std::string& path);
  static int streamSerial(const std::string& musicPath, int which);
};

}  // namespace rb::songgen
