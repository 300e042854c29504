// The title, artist and embedded cover art of a song file, read through TagLib from the bytes
// the importer holds. Cover art is read from ID3v2 (MP3, WAV, AIFF), FLAC picture blocks and
// the pictures of Vorbis comments (Ogg Vorbis, Opus).
#pragma once

#include <string>
#include <string_view>

namespace rb::library {

struct SongTags {
  std::string title, artist;  // UTF-8; empty when the file has none
  std::string cover;          // the encoded picture (JPEG, PNG ...); empty when there is none

  static SongTags read(std::string_view bytes);
  // A title from a file name: no folder, no extension, underscores as spaces, trimmed.
  static std::string titleFromFileName(const std::string& path);
};

}  // namespace rb::library
