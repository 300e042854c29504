// Sources on the headless engine: the music clock, seeking, play states, volume, one-shots,
// pitch and the spectrum read-out, all measured on the mixer's real output.
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioTestUtil.h"
#include "platform/audio/AudioVoice.h"

namespace rb {
namespace {

struct Headless {
  AudioEngine engine;
  HeadlessAudioDevice& device = *engine.headlessDevice();
  // The frame loop's own delta type: 1/60 s as a float is not exactly 1/60.
  void frames(int count, float delta = 1.f / 60.f) {
    for (int i = 0; i < count; ++i) engine.update(delta);
  }
};

class MusicClock : public ::testing::TestWithParam<float> {};

TEST_P(MusicClock, TenSecondsOfFramesAreTenSecondsOfSong) {
  const float pitch = GetParam();
  Headless h;
  AudioSource music = h.engine.createSource("music");
  music.setClip(test::toneClip(440, 25));
  music.setPitch(pitch);
  music.play();
  double last = 0;
  for (int i = 0; i < 600; ++i) {
    h.frames(1);
    const double t = music.time();
    ASSERT_GE(t, last) << "frame " << i;
    last = t;
  }
  EXPECT_NEAR(music.time(), 10.0 * pitch, 0.001);
  EXPECT_TRUE(music.isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Pitches, MusicClock, ::testing::Values(1.f, 1.2f, 0.5f));

TEST(AudioSource, ClockFollowsPitchChangesWithoutJumps) {
  Headless h;
  AudioSource music = h.engine.createSource("music");
  music.setClip(test::toneClip(440, 10));
  music.play();
  h.frames(60);
  music.setPitch(1.5f);
  h.frames(60);
  music.setPitch(1.f);
  h.frames(30);
  EXPECT_NEAR(music.time(), 1.0 + 1.5 + 0.5, 0.001);
}

TEST(AudioSource, SeekingLandsOnTheRequestedSample) {
  Headless h;
  AudioClipPtr clip = test::indexClip(48000 * 3);
  AudioSource s = h.engine.createSource("music");
  s.setClip(clip);
  h.device.setCapture(true);

  struct Seek {
    bool bySeconds;
    double seconds;
    int64_t samples;
  };
  for (const Seek& c :
       {Seek{true, 1.25, 60000}, Seek{false, 0, 12345}, Seek{true, 2.0000104, 96000}, Seek{false, 0, 0}}) {
    if (c.bySeconds)
      s.setTime(c.seconds);
    else
      s.setTimeSamples(c.samples);
    EXPECT_EQ(s.timeSamples(), c.samples);
    s.play();
    h.device.clearCaptured();
    h.device.renderFrames(3);
    const auto& out = h.device.captured();
    ASSERT_EQ(out.size(), 6u);
    for (int f = 0; f < 3; ++f) {
      EXPECT_EQ(out[static_cast<std::size_t>(f * 2)], clip->sample(c.samples + f, 0)) << c.samples;
      EXPECT_EQ(out[static_cast<std::size_t>(f * 2 + 1)], clip->sample(c.samples + f, 1)) << c.samples;
    }
    EXPECT_EQ(s.timeSamples(), c.samples + 3);
  }
  // Out of range is clamped to the clip, not wrapped or refused.
  s.setTime(-1);
  EXPECT_EQ(s.timeSamples(), 0);
  s.setTime(99);
  EXPECT_EQ(s.timeSamples(), clip->samples());
}

TEST(AudioSource, SeekWhilePlayingAtAnotherPitchReportsTheTargetAtOnce) {
  Headless h;
  AudioSource s = h.engine.createSource("music");
  s.setClip(test::toneClip(440, 5));
  s.setPitch(1.25f);
  s.play();
  h.frames(30);
  s.setTime(3.0);
  EXPECT_DOUBLE_EQ(s.time(), 3.0);
  h.device.renderFrames(4800);
  EXPECT_NEAR(s.time(), 3.0 + 0.1 * 1.25, 1e-6);
}

TEST(AudioSource, PauseResumeStop) {
  Headless h;
  AudioSource s = h.engine.createSource("music");
  s.setClip(test::toneClip(440, 5));
  EXPECT_FALSE(s.isPlaying());
  s.play();
  h.frames(60);
  EXPECT_NEAR(s.time(), 1.0, 1e-3);

  s.pause();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(s.isPaused());
  h.frames(60);
  EXPECT_NEAR(s.time(), 1.0, 1e-3) << "a paused clock stands still";

  s.resume();
  EXPECT_TRUE(s.isPlaying());
  h.frames(30);
  EXPECT_NEAR(s.time(), 1.5, 1e-3);

  s.play();  // already playing: no restart
  EXPECT_NEAR(s.time(), 1.5, 1e-3);

  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_FALSE(s.isPaused());
  EXPECT_EQ(s.time(), 0.0);
  s.resume();  // resume does not start a stopped source
  EXPECT_FALSE(s.isPlaying());
  s.pause();  // nor does pausing a stopped one make it paused
  EXPECT_FALSE(s.isPaused());
  s.play();
  h.frames(30);
  EXPECT_NEAR(s.time(), 0.5, 1e-3);

  // play() after pause() continues too (the level's resume plays the source).
  s.pause();
  s.play();
  h.frames(30);
  EXPECT_NEAR(s.time(), 1.0, 1e-3);
}

TEST(AudioSource, EndOfClipAndLooping) {
  Headless h;
  AudioSource s = h.engine.createSource("music");
  s.setClip(test::toneClip(440, 1));
  s.play();
  h.frames(90);
  EXPECT_FALSE(s.isPlaying()) << "a clip that ran out stops";
  EXPECT_EQ(s.time(), 0.0);

  s.setLoop(true);
  s.play();
  h.frames(150);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.5, 1e-3);

  // Leaving the loop mid-way keeps the clip position and then ends at the clip's end.
  s.setLoop(false);
  EXPECT_NEAR(s.time(), 0.5, 1e-3);
  h.frames(60);
  EXPECT_FALSE(s.isPlaying());

  // A looping clip at another pitch wraps the same way.
  s.setLoop(true);
  s.setPitch(1.5f);
  s.play();
  h.frames(60);
  EXPECT_NEAR(s.time(), 0.5, 1e-3);
}

TEST(AudioSource, ChangingTheClipStopsAndRewindsButTheSameClipDoesNot) {
  Headless h;
  AudioClipPtr a = test::toneClip(440, 3), b = test::toneClip(220, 3);
  AudioSource s = h.engine.createSource("preview");
  s.setClip(a);
  s.setLoop(true);
  s.play();
  h.frames(60);
  s.setClip(a);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 1.0, 1e-3);
  s.setClip(b);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.time(), 0.0);
  EXPECT_EQ(s.clip(), b);
}

