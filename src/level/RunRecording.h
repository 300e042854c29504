// A run's inputs as --record writes them and --replay plays them back: the program's version,
// the song and a fingerprint of its beat track, the settings that change judgement (endless
// mode, the audio offset), and each press and release as two places of the railway: where it
// happened and where it was judged (after the audio offset). Places, not frame times, make a
// replay judge every tap as the original did at any frame rate. Nothing random takes part in
// play, so there is no seed to keep.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Result.h"

namespace rb {

struct RunInput {
  bool press = true;  // else a release
  double at = 0;      // the railway's z at the moment of the finger
  double judged = 0;  // the z it was judged at
};

struct RunRecording {
  static constexpr int kFormat = 1;
  std::string version;  // the program's
  std::string song;     // musicPath
  std::string track;    // the beat track's fingerprint
  bool endless = false;
  int audioOffsetMs = 0;
  std::vector<RunInput> inputs;

  Json ToJson() const;
  // A file that is no recording, or one of another format, is refused with the reason.
  static Result<RunRecording> FromJson(const Json& j);
  static Result<RunRecording> Load(const std::string& path);
  Status Save(const std::string& path) const;
};

}  // namespace rb
