// The device-less device: the frame loop drives it. advance(seconds) mixes exactly the frames
// that `seconds` of frame time are worth, carrying the fraction of a frame to the next call, so
// a run with a fixed frame delta mixes the same frames on every machine and the music clock
// equals the summed frame time to the sample. Everything runs on the calling thread. The
// output is dropped unless capture is on (tests listen to it that way).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace rb {

class HeadlessAudioDevice final : public AudioDevice {
 public:
  HeadlessAudioDevice();

  std::string name() const override { return "headless"; }
  Status start(AudioMixer& mixer) override;
  void stop() override { mixer_ = nullptr; }
  int sampleRate() const override;
  // Frames mixed by the last advance (the size of this device's "buffer" varies with the frame).
  int bufferFrames() const override { return lastFrames_; }
  double outputLatency() const override { return 0; }
  double clockFrames() const override { return static_cast<double>(frames_); }
  void advance(double seconds) override;

  // Mixes exactly `frames` frames.
  void renderFrames(int64_t frames);
  int64_t framesMixed() const { return frames_; }

  // Keeps every mixed frame (interleaved stereo) until cleared.
  void setCapture(bool on) { capture_ = on; }
  const std::vector<float>& captured() const { return captured_; }
  void clearCaptured() { captured_.clear(); }

 private:
  AudioMixer* mixer_ = nullptr;
  int64_t frames_ = 0;
  double carry_ = 0;
  int lastFrames_ = 0;
  bool capture_ = false;
  std::vector<float> buffer_;
  std::vector<float> captured_;
};

}  // namespace rb