TEST(AudioSource, VolumeZeroSilencesAndVolumeScalesTheOutput) {
  Headless h;
  AudioSource s = h.engine.createSource("music");
  s.setClip(test::constantClip("dc", 0.5f, 48000 * 2));
  s.setVolume(0.f);
  s.play();
  h.device.setCapture(true);
  h.frames(10);
  const auto& out = h.device.captured();
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.f; }));
  EXPECT_NEAR(s.time(), 10 / 60.0, 1e-3) << "silent, but still playing";

  s.setVolume(0.5f);
  h.frames(2);  // the change ramps over one block, then holds
  h.device.clearCaptured();
  h.frames(1);
  for (float v : h.device.captured()) ASSERT_FLOAT_EQ(v, 0.25f);

  s.setVolume(7.f);
  EXPECT_EQ(s.volume(), 1.f);
}

TEST(AudioSource, OneShotMixesOverTheMusic) {
  Headless h;
  AudioSource music = h.engine.createSource("music");
  music.setClip(test::constantClip("music", 0.25f, 48000));
  music.play();
  AudioSource fx = h.engine.createSource("fx");
  AudioClipPtr hit = test::constantClip("hit", 0.5f, 100);
  h.device.setCapture(true);
  fx.playOneShot(hit, 0.5f);
  fx.playOneShot(hit, 0.5f);  // two at once add up
  h.device.renderFrames(200);
  const auto& out = h.device.captured();
  EXPECT_FLOAT_EQ(out[0], 0.75f);
  EXPECT_FLOAT_EQ(out[99 * 2 + 1], 0.75f);
  EXPECT_FLOAT_EQ(out[100 * 2], 0.25f) << "the one-shot ends, the music goes on";
  EXPECT_FALSE(fx.isPlaying()) << "one-shots do not make their source play";
  EXPECT_NEAR(music.time(), 200 / 48000.0, 1e-9) << "nor do they touch the music's clock";

  // stop() cancels a source's one-shots.
  fx.playOneShot(hit);
  fx.stop();
  h.device.clearCaptured();
  h.device.renderFrames(10);
  EXPECT_FLOAT_EQ(h.device.captured()[0], 0.25f);

  // More than the slots allow: the newest still sounds.
  AudioClipPtr longHit = test::constantClip("long", 0.01f, 48000);
  for (int i = 0; i < 40; ++i) fx.playOneShot(longHit);
  h.device.clearCaptured();
  h.device.renderFrames(1);
  EXPECT_NEAR(h.device.captured()[0], 0.25f + 16 * 0.01f, 1e-5);
}

