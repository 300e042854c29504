// Where mixed sound goes. A device pulls stereo 48 kHz frames from the mixer, on its own thread
// (a sound card) or on the main thread when the frame loop drives it (the headless device).
// It also owns the clock against which the mixer interpolates the music position between two
// pulls, so the music clock is always measured in the device's own time.
#pragma once

#include <string>

#include "platform/core/Result.h"

namespace rb {

class AudioMixer;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  virtual std::string name() const = 0;
  // Starts pulling from `mixer` (which outlives the device's use of it). A failure leaves the
  // device inert with the reason in the status. A stopped device can be started again: that
  // is how a lost sound card is reopened.
  virtual Status start(AudioMixer& mixer) = 0;
  // After this returns the device no longer calls into the mixer. Safe to call twice.
  virtual void stop() = 0;

  virtual int sampleRate() const = 0;
  // Frames the device asks for per pull.
  virtual int bufferFrames() const = 0;
  // Seconds between a frame being handed to the device and it being heard, as far as the
  // device knows it.
  virtual double outputLatency() const = 0;
  // A monotonic clock in output frames (seconds × sampleRate); mixer renders are stamped with it.
  virtual double clockFrames() const = 0;

  // One frame of the game went by (`seconds` of real time). A device with its own thread ignores it;
  // the headless device mixes exactly that much sound.
  virtual void advance(double seconds) = 0;
  // Why a started device no longer consumes sound (it was removed, or hangs); empty while it
  // does. The engine then goes on silent on the frame clock and reopens the device later.
  virtual std::string fault() const { return {}; }
};

}  // namespace rb
