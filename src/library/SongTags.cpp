/*
 * Turns the raw bytes of a song file into a title, an artist and a cover picture. The bytes are
 * wrapped in an in-memory TagLib stream; title and artist come through the format-independent tag,
 * while the cover needs a branch on the concrete file class because formats store pictures
 * differently. The picture helpers return an empty string when they find nothing, so missing data
 * shows as empty fields, not as an error.
 */
#include "library/SongTags.h"

#include <aifffile.h>
#include <attachedpictureframe.h>
#include <fileref.h>
#include <flacfile.h>
#include <flacpicture.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <opusfile.h>
#include <tag.h>
#include <tbytevectorstream.h>
#include <vorbisfile.h>
#include <wavfile.h>
#include <xiphcomment.h>

#include <algorithm>
#include <filesystem>

namespace rb::library {
namespace {

std::string bytesOf(const TagLib::ByteVector& v) { return std::string(v.data(), v.size()); }

// The front cover when there is one, else the first picture.
std::string fromId3(TagLib::ID3v2::Tag* tag) {
  if (!tag) return {};
  const TagLib::ID3v2::FrameList& frames = tag->frameListMap()["APIC"];
  std::string any;
  for (TagLib::ID3v2::Frame* f : frames) {
    auto* pic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(f);
    // A frame listed under this id need not have been parsed into the picture class, so the cast
    // is checked.
    if (!pic) continue;
    if (pic->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) return bytesOf(pic->picture());
    if (any.empty()) any = bytesOf(pic->picture());
  }
  return any;
}

std::string fromPictures(const TagLib::List<TagLib::FLAC::Picture*>& pictures) {
  std::string any;
  for (TagLib::FLAC::Picture* p : pictures) {
    if (p->type() == TagLib::FLAC::Picture::FrontCover) return bytesOf(p->data());
    if (any.empty()) any = bytesOf(p->data());
  }
  return any;
}

std::string fromXiph(TagLib::Ogg::XiphComment* c) { return c ? fromPictures(c->pictureList()) : std::string(); }

std::string trimmed(std::string s) {
  // The parameter is unsigned char because std::isspace is undefined for negative values, which
  // UTF-8 bytes above 127 would be where char is signed.
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

}  // namespace

SongTags SongTags::read(std::string_view bytes) {
  SongTags out;
  TagLib::ByteVector data(bytes.data(), static_cast<unsigned int>(bytes.size()));
  TagLib::ByteVectorStream stream(data);
  // The false skips reading audio properties, as only tags are wanted. The stream is declared
  // before ref and so outlives it.
  TagLib::FileRef ref(&stream, false);
  if (ref.isNull()) return out;
  if (TagLib::Tag* tag = ref.tag()) {
    out.title = trimmed(tag->title().to8Bit(true));
    out.artist = trimmed(tag->artist().to8Bit(true));
  }
  TagLib::File* file = ref.file();
  if (auto* mp3 = dynamic_cast<TagLib::MPEG::File*>(file))
    out.cover = fromId3(mp3->ID3v2Tag());
  else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
    out.cover = fromPictures(flac->pictureList());
    // FLAC's own picture blocks win; the Vorbis comment is asked only when they gave no data.
    if (out.cover.empty()) out.cover = fromXiph(flac->xiphComment());
  } else if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(file))
    out.cover = fromXiph(vorbis->tag());
  else if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*>(file))
    out.cover = fromXiph(opus->tag());
  else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file))
    out.cover = wav->hasID3v2Tag() ? fromId3(wav->ID3v2Tag()) : "";
  else if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file))
    out.cover = fromId3(aiff->tag());
  return out;
}

std::string SongTags::titleFromFileName(const std::string& path) {
  std::string stem = std::filesystem::path(path).stem().string();
  // Underscores become spaces before trimming, so those at the ends vanish too: "my_song_.mp3"
  // gives "my song", and "___.mp3" ends up empty and becomes "Untitled".
  std::replace(stem.begin(), stem.end(), '_', ' ');
  stem = trimmed(stem);
  return stem.empty() ? std::string("Untitled") : stem;
}

}  // namespace rb::library
