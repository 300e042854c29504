// Device selection, loss and reopening; the per-frame step.
#include "platform/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioVoice.h"
#include "platform/core/Log.h"

namespace rb {

AudioEngine::AudioEngine() : mixer_(std::make_shared<AudioMixer>()), silent_(std::make_unique<HeadlessAudioDevice>()) {
  goSilent(0);
}

AudioEngine::AudioEngine(std::unique_ptr<AudioDevice> device)
    : mixer_(std::make_shared<AudioMixer>()),
      device_(std::move(device)),
      silent_(std::make_unique<HeadlessAudioDevice>()) {
  if (!device_) {
    log::warn("no audio device; sound is off and the music follows the frame clock");
    goSilent(0);
    return;
  }
  // The clock goes in first: the device may call render() as soon as it starts.
  mixer_->setClock(device_.get());
  if (Status s = device_->start(*mixer_); !s) {
    log::warn("audio device '", device_->name(), "' did not start: ", s.error(),
              "; sound is off and the music follows the frame clock until it opens");
    goSilent(0);
    lost_ = true;
    retryIn_ = backoff_;
    return;
  }
  active_ = device_.get();
  latency_ = device_->outputLatency();
  log::info("audio: playing through ", device_->name(), ", ", device_->bufferFrames(), " frames at ",
            device_->sampleRate(), " Hz, output latency ", latency_ * 1000.0, " ms");
}

AudioEngine::~AudioEngine() {
  if (device_) device_->stop();
  silent_->stop();
  // Sources may outlive the engine: their clocks then stand where they were last heard.
  mixer_->setClock(nullptr);
}

double AudioEngine::outputLatency() const { return usesFrameClock() ? latency_ : active_->outputLatency(); }

void AudioEngine::goSilent(double aheadFrames) {
  silent_->start(*mixer_);
  mixer_->setClock(silent_.get(), aheadFrames);
  active_ = silent_.get();
}

void AudioEngine::lose(const std::string& why) {
  const bool newEpisode = !proving_;
  proving_ = false;
  // The stalled device consumed nothing, but the game went on: the song continues where it
  // would stand now had the device kept pulling. Measured before closing, which can wait for
  // the stuck device thread: the game counts that wait in its next frame.
  const double overdue = mixer_->overdueFrames();
  device_->stop();
  goSilent(overdue);
  lost_ = true;
  retryIn_ = backoff_;
  if (!newEpisode) return;
  tries_ = 0;
  silentFor_ = 0;
  log::warn("audio device '", device_->name(), "' stopped consuming sound (", why,
            "); sound is off and the music follows the frame clock until the device is reopened");
}

void AudioEngine::reopen() {
  ++tries_;
  backoff_ = std::min(backoff_ * 2, kMaxRetrySeconds);
  const double heardBefore = outputLatency();
  silent_->stop();
  mixer_->setClock(device_.get());
  renderedAtReopen_ = mixer_->framesRendered();
  if (Status s = device_->start(*mixer_); !s) {
    log::debug("audio device '", device_->name(), "' did not reopen (try ", tries_, "): ", s.error());
    goSilent(0);
    retryIn_ = backoff_;
    return;
  }
  active_ = device_.get();
  lost_ = false;
  proving_ = true;
  provenFor_ = 0;
  latency_ = device_->outputLatency();
  // A longer buffer than before would put the heard position back: the song skips those
  // milliseconds instead.
  if (latency_ > heardBefore) mixer_->setClock(device_.get(), (latency_ - heardBefore) * AudioMixer::kSampleRate);
}

AudioSource AudioEngine::createSource(std::string name, ResampleQuality quality) {
  AudioVoice* voice = mixer_->addVoice(std::make_unique<AudioVoice>(name, quality));
  return AudioSource(mixer_, voice, std::move(name));
}

void AudioEngine::update(double seconds) {
  const double dt = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
  bool caughtUp = false;
  if (device_) {
    if (active_ == device_.get()) {
      if (std::string why = device_->fault(); !why.empty()) {
        lose(why);
        caughtUp = true;  // the device's clock already counted this frame
      } else if (proving_ && mixer_->framesRendered() != renderedAtReopen_ && (provenFor_ += dt) >= kProvenSeconds) {
        proving_ = false;
        backoff_ = kFirstRetrySeconds;
        log::info("audio: sound is back through ", device_->name(), " after ", silentFor_, " s of silence and ", tries_,
                  tries_ == 1 ? " try" : " tries", ", output latency ", latency_ * 1000.0, " ms");
      }
    }
  }
  if (!caughtUp) active_->advance(seconds);
  if (lost_) {
    silentFor_ += dt;
    if ((retryIn_ -= dt) <= 0) reopen();
  }
  mixer_->collect();
}

}  // namespace rb
