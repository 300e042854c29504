// The SDL device on SDL's own dummy and disk drivers (no sound card needed) and on a driver
// that does not exist, and the engine reopening it after a stall or a removal. The driver is
// always named here: left alone SDL would guess.
#include "platform/audio/SdlAudioDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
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

using SteadyClock = std::chrono::steady_clock;

double secondsSince(SteadyClock::time_point t) { return std::chrono::duration<double>(SteadyClock::now() - t).count(); }

// The game's frame loop: about 100 frames a second, each updating the engine with the real
// time since the last, and the music clock checked never to go back.
struct FrameLoop {
  AudioEngine& engine;
  AudioSource& music;
  SteadyClock::time_point played = SteadyClock::now();
  SteadyClock::time_point last = played;
  double lastTime = 0;

  // Runs until `done` or for at most `seconds`; returns whether `done` came.
  template <typename Done>
  bool runUntil(double seconds, Done done) {
    const auto end = SteadyClock::now() + std::chrono::duration<double>(seconds);
    while (SteadyClock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const auto now = SteadyClock::now();
      engine.update(std::chrono::duration<double>(now - last).count());
      last = now;
      const double t = music.time();
      EXPECT_GE(t, lastTime) << "the music clock went back";
      lastTime = t;
      if (done()) return true;
    }
    return false;
  }
  void runFor(double seconds) {
    runUntil(seconds, [] { return false; });
  }
  // How far the song is ahead of the real time since it started playing.
  double lead() const { return music.time() - secondsSince(played); }
};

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
  FrameLoop loop{engine, s};
  loop.runFor(0.4);
  EXPECT_FALSE(engine.usesFrameClock()) << "a healthy device is kept";
  EXPECT_GT(s.time(), 0.1);
  EXPECT_LT(s.time(), 1.0);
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
    FrameLoop{engine, s}.runFor(0.3);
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

// What a lost device looks like through SDL itself: its thread stuck (a test thread holds the
// device's lock, so no callback runs and closing waits for it), or SDL's device-removed event,
// followed by reopening on a driver that fails and then on one that works.
TEST(SdlAudioRecovery, StalledDeviceIsClosedAndReopenedInStep) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudioDevice::Options options;
  options.stallSeconds = 0.25;
  auto owned = std::make_unique<SdlAudioDevice>(options);
  SdlAudioDevice* sdl = owned.get();
  AudioEngine engine(std::move(owned));
  ASSERT_FALSE(engine.usesFrameClock());
  AudioSource s = engine.createSource("music");
  s.setClip(test::toneClip(440, 10));
  s.play();
  FrameLoop loop{engine, s};
  loop.runFor(0.3);
  const double leadBefore = loop.lead();

  const uint32_t id = sdl->sdlDevice();
  std::atomic<bool> locked{false};
  std::thread staller([id, &locked] {
    SDL_LockAudioDevice(id);
    locked = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    SDL_UnlockAudioDevice(id);
  });
  while (!locked) std::this_thread::yield();
  const bool lost = loop.runUntil(2.0, [&] { return engine.usesFrameClock(); });
  staller.join();
  ASSERT_TRUE(lost) << "the stall is noticed";
  EXPECT_EQ(sdl->sdlDevice(), 0u) << "and the stuck device closed";
  loop.runFor(0.05);  // the next frame counts the time spent waiting for the close
  EXPECT_NEAR(loop.lead(), leadBefore, 0.05) << "the song caught up with the time it stood still";

  ASSERT_TRUE(loop.runUntil(2.0, [&] { return !engine.usesFrameClock(); })) << "reopened";
  EXPECT_NE(sdl->sdlDevice(), 0u);
  const int64_t rendered = engine.mixer().framesRendered();
  loop.runFor(0.3);
  EXPECT_GT(sdl->callbacks(), 5);
  EXPECT_GT(engine.mixer().framesRendered(), rendered + 4800) << "the mixer is fed again";
  EXPECT_NEAR(loop.lead(), leadBefore, 0.08) << "the song goes on in step";
}

TEST(SdlAudioRecovery, RemovedDeviceWaitsSilentlyForADriverThatOpens) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The game's input layer runs SDL's event queue; SDL posts the removal there.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  struct QuitEvents {
    ~QuitEvents() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
  } quitEvents;
  auto owned = std::make_unique<SdlAudioDevice>();
  SdlAudioDevice* sdl = owned.get();
  AudioEngine engine(std::move(owned));
  ASSERT_FALSE(engine.usesFrameClock());
  AudioSource s = engine.createSource("music");
  s.setClip(test::toneClip(440, 10));
  s.play();
  FrameLoop loop{engine, s};
  loop.runFor(0.3);

  SDL_Event removed{};
  removed.type = SDL_AUDIODEVICEREMOVED;
  removed.adevice.which = sdl->sdlDevice() + 1;  // another device's removal is not ours
  SDL_PushEvent(&removed);
  loop.runFor(0.1);
  EXPECT_FALSE(engine.usesFrameClock());
  removed.adevice.which = sdl->sdlDevice();
  SDL_PushEvent(&removed);
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  ASSERT_TRUE(loop.runUntil(0.1, [&] { return engine.usesFrameClock(); })) << "the removal is noticed";
  const double silentFrom = s.time();
  loop.runFor(1.0);  // the first try, after 0.5 s, finds no driver
  EXPECT_TRUE(engine.usesFrameClock());
  EXPECT_NEAR(s.time() - silentFrom, 1.0, 0.05) << "silent, the song runs on frame time";

  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(loop.runUntil(1.5, [&] { return !engine.usesFrameClock(); })) << "the next try, 1 s later, opens";
  const double reopenedAt = s.time();
  loop.runFor(0.3);
  EXPECT_GT(sdl->callbacks(), 5) << "the mixer is fed again";
  EXPECT_GT(s.time(), reopenedAt + 0.2);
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
