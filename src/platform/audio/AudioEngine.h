// The audio service: the mixer, the device it plays through, and the sources made from it.
// The app builds it with the real device (SdlAudioDevice); tests and headless runs build it
// without one and the frame loop drives the mixer through update(). A real device that cannot
// start, or stops consuming sound later, is replaced by the headless device with one logged
// line: the game goes on silent, and its music clock keeps running on frame time.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/HeadlessAudioDevice.h"

namespace rb {

class AudioEngine {
 public:
  // Headless: update() mixes the frame time's worth of frames.
  AudioEngine();
  // Plays through `device`; nullptr or a device that fails to start means headless (logged).
  explicit AudioEngine(std::unique_ptr<AudioDevice> device);
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  AudioSource createSource(std::string name, ResampleQuality quality = ResampleQuality::SincFastest);

  // Once per frame with the frame's real (unscaled) length in seconds.
  void update(double seconds);

  // True when frame time drives the mixer: made headless, or fallen back from a failed device.
  bool usesFrameClock() const { return headless_ != nullptr; }
  // The frame-clock device while usesFrameClock(), else nullptr.
  HeadlessAudioDevice* headlessDevice() { return headless_; }
  const AudioDevice& device() const { return *device_; }
  // Seconds from a frame leaving the mixer to it being heard (0 when headless).
  double outputLatency() const { return device_->outputLatency(); }
  AudioMixer& mixer() { return *mixer_; }

 private:
  void fallBack(const std::string& why);

  std::shared_ptr<AudioMixer> mixer_;
  std::unique_ptr<AudioDevice> device_;
  HeadlessAudioDevice* headless_ = nullptr;
};

}  // namespace rb