// The player's music and effects volumes: a source's own clip follows the music bus, every
// one-shot (also one over the music's own source, as the level's death sound is) the effects bus;
// the spectrum is read before the buses.
TEST(AudioSource, MusicAndEffectsBusesScaleTheirOwnSoundOnly) {
  Headless h;
  AudioSource music = h.engine.createSource("music");
  music.setClip(test::constantClip("music", 0.4f, 48000 * 2));
  music.play();
  AudioClipPtr hit = test::constantClip("hit", 0.2f, 48000);
  music.playOneShot(hit);
  h.engine.mixer().setBusGains(0.5f, 0.25f);
  h.device.setCapture(true);
  h.device.renderFrames(AudioVoice::kBlockFrames);  // the change ramps over this block
  h.device.clearCaptured();
  h.device.renderFrames(64);
  for (float v : h.device.captured()) ASSERT_FLOAT_EQ(v, 0.4f * 0.5f + 0.2f * 0.25f);

  // Muted music leaves the effects, and the spectrum still shows the song.
  h.engine.mixer().setBusGains(0.f, 1.f);
  h.device.renderFrames(AudioVoice::kBlockFrames);
  h.device.clearCaptured();
  h.device.renderFrames(64);
  for (float v : h.device.captured()) ASSERT_FLOAT_EQ(v, 0.2f);
  std::vector<float> spectrum(1024);
  ASSERT_TRUE(music.getSpectrumData(spectrum.data(), 1024, 0, FftWindow::Rectangular));
  EXPECT_GT(spectrum[0], 0.f) << "the screens' spectrum does not go flat with the music volume";

  // A ramp, not a step: the first frame after a change is still near the old gain.
  h.engine.mixer().setBusGains(1.f, 1.f);
  h.device.clearCaptured();
  h.device.renderFrames(AudioVoice::kBlockFrames);
  EXPECT_LT(h.device.captured()[0], 0.21f);
  EXPECT_FLOAT_EQ(h.device.captured()[(AudioVoice::kBlockFrames - 1) * 2], 0.6f);

  // Out of range and NaN (a damaged setting) are held to 0..1, NaN as full.
  h.engine.mixer().setBusGains(3.f, -1.f);
  EXPECT_EQ(h.engine.mixer().musicGain(), 1.f);
  EXPECT_EQ(h.engine.mixer().effectsGain(), 0.f);
  h.engine.mixer().setBusGains(std::nanf(""), 0.5f);
  EXPECT_EQ(h.engine.mixer().musicGain(), 1.f);
}

