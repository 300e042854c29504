// The player's library: a song file imported, charted and stored once; bad input refused with
// its reason and nothing left behind; damaged entries skipped at start-up; the worker.
#include <signal.h>
#include <sndfile.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/DataCfg.h"
#include "library/ChartMaker.h"
#include "library/LibraryImporter.h"
#include "library/OggVorbisWriter.h"
#include "library/SongIcon.h"
#include "library/SongLibrary.h"
#include "platform/assets/BeatTrack.h"
#include "support/SyntheticSong.h"

namespace rb::library {
namespace {

namespace fs = std::filesystem;

// Decides which chart events are held against the played notes; events with other payloads are
// left out of both the spacing check and the on-note share.
bool isTap(int p) {
  return p == BeatTrack::kTapPayload || BeatTrack::isNoCross(p) || p == BeatTrack::kRoleSwitchPayload ||
         p == BeatTrack::kPartnerPayload;
}

// Every folder in the library (entries and anything an import left half done).
std::vector<std::string> Folders(const fs::path& root) {
  // A root that does not exist gives an empty list, so a library that was never written and one
  // that was emptied again look the same to the tests. Plain files are listed too, which also lets
  // a test compare the contents of a single entry.
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return out;
  for (const auto& e : fs::directory_iterator(root)) out.push_back(e.path().filename().string());
  return out;
}

// The input songs are made once for the whole suite because they are slow to build, while each
// test gets a library folder of its own, named after the test.
class LibraryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps two runs of the suite on one machine apart.
    dir_ = fs::path(::testing::TempDir()) / ("library-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    groove_ = test::MakeGroove(120, 45);
    ASSERT_TRUE(test::WriteWav((dir_ / "groove.wav").string(), groove_));
    ASSERT_TRUE(test::WriteWav((dir_ / "other.wav").string(), test::MakeGroove(96, 40, 7)));
    std::ofstream(dir_ / "notes.txt") << "not a song at all, only words\n";
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  void SetUp() override {
    // DataCfg is shared by the whole process. It is reset before and after each test so that songs
    // published by one do not show up in the table of the next.
    DataCfg::Reset();
    root_ = dir_ / ("lib-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
  }
  void TearDown() override {
    DataCfg::Reset();
    fs::remove_all(root_);
  }
  static fs::path In(const std::string& name) { return dir_ / name; }

  static inline fs::path dir_;
  static inline test::SyntheticSong groove_;
  fs::path root_;
};

TEST_F(LibraryTest, ASongFileIsChartedOnItsBeatAndStoredOnce) {
  SongLibrary library(root_.string());
  std::vector<float> progress;
  // The callback collects every step, so the test can check that progress never goes back and
  // finishes at exactly 1.
  const ImportOutcome o =
      library.importFile(In("groove.wav").string(), kLibraryFirstId, [&](float f) { progress.push_back(f); });
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_FALSE(o.alreadyThere);
  EXPECT_NEAR(o.song.bpm, 120, 120 * 0.02);
  EXPECT_EQ(o.song.title, "groove");  // no tags: the file name
  EXPECT_NEAR(o.song.seconds, 45, 0.1);
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 1.f);

  // The entry holds the file as it came, and a chart the level takes like a built-in one.
  const fs::path entry = root_ / o.song.hash;
  std::ifstream copy(entry / "audio.wav", std::ios::binary), original(In("groove.wav"), std::ios::binary);
  // Passing both end iterators makes a difference in length fail as well, not just a difference in
  // bytes.
  EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(copy), {}, std::istreambuf_iterator<char>(original), {}));
  auto track = BeatTrack::readFile((entry / "beats.json").string(), o.song.musicPath);
  ASSERT_TRUE(track) << track.error();
  EXPECT_EQ(track->audioKey, o.song.audioKey());
  // The smallest allowed distance between taps depends on the difficulty and speed the import
  // chose for this song, so it is computed from the result rather than written down here.
  const double gap = ChartMaker::tapGap(o.song.difficultyType, o.song.baseSpeed);
  std::vector<double> taps;
  for (const BeatEvent& e : track->events())
    if (isTap(e.payload)) taps.push_back(track->secondsAt(e.startSample));
  ASSERT_GT(taps.size(), 20u);
  int onNote = 0;
  for (size_t i = 0; i < taps.size(); ++i) {
    if (i > 0) {
      // The millisecond of slack absorbs the rounding of event times to whole samples.
      EXPECT_GE(taps[i] - taps[i - 1], gap - 1e-3) << "taps at " << taps[i - 1] << " and " << taps[i];
    }
    // A tap counts once however many notes lie within 50 ms of it, hence the break.
    for (double n : groove_.noteTimes)
      if (std::abs(n - taps[i]) <= 0.05) {
        ++onNote;
        break;
      }
  }
  // The product is cut to a whole number: of 41 taps, 36 must be on a note.
  EXPECT_GE(onNote, int(taps.size() * 0.9)) << onNote << " of " << taps.size() << " taps on a note";
  EXPECT_TRUE(fs::file_size(entry / "preview.ogg") > 0 && fs::file_size(entry / "icon.png") > 0);
  EXPECT_GT(o.song.gain, 0.f);
  EXPECT_LE(o.song.gain, 1.f);

