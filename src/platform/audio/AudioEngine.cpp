// Device selection and fallback; the per-frame step.
#include "platform/audio/AudioEngine.h"

#include "platform/audio/AudioVoice.h"
#include "platform/core/Log.h"

namespace rb {

AudioEngine::AudioEngine() : mixer_(std::make_shared<AudioMixer>()) {
  auto headless = std::make_unique<HeadlessAudioDevice>();
  headless_ = headless.get();
  device_ = std::move(headless);
  device_->start(*mixer_);
  mixer_->setClock(device_.get());
}

AudioEngine::AudioEngine(std::unique_ptr<AudioDevice> device) : mixer_(std::make_shared<AudioMixer>()) {
  if (!device) {
    fallBack("no audio device");
    return;
  }
  device_ = std::move(device);
  // The clock goes in first: the device may call render() as soon as it starts.
  mixer_->setClock(device_.get());
  if (Status s = device_->start(*mixer_); !s) {
    fallBack("audio device '" + device_->name() + "' did not start: " + s.error());
    return;
  }
  log::info("audio: playing through ", device_->name(), ", ", device_->bufferFrames(), " frames at ",
            device_->sampleRate(), " Hz, output latency ", device_->outputLatency() * 1000.0, " ms");
}

AudioEngine::~AudioEngine() {
  if (device_) device_->stop();
  // Sources may outlive the engine: their clocks then stand where they were last heard.
  mixer_->setClock(nullptr);
}

void AudioEngine::fallBack(const std::string& why) {
  log::warn(why, "; sound is off and the music follows the frame clock");
  if (device_) device_->stop();
  auto headless = std::make_unique<HeadlessAudioDevice>();
  headless->start(*mixer_);
  // Positions carry over: setClock keeps every playing source where it was last heard.
  mixer_->setClock(headless.get());
  headless_ = headless.get();
  device_ = std::move(headless);
}

AudioSource AudioEngine::createSource(std::string name, ResampleQuality quality) {
  AudioVoice* voice = mixer_->addVoice(std::make_unique<AudioVoice>(name, quality));
  return AudioSource(mixer_, voice, std::move(name));
}

void AudioEngine::update(double seconds) {
  if (!headless_ && !device_->healthy()) fallBack("audio device '" + device_->name() + "' stopped consuming sound");
  device_->advance(seconds);
  mixer_->collect();
}

}  // namespace rb
