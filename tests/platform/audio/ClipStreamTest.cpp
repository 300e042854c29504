// Streamed clips against their decoded twins: the same Ogg Vorbis bytes loaded both ways must
// sound the same and keep the same clock through everything the game does to its music (start,
// pause and resume, revive rewinds, seeks ahead, endless loops, pitch), while holding a few
// megabytes instead of the whole song as floats.
#include "platform/audio/ClipStream.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioTestUtil.h"
#include "platform/audio/OggTestUtil.h"
#include "platform/core/Log.h"

namespace rb {
namespace {

// Members are built in this order: the engine first, then the reference to its headless device,
// then a source made by that engine, so moving a line would use something not yet built. Capture
// goes on in the constructor, so the first mixed frame is already kept.
struct Side {
  AudioEngine engine;
  HeadlessAudioDevice& device = *engine.headlessDevice();
  AudioSource source = engine.createSource("music");
  Side() { device.setCapture(true); }
};

// A clip that does not load is recorded as a test failure with the loader's error text, and null
// comes back. The callers assert on the pointer before they use it.
AudioClipPtr load(const std::string& bytes, ClipStorage storage) {
  auto clip = AudioClip::loadMemory(bytes.data(), bytes.size(), "song", storage);
  EXPECT_TRUE(clip.ok()) << clip.error();
  return clip.ok() ? *clip : nullptr;
}

// Plays the streamed and the decoded clip side by side through the same steps and compares
// every mixed sample, the clock, the play state and the spectrum after each.
class Twins {
 public:
  Twins(AudioClipPtr streamed, AudioClipPtr decoded) {
    a_.source.setClip(std::move(streamed));
    b_.source.setClip(std::move(decoded));
  }
  // Runs the same operation on each source in turn. Lambdas passed in should act only on the
  // source they are given, because they run twice.
  void both(const std::function<void(AudioSource&)>& op) {
    op(a_.source);
    op(b_.source);
  }
  // Each step clears the capture first, so a mismatch is counted from the start of that step. The
  // sources keep their state between steps, so a step begins wherever the one before it left the
  // song. One frame is 1/60 s: 100 frames are about 1.67 s.
  void play(int frames, const std::string& step) {
    for (Side* s : {&a_, &b_}) {
      s->device.clearCaptured();
      for (int i = 0; i < frames; ++i) s->engine.update(1.f / 60.f);
    }
    const auto& x = a_.device.captured();
    const auto& y = b_.device.captured();
    // Equal lengths must hold before std::mismatch, which walks y for as many samples as x has.
    // The ASSERT leaves only this method; the test that called it goes on to its next step.
    ASSERT_EQ(x.size(), y.size()) << step;
    const auto diff = std::mismatch(x.begin(), x.end(), y.begin());
    // Captured samples are interleaved stereo, so dividing the offset by 2 reports a frame number:
    // samples 200 and 201 both belong to frame 100.
    EXPECT_TRUE(diff.first == x.end()) << step << ": first differing sample " << (diff.first - x.begin()) / 2 << " of "
                                       << x.size() / 2;
    EXPECT_EQ(a_.source.timeSamples(), b_.source.timeSamples()) << step;
    EXPECT_EQ(a_.source.isPlaying(), b_.source.isPlaying()) << step;
    std::vector<float> sa(1024), sb(1024);
    // The spectrum is read through the source rather than from the capture, so this covers a
    // second way of getting at the clip's samples.
    a_.source.getSpectrumData(sa.data(), 1024, 1, FftWindow::Hamming);
    b_.source.getSpectrumData(sb.data(), 1024, 1, FftWindow::Hamming);
    EXPECT_EQ(sa, sb) << step;
    // Keeps the loudest step of the run. Two silent sides would pass each comparison above, so
    // callers can use this to prove there was something to compare.
    heard_ = std::max(heard_, test::rms(x.data(), x.size()));
  }
  bool playing() const { return a_.source.isPlaying(); }
  double loudest() const { return heard_; }