  // The same file again is the same song; a fresh scan finds it and the song table takes it.
  const ImportOutcome again = library.importFile(In("groove.wav").string(), kLibraryFirstId + 1);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_TRUE(again.alreadyThere);
  EXPECT_EQ(again.song.id, kLibraryFirstId);
  EXPECT_EQ(Folders(root_).size(), 1u);
  // A second object on the same folder knows nothing of the first import, so what it finds must
  // have come from disk.
  SongLibrary reopened(root_.string());
  reopened.scan();
  ASSERT_EQ(reopened.songs().size(), 1u);
  EXPECT_EQ(reopened.nextId(), kLibraryFirstId + 1);
  // Published before the table is loaded, so the load that follows has to merge the songs in.
  reopened.publish(nullptr);
  DataCfg::OnLevelTableLoaded("");  // the built-in table, the library's songs merged in
  // A built-in row must survive the merge beside the imported one.
  ASSERT_NE(DataCfg::Find(1), nullptr);
  const datatable_level* row = DataCfg::Find(kLibraryFirstId);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->musicPath, o.song.musicPath);
  EXPECT_TRUE(row->isImported());

  // Removal has to reach both places: the row leaves the loaded table and the folder leaves the
  // disk.
  ASSERT_TRUE(reopened.remove(o.song.musicPath));
  EXPECT_EQ(DataCfg::Find(kLibraryFirstId), nullptr);
  EXPECT_TRUE(Folders(root_).empty());
}

// The common rates: 44.1 kHz (most files players have) once lost the onsets' strengths
// little by little along the song, until a steady beat was refused as none.
TEST_F(LibraryTest, SteadyGroovesAreFoundAtTheirTempoAtAnyRateAndLength) {
  struct Case {
    double bpm, seconds;
    int rate;
  } cases[] = {{118, 60, 44100}, {140, 60, 44100}, {90, 75, 22050}, {128, 60, 48000}, {100, 60, 96000}};
  // Each case writes its own song and starts with an empty library, since the folder is cleared at
  // the end of the loop.
  for (const Case& c : cases) {
    const std::string name = std::to_string(int(c.bpm)) + "-" + std::to_string(c.rate) + ".wav";
    const test::SyntheticSong song = test::MakeGroove(c.bpm, c.seconds, 3, c.rate);
    ASSERT_TRUE(test::WriteWav(In(name).string(), song));
    SongLibrary library(root_.string());
    const ImportOutcome o = library.importFile(In(name).string(), kLibraryFirstId);
    ASSERT_TRUE(o.ok) << name << ": " << o.error;
    EXPECT_NEAR(o.song.bpm, c.bpm, c.bpm * 0.02) << name;
    auto track = BeatTrack::readFile((root_ / o.song.hash / "beats.json").string(), o.song.musicPath);
    ASSERT_TRUE(track) << track.error();
    int taps = 0, onNote = 0;
    for (const BeatEvent& e : track->events()) {
      if (!isTap(e.payload)) continue;
      ++taps;
      const double t = track->secondsAt(e.startSample);
      // The notes are searched one by one, and a tap adds at most 1 to the count.
      onNote +=
          std::any_of(song.noteTimes.begin(), song.noteTimes.end(), [t](double n) { return std::abs(n - t) <= 0.05; });
    }
    // Asks for more than one tap per three seconds, over 20 for a 60 second song, so that a nearly
    // empty chart cannot pass on its share of hits alone.
    EXPECT_GT(taps, int(c.seconds / 3)) << name;
    // Whole-number arithmetic rounds the limit down: 41 taps need 41 * 9 / 10 = 36 on a note.
    EXPECT_GE(onNote, taps * 9 / 10) << name << ": " << onNote << " of " << taps << " taps on a note";
    fs::remove_all(root_);
  }
}

