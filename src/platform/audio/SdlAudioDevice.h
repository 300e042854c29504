// The sound card through SDL2: 48 kHz, float, stereo, with a small buffer (512 frames, about
// 11 ms, by default) so taps and music stay close. SDL converts if the hardware wants another
// format. Lives in its own target (rb_audio_sdl) so that nothing else needs SDL to build or
// test. The driver is SDL's choice unless SDL_AUDIODRIVER names one. Each start() brings SDL's
// audio up afresh and stop() takes it down, so reopening after a loss also reconnects to a
// sound server that went away.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace rb {

class SdlAudioDevice final : public AudioDevice {
 public:
  struct Options {
    int bufferFrames = 512;  // asked of SDL; 256..512 keeps the latency near 5–11 ms
    // After this long without a device callback a started device counts as lost.
    double stallSeconds = 1.0;
  };

  SdlAudioDevice();
  explicit SdlAudioDevice(Options options);
  ~SdlAudioDevice() override;

  std::string name() const override;
  Status start(AudioMixer& mixer) override;
  void stop() override;
  int sampleRate() const override { return rate_; }
  int bufferFrames() const override { return frames_; }
  // The device buffer (the frames SDL asks for per callback, at its rate) times the buffers
  // the backend keeps queued: two with ALSA, one elsewhere. SDL 2 reports no latency itself.
  double outputLatency() const override;
  // steady_clock, in 48 kHz frames.
  double clockFrames() const override;
  void advance(double) override {}
  // Removed (SDL's device-removed event or its stopped status), or no callback for
  // Options::stallSeconds.
  std::string fault() const override;

  // Mean time between the callbacks since the last start (0 until two arrived): what the
  // device really does.
  double measuredCallbackPeriod() const;
  // Callbacks since the last start.
  int64_t callbacks() const { return callbacks_.load(); }
  // SDL's id of the open device (0 while closed): tests stall and remove it through SDL itself.
  uint32_t sdlDevice() const { return device_; }

  // For the C callbacks only.
  void onCallback(float* out, int frames);
  void onRemoved(uint32_t device);

 private:
  Options options_;
  AudioMixer* mixer_ = nullptr;
  uint32_t device_ = 0;
  bool subsystem_ = false;
  std::string driver_;
  int rate_ = 48000;
  int frames_ = 0;
  std::atomic<double> lastCallback_{0};
  std::atomic<double> firstCallback_{0};
  std::atomic<int64_t> callbacks_{0};
  std::atomic<uint32_t> watched_{0};  // the device the removal watch looks for
  std::atomic<bool> removed_{false};
  bool watching_ = false;
};

}  // namespace rb
