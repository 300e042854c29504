// The audio service: the mixer, the device it plays through, and the sources made from it.
// The app builds it with the real device (SdlAudioDevice); tests and headless runs build it
// without one and the frame loop drives the mixer through update().
//
// A real device that cannot start, or stops consuming sound later (removed, or no pull for a
// while), is closed and the game goes on silent: a headless device drives the mixer on frame
// time, so the music clock keeps running and play continues. The device is reopened after
// 0.5 s of frame time, then after twice as long each time it fails again, up to 8 s apart.
// Across all of it the music clock only moves forward and stays where the song would be had
// it been heard all along: a stall's lost time is caught up, and the heard position
// (time − outputLatency) does not step back when a device with a longer buffer takes over.
// Each episode logs one line when sound goes and one when it is back; a reopened device
// counts as back once it has pulled for 2 s (one that fails before is the same episode).
#pragma once

#include <cstdint>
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
  static constexpr double kFirstRetrySeconds = 0.5;
  static constexpr double kMaxRetrySeconds = 8.0;
  static constexpr double kProvenSeconds = 2.0;

  // Headless: update() mixes the frame time's worth of frames.
  AudioEngine();
  // Plays through `device`; nullptr means headless for good, a device that fails to start is
  // retried like a lost one (both logged).
  explicit AudioEngine(std::unique_ptr<AudioDevice> device);
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  AudioSource createSource(std::string name, ResampleQuality quality = ResampleQuality::SincFastest);

  // Once per frame with the frame's real (unscaled) length in seconds. Watches the device,
  // drives the frame clock while silent and reopens a lost device when its time comes.
  void update(double seconds);

  // True when frame time drives the mixer: made headless, or silent while a device is lost.
  bool usesFrameClock() const { return active_ == silent_.get(); }
  // True while a device is lost and being reopened.
  bool recovering() const { return lost_ || proving_; }
  // The frame-clock device while usesFrameClock(), else nullptr.
  HeadlessAudioDevice* headlessDevice() { return usesFrameClock() ? silent_.get() : nullptr; }
  // The device the mixer plays through now ("headless" while silent).
  const AudioDevice& device() const { return *active_; }
  // Seconds from a frame leaving the mixer to it being heard: the device's; while silent the
  // last real device's, so the heard clock runs on unbroken (0 when there never was one).
  double outputLatency() const;
  AudioMixer& mixer() { return *mixer_; }

 private:
  void goSilent(double aheadFrames);
  void lose(const std::string& why);
  void reopen();

  std::shared_ptr<AudioMixer> mixer_;
  std::unique_ptr<AudioDevice> device_;  // the sound card, kept to be reopened; null when headless
  std::unique_ptr<HeadlessAudioDevice> silent_;
  AudioDevice* active_ = nullptr;
  double latency_ = 0;  // of the last device that played

  bool lost_ = false;     // device_ is closed and waits for its next try
  bool proving_ = false;  // device_ was reopened and has yet to pull for kProvenSeconds
  double retryIn_ = 0;
  double backoff_ = kFirstRetrySeconds;
  double provenFor_ = 0;
  int64_t renderedAtReopen_ = 0;  // the mixer's count when device_ was reopened
  double silentFor_ = 0;
  int tries_ = 0;
};

}  // namespace rb