// The formats players bring, at other rates and channel counts, written through libsndfile.
TEST_F(LibraryTest, EveryFormatLibsndfileReadsIsImportedAsItCame) {
  // The last field is the name the copy must have inside the entry: always "audio" with the
  // extension of the source file.
  struct Case {
    const char* file;
    int format, rate, channels;
    const char* stored;
  } cases[] = {
      {"song.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, "audio.flac"},
      {"song.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, "audio.opus"},
      {"song.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, "audio.mp3"},
      {"six.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32000, 6, "audio.wav"},
      {"mono.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 22050, 1, "audio.aiff"},
  };
  for (const Case& c : cases) {
    const test::SyntheticSong groove = test::MakeGroove(110, 40, 9, c.rate);
    // The groove is stereo, so half its sample count is the number of frames, and each frame needs
    // one value per channel of the target format.
    std::vector<float> frames(groove.interleaved.size() / 2 * size_t(c.channels));
    // Every channel gets the left sample of its frame. With six channels, i = 13 belongs to frame
    // 13 / 6 = 2, whose left sample is at index 4.
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = groove.interleaved[i / size_t(c.channels) * 2];
    SF_INFO info{};
    info.samplerate = c.rate;
    info.channels = c.channels;
    info.format = c.format;
    SNDFILE* f = sf_open(In(c.file).c_str(), SFM_WRITE, &info);
    // There is no handle to ask after a failed open; given a null pointer, sf_strerror reports the
    // error of the last open.
    ASSERT_NE(f, nullptr) << c.file << ": " << sf_strerror(nullptr);
    // sf_writef_float counts frames, not single samples, so the buffer size is divided by the
    // channel count.
    EXPECT_EQ(sf_writef_float(f, frames.data(), sf_count_t(frames.size() / size_t(c.channels))),
              sf_count_t(frames.size() / size_t(c.channels)));
    // Closing completes the file, so it has to happen before the import reads it.
    sf_close(f);
    SongLibrary library(root_.string());
    const ImportOutcome o = library.importFile(In(c.file).string(), kLibraryFirstId);
    ASSERT_TRUE(o.ok) << c.file << ": " << o.error;
    EXPECT_NEAR(o.song.bpm, 110, 110 * 0.02) << c.file;
    // Looser than the 0.1 s used for the WAV, since lossy formats such as MP3 may pad the song
    // with a little silence.
    EXPECT_NEAR(o.song.seconds, 40, 0.2) << c.file;
    EXPECT_TRUE(fs::exists(root_ / o.song.hash / c.stored)) << c.file;
    fs::remove_all(root_);
  }
}

// A Vorbis comment picture (a FLAC picture block, base64) of `image`.
std::string PictureComment(const std::string& image) {
  // The fields follow the FLAC picture layout in order: type, MIME type, description, size, depth,
  // colours and data, with each text and the data preceded by its length.
  std::string block;
  auto u32 = [&block](uint32_t v) {
    // Writes the highest byte first, as FLAC requires: 9 becomes the bytes 0, 0, 0, 9.
    for (int shift = 24; shift >= 0; shift -= 8) block.push_back(char((v >> shift) & 0xff));
  };
  u32(3);  // front cover
  // The length of the MIME type on the next line; the two must change together.
  u32(9);
  block += "image/png";
  // The description is empty, so only its length of zero is written.
  u32(0);
  // Width, height, bits per pixel, and 0 for a picture without a colour palette.
  u32(SongIcon::kSize), u32(SongIcon::kSize), u32(32), u32(0);
  u32(uint32_t(image.size()));
  block += image;
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < block.size(); i += 3) {
    // Packs three bytes into 24 bits, which are then written as four digits of six bits. "Man" is
    // 0x4D616E, giving 19, 22, 5 and 46, or "TWFu". The cast to uint8_t keeps bytes above 127 from
    // being sign-extended and spilling into their neighbours.
    const uint32_t n = uint32_t(uint8_t(block[i])) << 16 |
                       (i + 1 < block.size() ? uint32_t(uint8_t(block[i + 1])) << 8 : 0) |
                       (i + 2 < block.size() ? uint32_t(uint8_t(block[i + 2])) : 0);
    out += digits[n >> 18 & 63];
    out += digits[n >> 12 & 63];
    // Missing bytes were packed as zero and show as padding: one byte left over ends in "==", two
    // end in "=".
    out += i + 1 < block.size() ? digits[n >> 6 & 63] : '=';
    out += i + 2 < block.size() ? digits[n & 63] : '=';
  }
  return out;
}

TEST_F(LibraryTest, TheFilesTagsNameTheSongAndItsCoverIsTheIcon) {
  const test::SyntheticSong groove = test::MakeGroove(120, 40, 5);
  std::vector<float> left(groove.interleaved.size() / 2);
  // The writer takes one pointer per channel, so the left channel is picked out of the interleaved
  // pairs and the file is mono.
  for (size_t i = 0; i < left.size(); ++i) left[i] = groove.interleaved[2 * i];
  // A plain opaque red square, four bytes per pixel, already at the icon's own size. That lets the
  // test expect the very same PNG bytes back.
  std::vector<uint8_t> red(size_t(SongIcon::kSize) * SongIcon::kSize * 4);
  for (size_t i = 0; i < red.size(); i += 4) red[i] = 220, red[i + 1] = 30, red[i + 2] = 40, red[i + 3] = 255;
  const std::string cover = SongIcon::png(red);
  ASSERT_TRUE(OggVorbisWriter::write(
      In("tagged.ogg").string(), {left.data()}, left.size(), 44100, 0.4f, 2,
      {{"TITLE", "Sunrise Über Alles"}, {"ARTIST", "The Testers"}, {"METADATA_BLOCK_PICTURE", PictureComment(cover)}}));
  SongLibrary library(root_.string());
  const ImportOutcome o = library.importFile(In("tagged.ogg").string(), kLibraryFirstId);
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(o.song.title, "Sunrise Über Alles");
  EXPECT_EQ(o.song.artist, "The Testers");
  // rfind starting at position 0 can only match at the very beginning, so this checks the prefix
  // and leaves the rest of the summary open.
  EXPECT_EQ(o.song.summary().rfind("\"Sunrise Über Alles\" by The Testers, ", 0), 0u) << o.song.summary();
  std::ifstream icon(root_ / o.song.hash / "icon.png", std::ios::binary);
  const std::string iconBytes{std::istreambuf_iterator<char>(icon), {}};
  EXPECT_TRUE(iconBytes == cover) << "the icon is not the file's cover";
  // An untagged song in the same library must get some other icon, which shows that the cover
  // belongs to its own entry.
  const ImportOutcome plain = library.importFile(In("groove.wav").string(), kLibraryFirstId + 1);
  ASSERT_TRUE(plain.ok) << plain.error;
  std::ifstream drawn(root_ / plain.song.hash / "icon.png", std::ios::binary);
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(drawn), {}), cover);
}

TEST_F(LibraryTest, BadInputIsRefusedWithItsReasonAndAddsNothing) {
  {
    // Twelve seconds with a clear beat, so length is the only thing wrong with it.
    ASSERT_TRUE(test::WriteWav(In("short.wav").string(), test::MakeGroove(120, 12)));
    ASSERT_TRUE(test::WriteWav(In("silence.wav").string(), test::MakeUnsteady(40, false)));
    ASSERT_TRUE(test::WriteWav(In("clicks.wav").string(), test::MakeUnsteady(40, true)));
    // 20 * 60 + 30 is 1230 seconds, or 20.5 minutes. The low sample rate keeps so long a file
    // small.
    ASSERT_TRUE(test::WriteWav(In("long.wav").string(), test::MakeUnsteady(20 * 60 + 30, false, 8000)));
    // An Ogg Vorbis song with garbage in its middle, and one cut off inside its headers.
    const test::SyntheticSong groove = test::MakeGroove(120, 40);
    std::vector<float> left(groove.interleaved.size() / 2);
    for (size_t i = 0; i < left.size(); ++i) left[i] = groove.interleaved[2 * i];
    ASSERT_TRUE(OggVorbisWriter::write(In("groove.ogg").string(), {left.data()}, left.size(), 44100, 0.4f, 1, {}));
    std::string bytes;
    {
      std::ifstream in(In("groove.ogg"), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string garbled = bytes;
    // Overwrites the middle third only, so the headers and the end stay valid and the damage shows
    // only once decoding gets there. The formula gives the same bytes on every run.
    for (size_t i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i) garbled[i] = char(i * 7919 % 251);
    std::ofstream(In("garbled.ogg"), std::ios::binary) << garbled;
    // The first 3000 bytes end inside the headers, so no audio can be decoded at all.
    std::ofstream(In("headers.ogg"), std::ios::binary) << bytes.substr(0, 3000);
    std::ofstream(In("huge.wav")).close();
    // One byte over the limit. The file is all zeros and has no audio header, so "too large" can
    // only be the answer if the size is checked before the format.
    fs::resize_file(In("huge.wav"), uintmax_t(SongLibrary::kMaxFileBytes) + 1);  // sparse
  }
  struct Case {
    // The reason is a fragment searched for in the message, so the wording around it may change;
    // "silen" fits both "silent" and "silence".
    std::string file, reason;
  } cases[] = {
      {"notes.txt", "not an audio file"}, {"short.wav", "too short"},
      {"silence.wav", "silen"},           {"clicks.wav", "no steady beat"},
      {"long.wav", "too long"},           {"garbled.ogg", "damaged"},
      {"headers.ogg", "damaged"},         {"huge.wav", "too large"},
      {"vanished.mp3", "not there"},      {".", "a folder"},
  };
  // One library serves all the cases, and its folder is checked after each, so whatever a refused
  // file leaves is pinned on that file.
  SongLibrary library(root_.string());
  for (const Case& c : cases) {
    const ImportOutcome o = library.importFile(In(c.file).string(), kLibraryFirstId);
    EXPECT_FALSE(o.ok) << c.file;
    EXPECT_NE(o.error.find(c.reason), std::string::npos) << c.file << ": " << o.error;
    EXPECT_TRUE(Folders(root_).empty()) << c.file;
  }
}

TEST_F(LibraryTest, AFullDiskPartWayRemovesThePartialEntry) {
  // A file-size limit fails the writes the way a full disk does; the limit is lifted at once.
  rlimit before{};
  // The old limit is saved first, because it covers the whole process and has to be put back for
  // the other tests.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  struct sigaction ignore {
  }, old{};
  // Going past the limit raises SIGXFSZ, which by default kills the process. With the signal
  // ignored, the write fails with an error instead, and the import gets to handle it.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
  // Only the soft limit is lowered. The hard limit stays, so an ordinary user can raise the soft
  // one again afterwards.
  rlimit small = before;
  small.rlim_cur = 1 << 20;  // the copy of the audio (8 MB) fails part way
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  SongLibrary library(root_.string());
  const ImportOutcome o = library.importFile(In("groove.wav").string(), kLibraryFirstId);
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::sigaction(SIGXFSZ, &old, nullptr);
  // Checked only after the limit and the signal handler are restored, so a failure report written
  // to a file is not cut short itself.
  EXPECT_FALSE(o.ok);
  EXPECT_NE(o.error.find("not enough room on the disk"), std::string::npos) << o.error;
  // The copy had already begun when it failed, so an empty root shows that the started entry was
  // taken away again.
  EXPECT_TRUE(Folders(root_).empty());
}

TEST_F(LibraryTest, ADamagedEntryIsSkippedWithItsReasonAndTheOthersStay) {
  // Two good songs are imported: the first is damaged in every case, the second must come through
  // each scan.
  SongLibrary library(root_.string());
  const ImportOutcome a = library.importFile(In("groove.wav").string(), kLibraryFirstId);
  const ImportOutcome b = library.importFile(In("other.wav").string(), kLibraryFirstId + 1);
  ASSERT_TRUE(a.ok && b.ok) << a.error << b.error;
  // Importing is slow, so it is done once and each case starts from a copy of the result. The copy
  // lies beside root_, not inside it, where a scan would come across it.
  const fs::path pristine = dir_ / "pristine";
  fs::remove_all(pristine);
  fs::copy(root_, pristine, fs::copy_options::recursive);

  struct Case {
    std::string what, reason;
    // A plain function pointer is enough because none of the lambdas below captures anything; each
    // gets the folder of the entry to damage.
    void (*damage)(const fs::path& entry);
  } cases[] = {
      {"metadata", "cannot be read", [](const fs::path& e) { std::ofstream(e / "song.json") << "{ \"version\": 1, "; }},
      {"beat track gone", "missing", [](const fs::path& e) { fs::remove(e / "beats.json"); }},
      {"audio cut", "changed size", [](const fs::path& e) { fs::resize_file(e / "audio.wav", 1000); }},
      {"beat track garbage", "beat",
       [](const fs::path& e) {
         // The garbage has the same length as the real file, so only its contents can give it
         // away.
         const auto size = fs::file_size(e / "beats.json");
         std::ofstream(e / "beats.json", std::ios::trunc) << std::string(size, 'x');
       }},
  };
  for (const Case& c : cases) {
    fs::remove_all(root_);
    fs::copy(pristine, root_, fs::copy_options::recursive);
    c.damage(root_ / a.song.hash);
    // Taken after the damage, so it lists what the scan finds. Comparing the names again later
    // shows that the scan neither deleted nor added a file.
    const std::vector<std::string> before = Folders(root_ / a.song.hash);
    SongLibrary scanned(root_.string());
    scanned.scan();
    // One song kept and one reason recorded: the damaged entry is reported, not dropped in
    // silence, and it does not stop the scan.
    ASSERT_EQ(scanned.songs().size(), 1u) << c.what;
    EXPECT_EQ(scanned.songs()[0].musicPath, b.song.musicPath) << c.what;
    ASSERT_EQ(scanned.skipped().size(), 1u) << c.what;
    EXPECT_NE(scanned.skipped()[0].find(c.reason), std::string::npos) << c.what << ": " << scanned.skipped()[0];
    EXPECT_EQ(Folders(root_ / a.song.hash), before) << c.what << ": the damaged entry is left as it was";
  }
  fs::remove_all(pristine);
}

TEST_F(LibraryTest, TheWorkerImportsInTheBackgroundAndTheSongJoinsTheTable) {
  SongLibrary library(root_.string());
  library.scan();
  // The table is loaded before anything is imported, so the new song has to join a table already
  // in use, unlike in the first test, where it is merged at load time.
  DataCfg::OnLevelTableLoaded("");
  LibraryImporter importer(library, nullptr);
  std::vector<ImportProgress> progress;
  std::vector<ImportOutcome> outcomes;
  Connection p = importer.onProgress.add([&](const ImportProgress& ip) { progress.push_back(ip); });
  Connection d = importer.onImported.add([&](const ImportOutcome& o) { outcomes.push_back(o); });
  // A good file, a refused one and the first again: the refusal in the middle must not stop the
  // queue, and the repeat must be recognised.
  importer.import({In("groove.wav").string(), In("notes.txt").string(), In("groove.wav").string()});
  // Nothing arrives but through pump(), on the caller's thread; the first pump tells of the
  // first file at once, whether or not the worker has begun.
  EXPECT_TRUE(importer.busy());
  EXPECT_TRUE(outcomes.empty() && progress.empty());
  importer.pump();
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress[0].path, In("groove.wav").string());
  // Two files wait behind the one being reported: notes.txt and the second groove.wav.
  EXPECT_EQ(progress[0].queued, 2);
  // The outcomes may be counted only once the queue has run dry, so a false result ends the test
  // here.
  ASSERT_TRUE(importer.drain(60));
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_TRUE(outcomes[0].ok) << outcomes[0].error;
  EXPECT_FALSE(outcomes[1].ok);
  // The repeat counts as a success, yet the library checked below still holds a single song.
  EXPECT_TRUE(outcomes[2].ok && outcomes[2].alreadyThere);
  EXPECT_FALSE(progress.empty());
  ASSERT_EQ(library.songs().size(), 1u);
  const datatable_level* row = DataCfg::Find(outcomes[0].song.id);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->musicPath, outcomes[0].song.musicPath);
  // The gain found during the import has to reach the row in the table, not just the outcome.
  EXPECT_FLOAT_EQ(row->playbackGain, outcomes[0].song.gain);
}

}  // namespace
}  // namespace rb::library
