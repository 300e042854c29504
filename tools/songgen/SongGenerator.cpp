/*
 * Turns one catalogue entry and its recipe into a song, a preview, a beat track and an icon, with
 * an optional JSON list of the notes. A single composed score feeds the renderer, the charter, the
 * preview cut and the note list, so their timings agree. The mix is mastered, encoded and decoded
 * again to check its real peak, and the preview is then cut from the accepted master. Each output
 * is written under a temporary name beside its target and renamed once complete, and the first
 * failing step ends the run with its error.
 */
#include "SongGenerator.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "Charter.h"
#include "Composer.h"
#include "ContentManifest.h"
#include "IconPainter.h"
#include "OggVorbisWriter.h"
#include "Rng.h"
#include "SongRenderer.h"
#include "platform/core/Json.h"

namespace rb::songgen {

namespace fs = std::filesystem;

namespace {

constexpr float kQuality = 0.4f;

// Writes through a temporary name so a failed run never leaves a half-written asset behind.
Status replaceFile(const fs::path& tmp, const fs::path& final) {
  std::error_code ec;
  // Renaming replaces an existing target. The callers build the temporary name by adding .tmp to
  // the final path, which keeps both in one directory.
  fs::rename(tmp, final, ec);
  if (ec) return Status::failure("cannot write " + final.string() + ": " + ec.message());
  return Status::success();
}

// Cuts the clip from the start of the last chorus, since each later chorus overwrites the start; a
// score with no chorus starts at 0.
Stereo previewOf(const Stereo& song, const Score& score) {
  double start = 0;
  for (const Section& s : score.sections) {
    if (s.kind == SectionKind::Chorus) start = score.seconds(s.startBar * 4.0);
  }
  const double total = double(song.frames()) / kSampleRate;
  // Moves a late start back so that a full-length clip still fits. A song shorter than the preview
  // makes the inner value negative, and the outer bound returns it to 0.
  start = std::max(0.0, std::min(start, total - SongGenerator::kPreviewSeconds));
  const size_t from = size_t(start * kSampleRate);
  const size_t n = std::min(song.frames() - from, size_t(SongGenerator::kPreviewSeconds * kSampleRate));
  Stereo clip(n);
  const size_t fadeIn = size_t(0.5 * kSampleRate), fadeOut = size_t(2.0 * kSampleRate);
  for (size_t i = 0; i < n; ++i) {
    float g = 1.f;
    if (i < fadeIn) g = float(i) / float(fadeIn);
    if (n - i < fadeOut) g = std::min(g, float(n - i) / float(fadeOut));
    // Maps 0.25 to about 0.16 and leaves 0.5 and 1 unchanged, so the samples between the fades
    // keep full level.
    g = g * g * (3 - 2 * g);  // smooth start and end of each fade
    clip.l[i] = song.l[from + i] * g;
    clip.r[i] = song.r[from + i] * g;
  }
  return clip;
}

double rounded(double x) { return std::round(x * 1e6) / 1e6; }

Status writeNotes(const fs::path& path, const std::string& musicPath, const Score& score, double seconds) {
  Json notes = Json::array();
  for (const Note& n : score.notes) {
    // Snaps the onset to a whole sample before rounding to six decimals. At 130 bpm, beat 1 falls
    // at sample 22153.85, so it becomes sample 22154 and is written as 0.461542.
    const double t = double(std::llround(score.seconds(n.beat) * kSampleRate)) / kSampleRate;
    if (t >= seconds) continue;  // past the end of the audio: never heard
    notes.push_back({{"t", rounded(t)},
                     {"instrument", instrumentName(n.instrument)},
                     {"pitch", n.pitch},
                     {"velocity", rounded(n.velocity)},
                     {"length", rounded(score.seconds(n.length))}});
  }
  const Json doc = {
      {"musicPath", musicPath}, {"bpm", score.bpm}, {"seconds", rounded(seconds)}, {"notes", std::move(notes)}};
  const fs::path tmp = path.string() + ".tmp";
  {
    // The inner block closes the stream, and so flushes it, before the file is renamed.
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o << doc.dump() << "\n";
    if (!o) return Status::failure("cannot write " + tmp.string());
  }
  return replaceFile(tmp, path);
}

}  // namespace

// The same path and index give the same serial on every run, which reproducible files need. Index
// 0 is the song and 1 its preview, so the two streams get separately mixed serials. The mask
// clears the sign bit to keep the result non-negative.
int SongGenerator::streamSerial(const std::string& musicPath, int which) {
  return int(mixSeed(hashName(musicPath.c_str()), uint64_t(which)) & 0x7fffffff);
}

Result<size_t> SongGenerator::frames(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return Result<size_t>::failure("cannot open " + path + ": " + sf_strerror(nullptr));
  sf_close(f);
  return size_t(info.frames);
}

// A maxSeconds of zero or less decodes the whole file. Other channel counts and sample rates are
// refused, because the loop below reads interleaved pairs and the rest of the generator counts
// time in kSampleRate.
Result<Stereo> SongGenerator::decode(const std::string& path, double maxSeconds) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return Result<Stereo>::failure("cannot decode " + path + ": " + sf_strerror(nullptr));
  if (info.channels != 2 || info.samplerate != kSampleRate) {
    sf_close(f);
    return Result<Stereo>::failure(path + " is not 48 kHz stereo");
  }
  size_t wanted = size_t(info.frames);
  if (maxSeconds > 0) wanted = std::min(wanted, size_t(maxSeconds * kSampleRate));
  Stereo out(wanted);
  std::vector<float> chunk(8192 * 2);
  size_t at = 0;
  sf_count_t got = 0;
  while ((got = sf_readf_float(f, chunk.data(), 8192)) > 0 && at < out.frames()) {
    for (sf_count_t i = 0; i < got && at < out.frames(); ++i, ++at) {
      out.l[at] = chunk[size_t(i) * 2];
      out.r[at] = chunk[size_t(i) * 2 + 1];
    }
  }
  sf_close(f);
  // The frame count from the header only sets the upper limit. If the data ends sooner, the
  // channels shrink to what was actually read instead of keeping a silent tail.
  out.l.resize(at);
  out.r.resize(at);
  return out;
}