struct SpectrumCase {
  float pitch;
  int bins;
  FftWindow window;
  int channel;
};

class Spectrum : public ::testing::TestWithParam<SpectrumCase> {};

TEST_P(Spectrum, ToneAtPitchPeaksAtTheShiftedFrequency) {
  const SpectrumCase& c = GetParam();
  Headless h;
  AudioSource s = h.engine.createSource("preview");
  s.setClip(test::toneClip(440, 2));
  s.setPitch(c.pitch);
  s.play();
  h.frames(30);
  std::vector<float> spectrum(static_cast<std::size_t>(c.bins));
  ASSERT_TRUE(s.getSpectrumData(spectrum.data(), c.bins, c.channel, c.window));
  const double binHz = 24000.0 / c.bins;
  const double expected = 440.0 * c.pitch;
  EXPECT_NEAR(test::peakBin(spectrum) * binHz, expected, binHz);
  // Scale: a sine of amplitude 0.5 reads about 0.25 at its peak (less when it falls between bins).
  EXPECT_GT(spectrum[static_cast<std::size_t>(test::peakBin(spectrum))],
            c.window == FftWindow::Hamming ? 0.12f : 0.08f);
  EXPECT_LT(spectrum[static_cast<std::size_t>(test::peakBin(spectrum))], 0.26f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Spectrum,
                         ::testing::Values(SpectrumCase{1.1f, 8192, FftWindow::Hamming, 0},
                                           SpectrumCase{1.1f, 8192, FftWindow::Rectangular, 1},
                                           SpectrumCase{1.1f, 1024, FftWindow::Hamming, 1},
                                           SpectrumCase{1.f, 4096, FftWindow::Hamming, 0},
                                           SpectrumCase{0.5f, 8192, FftWindow::Hamming, 0},
                                           SpectrumCase{2.f, 64, FftWindow::Rectangular, 1}));

TEST(AudioSource, SpectrumFollowsVolumeAndRefusesBadArguments) {
  Headless h;
  AudioSource s = h.engine.createSource("preview");
  s.setClip(test::toneClip(1000, 2));
  s.setVolume(0.f);
  s.play();
  h.frames(20);
  std::vector<float> spectrum(1024, -1.f);
  ASSERT_TRUE(s.getSpectrumData(spectrum.data(), 1024, 0, FftWindow::Rectangular));
  EXPECT_TRUE(std::all_of(spectrum.begin(), spectrum.end(), [](float v) { return v == 0.f; }))
      << "a muted preview shows a flat spectrum";

  for (int bins : {100, 32, 16384}) {
    std::vector<float> out(static_cast<std::size_t>(bins), -1.f);
    EXPECT_FALSE(s.getSpectrumData(out.data(), bins, 0, FftWindow::Hamming)) << bins;
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.f; }));
  }
  EXPECT_FALSE(s.getSpectrumData(spectrum.data(), 1024, 2, FftWindow::Hamming));

  AudioSource detached;
  EXPECT_FALSE(detached.getSpectrumData(spectrum.data(), 1024, 0, FftWindow::Hamming));
  detached.play();
  detached.setTime(3);
  EXPECT_FALSE(detached.isPlaying());
  EXPECT_EQ(detached.time(), 0.0);
}

TEST(AudioSource, OutlivesItsEngine) {
  AudioSource s;
  {
    AudioEngine engine;
    s = engine.createSource("music");
    s.setClip(test::toneClip(440, 1));
    s.play();
    engine.update(0.5);
  }
  EXPECT_NEAR(s.time(), 0.5, 1e-9);
  s.stop();
  EXPECT_FALSE(s.isPlaying());
}

}  // namespace
}  // namespace rb
