// Decoding and conversion of clips: round trips through real WAV and Ogg Vorbis files written
// with libsndfile, the same bytes from memory, and inputs that must fail with a reason.
#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "platform/audio/AudioTestUtil.h"

namespace rb {
namespace {

namespace fs = std::filesystem;

// Safe to call repeatedly: the path stays the same within a process, and creating a folder that
// already exists is not an error.
fs::path tempDir() {
  // One folder per process: the debug and sanitizer suites may run side by side.
  fs::path dir = fs::path(::testing::TempDir()) / ("rb_audio_clip_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir;
}

// TearDown runs once after all tests have finished, so tests may leave their files behind.
// tempDir() recreates the folder if need be, so there is always something to remove.
class RemoveTempDir : public ::testing::Environment {
 public:
  void TearDown() override { fs::remove_all(tempDir()); }
};
// Initialising this constant registers the environment before main runs the tests. GoogleTest
// takes ownership of the object, so it must not be deleted here.
const auto* const kRemoveTempDir = ::testing::AddGlobalTestEnvironment(new RemoveTempDir);

// `pcm` is interleaved, so its size divided by `channels` gives the frame count libsndfile
// expects. A failed ASSERT leaves only this helper; the calling test carries on.
void writeSound(const fs::path& path, const std::vector<float>& pcm, int rate, int channels, int format) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  sf_writef_float(f, pcm.data(), static_cast<sf_count_t>(pcm.size() / channels));
  // Closing completes the file, so it must happen before anything reads the path back.
  sf_close(f);
}

std::vector<char> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `name` serves as file stem, expected clip name and test name suffix, so it may hold only
// letters, digits and underscores.
struct RoundTrip {
  const char* name;
  int format;
  int rate;
  int channels;
  float tolerance;  // largest difference from the ideal 48 kHz stereo tone, away from the ends
};

class ClipRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ClipRoundTrip, DecodesToTheSameToneAt48kStereo) {
  const RoundTrip& c = GetParam();
  const double seconds = 0.5;
  // The mask strips the encoding bits and leaves the container type, so Ogg with Vorbis compares
  // equal to plain Ogg and gets the ".ogg" extension.
  const fs::path path =
      tempDir() / (std::string(c.name) + ((c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG ? ".ogg" : ".wav"));
  writeSound(path, test::sine(440, seconds, c.rate, c.channels), c.rate, c.channels, c.format);

  auto clip = AudioClip::loadFile(path.string());
  ASSERT_TRUE(clip.ok()) << clip.error();
  // The first dereference unwraps the result, the second the pointer it holds. `clip` must outlive
  // this reference.
  const AudioClip& a = **clip;
  EXPECT_EQ(a.name(), c.name);
  EXPECT_EQ(a.sourceSampleRate(), c.rate);
  EXPECT_EQ(a.sourceChannels(), c.channels);
  const int64_t sourceFrames = std::llround(seconds * c.rate);
  // The length must scale with the rate: half a second at 22050 Hz is 11025 frames, and 11025 *
  // 48000 / 22050 gives 24000.
  EXPECT_EQ(a.samples(), std::llround(static_cast<double>(sourceFrames) * 48000.0 / c.rate));
  EXPECT_NEAR(a.length(), seconds, 1e-3);

  const auto ideal = test::sine(440, seconds, 48000, 2);
  float worst = 0;
  // With 24000 output frames, leaving out 256 at each end compares 23488 of them. Frame f of the
  // left channel sits at index f * 2 in the interleaved ideal tone.
  for (int64_t f = 256; f < a.samples() - 256; ++f) {
    worst = std::max(worst, std::fabs(a.sample(f, 0) - ideal[static_cast<std::size_t>(f * 2)]));
    if (c.channels == 1) {
      ASSERT_EQ(a.sample(f, 0), a.sample(f, 1)) << "mono must reach both channels";
    }
  }
  EXPECT_LE(worst, c.tolerance);

  // The same bytes from memory decode to the very same samples.
  const auto bytes = readBytes(path);
  auto fromMemory = AudioClip::loadMemory(bytes.data(), bytes.size(), "memory");
  ASSERT_TRUE(fromMemory.ok()) << fromMemory.error();
  EXPECT_EQ((*fromMemory)->name(), "memory");
  // The counts must match before the comparison below, which reads samples() * 2 floats from both
  // clips and would otherwise run past the shorter one.
  ASSERT_EQ((*fromMemory)->samples(), a.samples());
  EXPECT_TRUE(std::equal(a.data(), a.data() + a.samples() * 2, (*fromMemory)->data()));
}

// Tolerances follow the losses on the way. Float at 48 kHz needs no conversion and must match
// exactly, 16-bit storage allows about one step of 1/32768, resampling from 44.1 kHz gets 0.002,
// and lossy Vorbis gets 0.02.
INSTANTIATE_TEST_SUITE_P(
    Formats, ClipRoundTrip,
    ::testing::Values(RoundTrip{"wav_float_48k_stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 0.f},
                      RoundTrip{"wav_pcm16_48k_mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 1.f / 32000},
                      RoundTrip{"wav_pcm16_44k1_stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 0.002f},
                      RoundTrip{"ogg_48k_stereo", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 2, 0.02f},
                      RoundTrip{"ogg_22k05_mono", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, 0.02f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioClip, BrokenOrMissingInputGivesAnErrorValue) {
  const fs::path dir = tempDir();
  {
    std::ofstream(dir / "garbage.ogg") << "this is not a sound file at all, just some text";
    // The temporary stream creates the file and closes it at once, leaving zero bytes.
    std::ofstream(dir / "empty.wav");
    // A WAV header cut off after its first chunk.
    writeSound(dir / "whole.wav", test::sine(440, 0.1, 48000, 2), 48000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    auto bytes = readBytes(dir / "whole.wav");
    // Twenty bytes end inside the header, before any sample data.
    std::ofstream(dir / "truncated.wav", std::ios::binary).write(bytes.data(), 20);
  }
  // "missing.ogg" is deliberately never created above; the other three exist but cannot be
  // decoded.
  for (const char* name : {"missing.ogg", "garbage.ogg", "empty.wav", "truncated.wav"}) {
    auto clip = AudioClip::loadFile((dir / name).string());
    EXPECT_FALSE(clip.ok()) << name;
    EXPECT_NE(clip.error().find(name), std::string::npos) << "the reason names the file: " << clip.error();
  }
  const char text[] = "RIFF....WAVEfmt nonsense";
  EXPECT_FALSE(AudioClip::loadMemory(text, sizeof text, "bytes").ok());
  EXPECT_FALSE(AudioClip::loadMemory(nullptr, 0, "nothing").ok());

  // Each refused call differs from the accepted last one in a single argument (frames, channels or
  // rate), so a refusal can only come from that value.
  const float one[2] = {0.f, 0.f};
  EXPECT_FALSE(AudioClip::fromSamples("no frames", one, 0, 2, 48000).ok());
  EXPECT_FALSE(AudioClip::fromSamples("no channels", one, 1, 0, 48000).ok());
  EXPECT_FALSE(AudioClip::fromSamples("bad rate", one, 1, 2, 0).ok());
  EXPECT_TRUE(AudioClip::fromSamples("one frame", one, 1, 2, 48000).ok());
}

// Seven seconds come out as 336000 frames at each of the three rates; 44100 Hz, for example,
// supplies 308700 input frames. The rates cover conversion both up and down.
TEST(AudioClip, LongInputsConvertSeamlesslyAcrossSegments) {
  // Long conversions run in segments on several threads; every join must be invisible.
  struct Case {
    int rate;
    double hz;
  };
  for (const Case c : {Case{44100, 1000}, Case{32000, 3000}, Case{96000, 5000}}) {
    const auto pcm = test::sine(c.hz, 7, c.rate, 2);
    auto clip = AudioClip::fromSamples("long", pcm.data(), static_cast<int64_t>(pcm.size() / 2), 2, c.rate);
    ASSERT_TRUE(clip.ok()) << clip.error();
    const AudioClip& a = **clip;
    ASSERT_EQ(a.samples(), 7 * 48000) << c.rate;
    const auto ideal = test::sine(c.hz, 7, 48000, 2);
    float worst = 0;
    int64_t worstAt = 0;
    for (int64_t f = 256; f < a.samples() - 256; ++f) {
      // Index f * 2 + 1 is the right channel, which complements the round trip test's check of the
      // left one against its ideal.
      const float d = std::fabs(a.sample(f, 1) - ideal[static_cast<std::size_t>(f * 2 + 1)]);
      // Keeping the frame of the largest error lets a failure show whether it lies at a join
      // between segments.
      if (d > worst) worst = d, worstAt = f;
    }
    EXPECT_LE(worst, 0.003f) << c.rate << " Hz input, worst at frame " << worstAt;
  }
}

TEST(AudioClip, RefusesInputLongerThanTheCap) {
  // A declared length far beyond any song must not be decoded (nor reserved).
  std::vector<float> pcm(2, 0.f);
  // This is one second past the cap at 8000 Hz, while the buffer holds just two samples. The
  // refusal must therefore rest on the declared count alone, since reading that many frames would
  // overrun the buffer.
  const auto frames = static_cast<int64_t>(AudioClip::kMaxSeconds * 8000) + 8000;
  auto clip = AudioClip::fromSamples("long", pcm.data(), frames, 1, 8000);
  EXPECT_FALSE(clip.ok());
}

}  // namespace
}  // namespace rb