// The order matters: the score comes before everything cut or charted from it, and the preview
// waits until the mastering loop has settled on a ceiling.
Result<SongReport> SongGenerator::generate(const SongEntry& entry, const SongRecipe& recipe,
                                           const std::string& contentDir, double maxSeconds,
                                           const std::string& notesDir) {
  using R = Result<SongReport>;
  const fs::path root(contentDir);
  std::error_code ec;
  for (const char* sub : {"songs", "beats", "previews", "icons"}) {
    fs::create_directories(root / sub, ec);
    if (ec) return R::failure("cannot create " + (root / sub).string() + ": " + ec.message());
  }

  const Score score = Composer(recipe).compose(maxSeconds);
  const Stereo mix = SongRenderer(recipe).render(score);

  SongReport report;
  report.seconds = double(mix.frames()) / kSampleRate;
  const std::vector<std::pair<std::string, std::string>> tags = {{"TITLE", entry.musicName}, {"ARTIST", entry.artName}};
  const fs::path songPath = root / ContentManifest::songFile(entry.musicPath);
  const fs::path songTmp = songPath.string() + ".tmp";

  // Master, encode, check the decoded result; give the limiter more room if a peak came close
  // to full scale once encoded.
  Stereo mastered;
  // The ceiling steps through -1, -1.75, -2.5 and -3.25 dB over at most four attempts. Each one
  // masters a fresh copy of the mix, so an earlier, looser limit leaves no trace.
  double ceilingDb = -1.0;
  for (int attempt = 0;; ++attempt) {
    mastered = mix;
    auto m = Mastering::master(mastered, ceilingDb);
    if (!m) return R::failure(entry.musicPath + ": " + m.error());
    report.mastered = *m;
    if (Status s = OggVorbisWriter::write(songTmp.string(), mastered, kQuality, streamSerial(entry.musicPath, 0), tags);
        !s) {
      return R::failure(s.error());
    }
    auto decoded = decode(songTmp.string());
    if (!decoded) return R::failure(decoded.error());
    auto e = Mastering::measure(*decoded);
    if (!e) return R::failure(entry.musicPath + ": " + e.error());
    report.encoded = *e;
    // Lossy encoding can push peaks above the limiter's ceiling, so the decoded peak decides. On
    // the last attempt a peak from 0.98 up to just under 1.0 is still accepted; 1.0 or more fails
    // below, before the existing song file is replaced.
    if (e->peak < 0.98 || attempt == 3) break;
    ceilingDb -= 0.75;
  }
  if (report.encoded.peak >= 1.0) return R::failure(entry.musicPath + ": encoded audio still reaches full scale");
  if (Status s = replaceFile(songTmp, songPath); !s) return R::failure(s.error());

  // Cutting from the master rather than the decoded song spares the preview a second lossy
  // encoding and keeps it at the song's level.
  const Stereo clip = previewOf(mastered, score);
  const fs::path previewPath = root / ContentManifest::previewFile(entry.musicPath);
  const fs::path previewTmp = previewPath.string() + ".tmp";
  if (Status s = OggVorbisWriter::write(previewTmp.string(), clip, kQuality, streamSerial(entry.musicPath, 1), tags);
      !s) {
    return R::failure(s.error());
  }
  if (Status s = replaceFile(previewTmp, previewPath); !s) return R::failure(s.error());

  const BeatTrack track =
      Charter::chart(score, recipe, entry.difficultyType, ContentManifest::songAudioKey(entry.musicPath));
  // Validation comes before any write, so a rejected track leaves the existing beat file alone.
  if (Status s = track.validate(); !s) return R::failure("generated " + s.error());
  report.dots = int(track.events().size()) - 1;
  const fs::path beatPath = root / ContentManifest::beatFile(entry.musicPath);
  const fs::path beatTmp = beatPath.string() + ".tmp";
  if (Status s = track.writeFile(beatTmp.string()); !s) return R::failure(s.error());
  if (Status s = replaceFile(beatTmp, beatPath); !s) return R::failure(s.error());

  const fs::path iconPath = root / ContentManifest::iconFile(entry.headSprite);
  const fs::path iconTmp = iconPath.string() + ".tmp";
  if (Status s = IconPainter::writePng(iconTmp.string(), recipe); !s) return R::failure(s.error());
  if (Status s = replaceFile(iconTmp, iconPath); !s) return R::failure(s.error());

  // An empty notesDir skips the note list. The rendered length is passed as the cutoff, so notes
  // starting at or after the end of the audio are dropped.
  if (!notesDir.empty()) {
    fs::create_directories(notesDir, ec);
    if (ec) return R::failure("cannot create " + notesDir + ": " + ec.message());
    if (Status s = writeNotes(fs::path(notesDir) / notesFile(entry.musicPath), entry.musicPath, score, report.seconds);
        !s) {
      return R::failure(s.error());
    }
  }
  return report;
}

}  // namespace rb::songgen
