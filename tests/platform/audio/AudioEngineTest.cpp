// The music clock against a device clock the test moves by hand, and what the engine does when
// that device fails to start, stalls or is removed: silence on the frame clock, then reopening.
#include "platform/audio/AudioEngine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/audio/AudioTestUtil.h"
#include "platform/core/Log.h"

namespace rb {
namespace {

// A sound card whose clock, pulls and faults the test controls.
class ManualDevice final : public AudioDevice {
 public:
  std::string name() const override { return "manual"; }
  Status start(AudioMixer& m) override {
    ++starts;
    if (!startOk) return Status::failure("refused by the test");
    mixer = &m;
    why.clear();  // a reopened device starts sound
    return Status::success();
  }
  void stop() override { mixer = nullptr; }
  int sampleRate() const override { return 48000; }
  int bufferFrames() const override { return 480; }
  double outputLatency() const override { return latency; }
  double clockFrames() const override { return clock; }
  void advance(double) override {}
  std::string fault() const override { return why; }

  // The device asks for `frames` frames at its current clock.
  void pull(int frames) {
    ASSERT_NE(mixer, nullptr) << "pulled while closed";
    out.resize(static_cast<std::size_t>(frames) * 2);
    mixer->render(out.data(), frames, clock);
  }
  bool open() const { return mixer != nullptr; }

  AudioMixer* mixer = nullptr;
  double clock = 0;
  double latency = 0.01;
  bool startOk = true;
  std::string why;
  int starts = 0;
  std::vector<float> out;
};

struct WithManualDevice {
  ManualDevice* device;
  AudioEngine engine;
  explicit WithManualDevice(std::unique_ptr<ManualDevice> d = std::make_unique<ManualDevice>())
      : device(d.get()), engine(std::move(d)) {}
};

TEST(MusicClockInterpolation, MovesWithTheDeviceClockInsideTheRenderedBlock) {
  WithManualDevice w;
  ASSERT_FALSE(w.engine.usesFrameClock());
  AudioSource s = w.engine.createSource("music");
  s.setClip(test::toneClip(440, 5));
  s.play();
  EXPECT_EQ(s.timeSamples(), 0) << "nothing consumed before the first pull";

  w.device->pull(480);
  EXPECT_EQ(s.timeSamples(), 0);
  w.device->clock = 240;
  EXPECT_EQ(s.timeSamples(), 240);
  w.device->clock = 1000;  // the next pull is late: the clock waits at the end of what was rendered
  EXPECT_EQ(s.timeSamples(), 480);
  w.device->pull(480);
  EXPECT_EQ(s.timeSamples(), 480);
  w.device->clock = 1100;
  EXPECT_EQ(s.timeSamples(), 580);
  w.device->clock = 1200;  // an early pull moves the clock on to the new block's start
  w.device->pull(480);
  EXPECT_EQ(s.timeSamples(), 960);
}

TEST(MusicClockInterpolation, NeverRunsBackwardsUnderJitter) {
  WithManualDevice w;
  AudioSource s = w.engine.createSource("music");
  s.setClip(test::toneClip(440, 5));
  const double kPitch = 1.1f;  // the float the source holds
  s.setPitch(1.1f);
  s.play();
  // Pulls arrive early and late around a 480-frame period; reads fall anywhere between two.
  const double jitter[] = {0, 200, -150, 90, -200, 190, 0, -120, 160, -60};
  auto stamp = [&](int i) { return 480.0 * i + jitter[i % 10]; };
  double last = 0;
  int64_t consumed = 0;
  for (int i = 0; i < 200; ++i) {
    w.device->clock = stamp(i);
    w.device->pull(480);
    consumed += 480;
    for (double part : {0.0, 0.3, 0.7, 1.0}) {
      w.device->clock = stamp(i) + part * (stamp(i + 1) - stamp(i));
      const double t = s.time();
      ASSERT_GE(t, last) << "pull " << i << " at " << part;
      ASSERT_LE(t, consumed * kPitch / 48000 + 1e-9);
      last = t;
    }
  }
  EXPECT_NEAR(last, consumed * kPitch / 48000, 1e-6);
}

TEST(MusicClockInterpolation, PauseHoldsTheHeardPositionAndResumesFromIt) {
  WithManualDevice w;
  AudioClipPtr clip = test::indexClip(48000);
  AudioSource s = w.engine.createSource("music");
  s.setClip(clip);
  s.play();
  w.device->pull(480);
  w.device->clock = 200;
  s.pause();
  EXPECT_EQ(s.timeSamples(), 200);
  w.device->clock = 5000;
  w.device->pull(480);
  EXPECT_EQ(s.timeSamples(), 200);
  EXPECT_EQ(w.device->out[0], 0.f) << "paused: silence";
  s.resume();
  w.device->pull(480);
  EXPECT_EQ(w.device->out[0], clip->sample(200, 0)) << "the next sound is the next unheard frame";
}

TEST(AudioEngine, WithoutAnyDeviceTheMusicFollowsTheFrameClock) {
  AudioEngine none(nullptr);
  EXPECT_TRUE(none.usesFrameClock());
  EXPECT_EQ(none.device().name(), "headless");
  EXPECT_FALSE(none.recovering()) << "nothing to reopen";
  AudioSource s = none.createSource("music");
  s.setClip(test::toneClip(440, 3));
  s.play();
  for (int i = 0; i < 60; ++i) none.update(1.0 / 60);
  EXPECT_NEAR(s.time(), 1.0, 1e-9) << "the game stays judgeable without sound";
}

// Like test::indexClip, but long: left holds the thousands of each frame's index, right the
// rest, both well inside the mixer's ±1 limit.
AudioClipPtr longIndexClip(int64_t frames) {
  std::vector<float> pcm(static_cast<std::size_t>(frames * 2));
  for (int64_t f = 0; f < frames; ++f) {
    pcm[static_cast<std::size_t>(f * 2)] = static_cast<float>(f / 1000) * 1e-4f;
    pcm[static_cast<std::size_t>(f * 2 + 1)] = static_cast<float>(f % 1000) * 1e-4f;
  }
  return *AudioClip::fromSamples("long index", pcm.data(), frames, 2, AudioClip::kSampleRate);
}

// The game at 100 frames a second over a device that pulls one 10 ms buffer a frame while it
// is open and `pulling`. Every frame checks that the music clock and the heard clock
// (time − output latency) never go back.
struct Session {
  static constexpr int kBuffer = 480;