 private:
  Side a_, b_;
  double heard_ = 0;
};

struct StreamCase {
  const char* name;
  int rate;
  int channels;
};

class StreamedClip : public ::testing::TestWithParam<StreamCase> {};

// The steps form one long session, not separate cases: pitch, loop and position carry over, so
// adding or moving a step changes what the later ones test.
TEST_P(StreamedClip, SoundsAndCountsLikeTheDecodedClipThroughEverythingThePlayerDoes) {
  const StreamCase& c = GetParam();
  const std::string bytes = test::encodeOgg(test::musicLike(6.0, c.rate, c.channels), c.rate, c.channels);
  ASSERT_FALSE(bytes.empty());
  AudioClipPtr streamed = load(bytes, ClipStorage::Streamed);
  AudioClipPtr decoded = load(bytes, ClipStorage::Decoded);
  ASSERT_TRUE(streamed && decoded);
  ASSERT_TRUE(streamed->streamed());
  ASSERT_FALSE(decoded->streamed());
  // The streamed clip must know its exact length up front, because the seeks below are measured
  // back from the end and both clocks have to wrap or stop at the same frame.
  ASSERT_EQ(streamed->samples(), decoded->samples());
  EXPECT_EQ(streamed->sourceSampleRate(), c.rate);
  EXPECT_EQ(streamed->sourceChannels(), c.channels);
  const double end = streamed->length();

  Twins t(streamed, decoded);
  t.both([](AudioSource& s) { s.play(); });
  t.play(100, "from the start, over the first segments' joins");
  t.both([](AudioSource& s) { s.pause(); });
  t.play(10, "paused");
  t.both([](AudioSource& s) { s.resume(); });
  t.play(20, "resumed");
  t.both([](AudioSource& s) {
    s.setTime(0.7);
    s.play();
  });
  t.play(30, "rewound as a revive does");
  // Starting 0.8 s before the end, the 60 frames below last 1 s, so the song wraps and plays about
  // 0.2 s of its beginning.
  t.both([&](AudioSource& s) {
    s.setTime(end - 0.8);
    s.setLoop(true);
  });
  t.play(60, "ahead and looping over the end");
  t.both([](AudioSource& s) { s.setPitch(1.25f); });
  t.play(50, "raised pitch");
  // At pitch 1.25, 40 frames (0.67 s) use up about 0.83 s of song, which passes the loop point 0.5
  // s ahead by about a third of a second.
  t.both([&](AudioSource& s) { s.setTime(end - 0.5); });
  t.play(40, "raised pitch over the loop's end");
  // At pitch 0.8 the last 0.4 s of song take 0.5 s, or 30 frames. The 40 played below therefore
  // run past the end with looping off, which is why the source must report that it stopped.
  t.both([&](AudioSource& s) {
    s.setPitch(0.8f);
    s.setLoop(false);
    s.setTime(end - 0.4);
  });
  t.play(40, "lowered pitch to the end");
  EXPECT_FALSE(t.playing()) << "the song ended";
  t.both([](AudioSource& s) { s.play(); });
  t.play(30, "started again after its end");
  t.both([](AudioSource& s) {
    s.stop();
    s.setPitch(1.f);
    s.play();
  });
  t.play(20, "stopped and played");
  EXPECT_GT(t.loudest(), 0.05) << "the comparison heard music, not two silences";
}

// The name field becomes the end of the test's name, where GoogleTest accepts only letters, digits
// and underscores; hence "44k1" instead of "44.1k".
INSTANTIATE_TEST_SUITE_P(Sources, StreamedClip,
                         ::testing::Values(StreamCase{"48k_stereo", 48000, 2}, StreamCase{"44k1_stereo", 44100, 2},
                                           StreamCase{"22k05_mono", 22050, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Goes through a temporary file and removes it again. The process id in the name keeps test
// processes running at the same time apart. An empty result means the file could not be opened for
// writing, which the caller checks.
std::string wavBytes(const std::vector<float>& pcm, int rate, int channels) {
  const std::string path = ::testing::TempDir() + "rb_clip_stream_" + std::to_string(::getpid()) + ".wav";
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return {};
  // sf_writef_float counts frames, not single samples, so the sample count is divided by the
  // channels.
  sf_writef_float(f, pcm.data(), static_cast<sf_count_t>(pcm.size() / static_cast<std::size_t>(channels)));
  // Closing comes before reading back, because libsndfile completes the file and its header on
  // close.
  sf_close(f);
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::remove(path.c_str());
  return bytes;
}

TEST(StreamedClip, LongOggStreamsAndEverythingElseDecodes) {
  const std::string shortOgg = test::encodeOgg(test::musicLike(3, 48000, 2), 48000, 2);
  const std::string longOgg = test::encodeOgg(test::musicLike(AudioClip::kStreamFromSeconds + 1, 48000, 2), 48000, 2);
  const std::string oddRate = test::encodeOgg(test::musicLike(3, 44101, 2), 44101, 2);
  const std::string wav = wavBytes(test::musicLike(3, 48000, 2), 48000, 2);
  // The cases hold references to the strings above, which saves copying the long file but means
  // those strings must outlive the table.
  struct Case {
    const char* what;
    const std::string& bytes;
    ClipStorage storage;
    bool streams;
  } cases[] = {
      {"a long song", longOgg, ClipStorage::Auto, true},
      {"a short sound", shortOgg, ClipStorage::Auto, false},
      {"a short sound asked to stream", shortOgg, ClipStorage::Streamed, true},
      {"a song asked to decode", longOgg, ClipStorage::Decoded, false},
      {"WAV (not Ogg Vorbis)", wav, ClipStorage::Streamed, false},
      {"a rate that converts in one piece", oddRate, ClipStorage::Streamed, false},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.what;
    AudioClipPtr clip = load(c.bytes, c.storage);
    // Each case is also loaded fully decoded, as the yardstick for its length and, where it did
    // not stream, for its samples.
    AudioClipPtr whole = load(c.bytes, ClipStorage::Decoded);
    ASSERT_TRUE(clip && whole) << c.what;
    EXPECT_EQ(clip->streamed(), c.streams) << c.what;
    EXPECT_EQ(clip->samples(), whole->samples()) << c.what;
    if (c.streams) {
      // A streamed clip has no whole sample array to point at, so code that reads data() directly
      // must handle null.
      EXPECT_EQ(clip->data(), nullptr) << c.what;
      EXPECT_LE(clip->memoryBytes(), c.bytes.size() + 64) << c.what << ": the encoded bytes only";
    } else {
      EXPECT_TRUE(std::equal(whole->data(), whole->data() + whole->samples() * 2, clip->data())) << c.what;
    }
  }
  // A streamed clip is music: it is not mixed in as an effect.
  Side s;
  // The bed is a clip of zeros, so a one-shot that got into the mix would be the only sound there,
  // and the level must be exactly 0.
  s.source.setClip(test::constantClip("bed", 0.f, 48000));
  s.source.play();
  s.source.playOneShot(load(shortOgg, ClipStorage::Streamed));
  s.engine.update(0.1f);
  EXPECT_EQ(test::rms(s.device.captured().data(), s.device.captured().size()), 0.0);
}

// The window the audio thread reads: it never decodes there, holds three segments at most and
// hands over exactly the decoded samples.
TEST(ClipStream, TheReaderOnlyReadsWhatTheDecoderHandedOver) {
  const std::string bytes = test::encodeOgg(test::musicLike(6, 48000, 2), 48000, 2);
  AudioClipPtr clip = load(bytes, ClipStorage::Streamed);
  AudioClipPtr whole = load(bytes, ClipStorage::Decoded);
  ASSERT_TRUE(clip && whole);
  const int64_t seg = SegmentPlan::kSegmentFrames;
  ClipStream stream(clip);  // no worker: nothing decodes unless asked
  ASSERT_TRUE(stream.ok());
  // A null pointer counts as a mismatch, so this also checks that the stretch is present.
  // Positions are in frames and the data is stereo, hence the factor 2.
  auto same = [&](int64_t frame, int64_t frames, const float* got) {
    return got && std::equal(got, got + frames * 2, whole->data() + frame * 2);
  };

  int64_t n = 0;
  EXPECT_EQ(stream.read(10, n), nullptr) << "the reader does not decode";
  EXPECT_EQ(n, seg - 10) << "but says how far the missing stretch goes";
  ASSERT_TRUE(stream.decodeAt(10));
  EXPECT_TRUE(same(10, n, stream.read(10, n)));
  EXPECT_TRUE(stream.decodeAhead()) << "the next segment";
  EXPECT_FALSE(stream.decodeAhead()) << "nothing else is wanted yet";
  // Reading in segment 1 moves the reader on, which is what makes segment 2 wanted by the next
  // decodeAhead.
  EXPECT_TRUE(same(seg + 5, seg - 5, stream.read(seg + 5, n)));
  EXPECT_EQ(n, seg - 5);

  // Reading on: the window moves with the reader and lets go of what lies behind.
  EXPECT_TRUE(stream.decodeAhead());
  EXPECT_TRUE(same(2 * seg, seg, stream.read(2 * seg, n)));
  // Before this call the window holds segments 0, 1 and 2, with the reader in 2. Segment 3 needs a
  // slot; 0 stays as the target of the last seek, so 1 gives way and 0, 2 and 3 remain.
  EXPECT_TRUE(stream.decodeAhead());
  EXPECT_FALSE(stream.decodeAhead());
  EXPECT_EQ(stream.read(seg, n), nullptr) << "segment 1 made room for segment 3";
  EXPECT_TRUE(same(3 * seg, seg, stream.read(3 * seg, n)));
  EXPECT_NE(stream.read(10, n), nullptr) << "the last seek's target is kept";

  // The budget is kSlots segments of stereo floats, with 4096 bytes on top for bookkeeping.
  EXPECT_LE(stream.memoryBytes(), std::size_t(ClipStream::kSlots * seg * 2 * sizeof(float)) + 4096);

  // The last segment is short, and the one decoded after it is the first: a song that ends is
  // often started again.
  ClipStream fresh(clip);
  const int64_t last = clip->samples() - 100;
  ASSERT_TRUE(fresh.decodeAt(last));
  EXPECT_TRUE(same(last, 100, fresh.read(last, n)));
  EXPECT_EQ(n, 100);
  EXPECT_EQ(fresh.read(0, n), nullptr);
  // The probe of frame 0 above was a read too and moved the reader there. Reading the tail again
  // puts it back in the last segment, so the decodeAhead below has to choose segment 0 as what
  // follows the end.
  fresh.read(last, n);
  EXPECT_TRUE(fresh.decodeAhead());
  EXPECT_TRUE(same(0, seg, fresh.read(0, n)));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's allocator keeps its own books (the C library's then reports nothing).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  // uordblks counts bytes in use inside malloc's arenas and hblkhd those in blocks mapped on their
  // own. Large buffers such as a decoded song usually land in the second, so leaving it out would
  // hide them.
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// A built-in song of about two minutes: a few megabytes streamed with a source playing it,
// against over forty decoded; and the two sound the same where the game seeks in it.
TEST(StreamedClip, ASongPlayingHoldsAFewMegabytes) {
  namespace fs = std::filesystem;
  fs::path song;
  for (const auto& e : fs::directory_iterator(fs::path(RB_AUDIO_CONTENT_DIR) / "songs"))
    if (e.path().extension() == ".ogg" && (song.empty() || e.file_size() > fs::file_size(song))) song = e.path();
  ASSERT_FALSE(song.empty());

  const std::size_t before = heapInUse();
  auto streamed = AudioClip::loadFile(song.string());
  ASSERT_TRUE(streamed.ok()) << streamed.error();
  ASSERT_TRUE((*streamed)->streamed()) << "a song streams by default";
  EXPECT_GT((*streamed)->length(), 100.0);
  Side side;
  side.source.setClip(*streamed);
  side.source.setTime(60);
  side.source.play();
  // One second of playing lets the stream fill its window before the heap is measured. The figure
  // also includes the engine and its growing capture, not just the clip.
  for (int i = 0; i < 60; ++i) side.engine.update(1.f / 60.f);
  const double streamedMb = double(heapInUse() - before) / 1e6;
  EXPECT_LT(streamedMb, 6.0);

  // A new baseline, so the decoded figure does not include the streamed clip and its engine, which
  // are still alive.
  const std::size_t beforeDecoded = heapInUse();
  auto decoded = AudioClip::loadFile(song.string(), ClipStorage::Decoded);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  const double decodedMb = double(heapInUse() - beforeDecoded) / 1e6;
  // A lower bound guards the measurement itself: 100 s of stereo floats at 48000 Hz would be 100 *
  // 48000 * 8 bytes, or 38.4 MB. If the heap count missed large blocks, the streamed limit above
  // would pass for nothing.
  EXPECT_GT(decodedMb, 35.0) << "the measure sees a decoded song";
  std::printf("two-minute song: %.1f MB streamed and playing, %.1f MB decoded\n", streamedMb, decodedMb);

  Twins t(*streamed, *decoded);
  for (double at : {0.0, 47.3, (*decoded)->length() - 1.0}) {
    t.both([&](AudioSource& s) {
      s.setTime(at);
      s.play();
    });
    t.play(40, "the song at " + std::to_string(at) + " s");
  }
}

// Damage the first packets do not show plays as silence, once logged, and the clock goes on.
TEST(StreamedClip, DamageLaterInTheFileIsSilenceAndSaidOnce) {
  std::string bytes = test::encodeOgg(test::musicLike(6, 48000, 2), 48000, 2);
  // The damage starts halfway in, so the headers and first packets stay intact and the clip still
  // loads as streamed.
  for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 4000; ++i) bytes[i] = char(i * 7);
  AudioClipPtr clip = load(bytes, ClipStorage::Streamed);
  ASSERT_TRUE(clip && clip->streamed());

  const std::string path = ::testing::TempDir() + "rb_clip_stream_log_" + std::to_string(::getpid()) + ".txt";
  // A log left behind by an earlier run would add its lines to the count below.
  std::remove(path.c_str());
  log::setFile(path);
  Side s;
  s.source.setClip(clip);
  s.source.play();
  int frames = 0;
  // A six-second song should take about 360 frames. The cap of 600 makes a clip that never ends
  // fail the length check instead of hanging the test.
  for (; s.source.isPlaying() && frames < 600; ++frames) s.engine.update(1.f / 60.f);
  log::setFile("");
  EXPECT_NEAR(frames / 60.0, clip->length(), 0.05) << "played to its end in its own time";
  std::ifstream in(path);
  int said = 0;
  for (std::string line; std::getline(in, line);) said += line.find("is damaged") != std::string::npos;
  std::remove(path.c_str());
  EXPECT_GE(said, 1);
  EXPECT_LE(said, 2) << "once for each segment it spoils, not every frame";
}

}  // namespace
}  // namespace rb
