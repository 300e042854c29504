// The music clock against a device clock the test moves by hand, and the engine's fallback to
// the frame clock when a device fails to start or stops consuming sound.
#include "platform/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioTestUtil.h"

namespace rb {
namespace {

// A sound card whose clock and pulls the test controls.
class ManualDevice final : public AudioDevice {
 public:
  std::string name() const override { return "manual"; }
  Status start(AudioMixer& m) override {
    if (!startOk) return Status::failure("refused by the test");
    mixer = &m;
    return Status::success();
  }
  void stop() override { mixer = nullptr; }
  int sampleRate() const override { return 48000; }
  int bufferFrames() const override { return 480; }
  double outputLatency() const override { return 0.01; }
  double clockFrames() const override { return clock; }
  void advance(double) override {}
  bool healthy() const override { return isHealthy; }

  // The device asks for `frames` frames at its current clock.
  void pull(int frames) {
    out.resize(static_cast<std::size_t>(frames) * 2);
    mixer->render(out.data(), frames, clock);
  }

  AudioMixer* mixer = nullptr;
  double clock = 0;
  bool startOk = true;
  bool isHealthy = true;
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

TEST(AudioEngine, FallsBackToTheFrameClockWhenThereIsNoDevice) {
  auto refusing = std::make_unique<ManualDevice>();
  refusing->startOk = false;
  AudioEngine failed(std::move(refusing));
  AudioEngine none(nullptr);
  for (AudioEngine* e : {&failed, &none}) {
    EXPECT_TRUE(e->usesFrameClock());
    EXPECT_EQ(e->device().name(), "headless");
    AudioSource s = e->createSource("music");
    s.setClip(test::toneClip(440, 3));
    s.play();
    for (int i = 0; i < 60; ++i) e->update(1.0 / 60);
    EXPECT_NEAR(s.time(), 1.0, 1e-9) << "the game stays judgeable without sound";
  }
}

TEST(AudioEngine, DeviceThatStopsConsumingIsReplacedWithoutLosingThePosition) {
  WithManualDevice w;
  AudioSource s = w.engine.createSource("music");
  s.setClip(test::toneClip(440, 5));
  s.play();
  for (int i = 0; i < 100; ++i) {
    w.device->clock = 480.0 * i;
    w.device->pull(480);
  }
  w.device->clock += 240;
  const double heard = s.time();
  EXPECT_NEAR(heard, (99 * 480 + 240) / 48000.0, 1e-9);

  w.device->isHealthy = false;
  w.engine.update(0.25);
  ASSERT_TRUE(w.engine.usesFrameClock());
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), heard + 0.25, 1e-6);
}

}  // namespace
}  // namespace rb