  explicit Session(std::unique_ptr<ManualDevice> d = std::make_unique<ManualDevice>())
      : device(d.get()), engine(std::move(d)) {
    music = engine.createSource("music");
    music.setClip(clip);
    music.play();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      if (pulling && device->open()) {
        device->pull(kBuffer);
        ++pulls;
      }
      device->clock += kBuffer;
      engine.update(0.01);
      gameFrames += kBuffer;
      const double t = music.time();
      const double heard = t - engine.outputLatency();
      ASSERT_GE(t, lastTime) << "music clock went back at game frame " << gameFrames;
      ASSERT_GE(heard, lastHeard) << "heard clock went back at game frame " << gameFrames;
      lastTime = t;
      lastHeard = heard;
    }
  }
  // Song seconds the game has played since play().
  double gameTime() const { return gameFrames / 48000.0; }
  // The clip frame the device's last pull began with (the index clip says which it is).
  int64_t lastPulledFrame() const {
    return std::llround(device->out.at(0) / 1e-4f) * 1000 + std::llround(device->out.at(1) / 1e-4f);
  }

  AudioClipPtr clip = longIndexClip(48000 * 120);
  ManualDevice* device;
  AudioEngine engine;
  AudioSource music;
  bool pulling = true;
  int pulls = 0;
  int64_t gameFrames = 0;
  double lastTime = 0, lastHeard = -1;
};

// Log lines written while it lives, read back from a file the log appends to.
struct LogCapture {
  std::string path = ::testing::TempDir() + "rb_audio_engine_log_" + std::to_string(::getpid()) + ".txt";
  LogCapture() {
    std::remove(path.c_str());
    log::setFile(path);
  }
  ~LogCapture() {
    log::setFile("");
    std::remove(path.c_str());
  }
  int count(const std::string& needle) const {
    std::ifstream in(path);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(needle) != std::string::npos;
    return n;
  }
};

TEST(AudioRecovery, StalledOrRemovedDeviceIsReopenedAndTheSongGoesOnInStep) {
  // A stall: the device stops pulling and only later counts as faulty. A removal: the fault
  // comes at once, right after a pull.
  struct Case {
    const char* what;
    int quietFrames;
  };
  for (const Case c : {Case{"stalled", 100}, Case{"removed", 0}}) {
    SCOPED_TRACE(c.what);
    Session s;
    s.frames(200);
    ASSERT_NEAR(s.music.time(), s.gameTime(), 1e-9);

    s.pulling = false;
    s.frames(c.quietFrames);
    if (c.quietFrames > 0) {
      EXPECT_LT(s.music.time(), s.gameTime()) << "nothing is consumed while the device hangs";
    }
    s.device->why = c.what;
    s.frames(1);
    ASSERT_TRUE(s.engine.usesFrameClock());
    EXPECT_FALSE(s.device->open()) << "the lost device is closed";
    EXPECT_NEAR(s.music.time(), s.gameTime(), 1e-9) << "the stall's time is caught up";
    EXPECT_DOUBLE_EQ(s.engine.outputLatency(), 0.01) << "the heard clock keeps the lost device's latency";
    s.pulling = true;
    s.frames(20);
    EXPECT_TRUE(s.engine.usesFrameClock()) << "not retried before its time";
    EXPECT_NEAR(s.music.time(), s.gameTime(), 1e-9) << "silent, the song runs on frame time";

    s.frames(40);
    ASSERT_FALSE(s.engine.usesFrameClock()) << "reopened within a second";
    EXPECT_EQ(s.device->starts, 2);
    EXPECT_TRUE(s.music.isPlaying());
    const int pullsBefore = s.pulls;
    s.frames(10);
    EXPECT_EQ(s.pulls, pullsBefore + 10) << "the mixer is fed again";
    EXPECT_EQ(s.lastPulledFrame(), s.gameFrames - Session::kBuffer) << "the song continues at its position";
    EXPECT_NEAR(s.music.time(), s.gameTime(), 1e-9);
  }
}

TEST(AudioRecovery, NoDeviceToBeHadMeansSilentPlayAndRetriesWithBackoffInOneEpisode) {
  LogCapture logged;
  Session s;
  s.frames(100);
  s.device->why = "removed";
  s.device->startOk = false;
  s.frames(2000);  // 20 s
  EXPECT_TRUE(s.engine.usesFrameClock());
  EXPECT_TRUE(s.engine.recovering());
  EXPECT_NEAR(s.music.time(), s.gameTime(), 1e-9) << "play goes on silent";
  // Tries 0.5, 1.5, 3.5, 7.5 and 15.5 s after the loss: the wait doubles up to 8 s.
  EXPECT_EQ(s.device->starts, 1 + 5);

  s.device->startOk = true;
  s.frames(400);  // the next try is 23.5 s after the loss
  ASSERT_FALSE(s.engine.usesFrameClock()) << "a device that comes back is used again";
  EXPECT_NEAR(s.music.time(), s.gameTime(), 1e-9);
  EXPECT_EQ(s.lastPulledFrame(), s.gameFrames - Session::kBuffer);

  // Failing again before it has played for long is the same episode: no new line, and the
  // next try waits 8 s, not 0.5.
  EXPECT_TRUE(s.engine.recovering());
  s.device->why = "removed";
  s.frames(700);
  EXPECT_TRUE(s.engine.usesFrameClock());
  s.frames(200);
  ASSERT_FALSE(s.engine.usesFrameClock());
  s.frames(300);
  EXPECT_FALSE(s.engine.recovering()) << "two seconds of sound end the episode";

  EXPECT_EQ(logged.count("stopped consuming sound"), 1);
  EXPECT_EQ(logged.count("sound is back"), 1);
  EXPECT_EQ(logged.count("audio"), 3) << "the opening line, the loss and the return";

  // A later loss is a new episode and is retried after 0.5 s again.
  s.device->why = "removed";
  s.frames(60);
  EXPECT_FALSE(s.engine.usesFrameClock());
  EXPECT_EQ(logged.count("stopped consuming sound"), 2);
  EXPECT_NEAR(s.music.time(), s.gameTime(), 1e-9);
}

TEST(AudioRecovery, DeviceThatCannotStartAtLaunchIsRetriedWithoutTheHeardClockSteppingBack) {
  auto d = std::make_unique<ManualDevice>();
  d->startOk = false;
  d->latency = 0.02;
  Session s(std::move(d));
  EXPECT_TRUE(s.engine.usesFrameClock());
  EXPECT_EQ(s.engine.outputLatency(), 0.0);
  s.frames(30);
  s.device->startOk = true;
  s.frames(30);
  ASSERT_FALSE(s.engine.usesFrameClock());
  // The 20 ms buffer would put the heard clock 20 ms back: the song skips them instead.
  EXPECT_EQ(s.lastPulledFrame(), s.gameFrames - Session::kBuffer + 960);
  EXPECT_NEAR(s.music.time() - s.engine.outputLatency(), s.gameTime(), 1e-9);

  // And a reopened device with a longer buffer than the lost one.
  s.device->why = "removed";
  s.device->latency = 0.03;
  s.frames(100);
  ASSERT_FALSE(s.engine.usesFrameClock());
  EXPECT_NEAR(s.music.time() - s.engine.outputLatency(), s.gameTime(), 1e-9);
}

TEST(AudioRecovery, OnlyPlayingSourcesCatchUpAStall) {
  Session s;
  s.frames(50);
  s.music.pause();
  const double paused = s.music.time();
  AudioSource jingle = s.engine.createSource("jingle");
  jingle.setClip(test::indexClip(4800));
  jingle.play();
  s.frames(2);
  s.pulling = false;
  s.frames(100);
  s.device->why = "stalled";
  s.frames(1);
  EXPECT_DOUBLE_EQ(s.music.time(), paused) << "a paused song does not move";
  EXPECT_DOUBLE_EQ(jingle.time(), 0.1) << "a clip that would have ended meanwhile stands at its end";
  s.frames(1);
  EXPECT_FALSE(jingle.isPlaying());
}

}  // namespace
}  // namespace rb
