// The SDL device on SDL's own dummy and disk drivers (no sound card needed) and on a driver
// that does not exist. The driver is always named here: left alone SDL would guess.
#include "platform/audio/SdlAudioDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioTestUtil.h"

namespace rb {
namespace {

// Runs `seconds` of real time through the engine at about 100 frames a second.
void runFor(AudioEngine& engine, AudioSource& s, double seconds, double* lastTime = nullptr) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  double last = 0;
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    engine.update(0.01);
    const double t = s.time();
    ASSERT_GE(t, last);
    last = t;
  }
  if (lastTime) *lastTime = last;
}

TEST(SdlAudioDevice, DummyDriverPlaysAndTheClockAdvances) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioEngine engine(std::make_unique<SdlAudioDevice>());
  ASSERT_FALSE(engine.usesFrameClock()) << "the dummy driver opens";
  EXPECT_EQ(engine.device().name(), "SDL audio (dummy)");
  EXPECT_EQ(engine.device().sampleRate(), 48000);
  EXPECT_GE(engine.device().bufferFrames(), 256);
  EXPECT_NEAR(engine.outputLatency(), engine.device().bufferFrames() / 48000.0, 1e-9);

  AudioSource s = engine.createSource("music");
  s.setClip(test::toneClip(440, 5));
  s.play();
  double t = 0;
  runFor(engine, s, 0.4, &t);
  EXPECT_FALSE(engine.usesFrameClock()) << "a healthy device is kept";
  EXPECT_GT(t, 0.1);
  EXPECT_LT(t, 1.0);
  const auto& sdl = static_cast<const SdlAudioDevice&>(engine.device());
  EXPECT_GT(sdl.callbacks(), 5);
  EXPECT_GT(sdl.measuredCallbackPeriod(), 0.0);
}

TEST(SdlAudioDevice, DiskDriverReceivesTheMix) {
  const auto file =
      std::filesystem::path(::testing::TempDir()) / ("rb_sdl_disk_audio_" + std::to_string(getpid()) + ".raw");
  std::filesystem::remove(file);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    AudioEngine engine(std::make_unique<SdlAudioDevice>());
    ASSERT_FALSE(engine.usesFrameClock());
    AudioSource s = engine.createSource("music");
    s.setClip(test::toneClip(440, 5, 0.5f));
    s.setLoop(true);
    s.play();
    runFor(engine, s, 0.3);
  }
  struct Remove {
    std::filesystem::path p;
    ~Remove() { std::filesystem::remove(p); }
  } cleanup{file};
  // The disk driver stores the device format as it is: float stereo.
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 4096u * 8);
  const auto* samples = reinterpret_cast<const float*>(bytes.data());
  const std::size_t n = bytes.size() / sizeof(float);
  // Skip the first buffers (written before play() reached the mixer); a 0.5 sine has RMS 0.354.
  EXPECT_NEAR(test::rms(samples + n / 2, n / 2), 0.354, 0.02);
}

TEST(SdlAudioDevice, MissingDriverMeansSilenceOnTheFrameClock) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  AudioEngine engine(std::make_unique<SdlAudioDevice>());
  EXPECT_TRUE(engine.usesFrameClock());
  AudioSource s = engine.createSource("music");
  s.setClip(test::toneClip(440, 3));
  s.play();
  for (int i = 0; i < 120; ++i) engine.update(1.0 / 60);
  EXPECT_NEAR(s.time(), 2.0, 1e-9);
}

}  // namespace
}  // namespace rb
