// Mixing and clock bookkeeping; the per-source work is in AudioVoice.
#include "platform/audio/AudioMixer.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioVoice.h"
#include "platform/audio/ClipStream.h"
#include "platform/core/Log.h"

namespace rb {

AudioMixer::AudioMixer() { voices_.reserve(32); }

// The worker goes first: it may be decoding for a voice's stream.
AudioMixer::~AudioMixer() { streams_.reset(); }

StreamWorker& AudioMixer::streams() {
  if (!streams_) streams_ = std::make_unique<StreamWorker>();
  return *streams_;
}

void AudioMixer::render(float* out, int frames, double clockFrames, bool mayWait) {
  std::lock_guard<std::mutex> guard(mutex_);
  anchorClock_ = clockFrames;
  anchorFrames_ = std::max(frames, 0);
  for (auto& v : voices_) v->beginRender();
  for (int done = 0; done < frames;) {
    const int n = std::min(frames - done, AudioVoice::kBlockFrames);
    float* block = out + done * 2;
    std::fill(block, block + n * 2, 0.f);
    const AudioVoice::BusRamp music{musicGainNow_, musicGain_}, effects{effectsGainNow_, effectsGain_};
    for (auto& v : voices_) v->render(block, n, mayWait, music, effects);
    musicGainNow_ = musicGain_;
    effectsGainNow_ = effectsGain_;
    // Hard limit: a float device would pass overs through to the speaker as harsh wrap-around
    // on some backends' integer conversion.
    for (int i = 0; i < n * 2; ++i) block[i] = std::clamp(block[i], -1.f, 1.f);
    done += n;
  }
  for (auto& v : voices_) v->endRender();
  rendered_ += std::max(frames, 0);
}

double AudioMixer::elapsedFramesLocked() const {
  if (!clock_) return anchorFrames_;
  return std::clamp(clock_->clockFrames() - anchorClock_, 0.0, static_cast<double>(anchorFrames_));
}

double AudioMixer::overdueFrames() const {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!clock_) return 0;
  return std::max(0.0, clock_->clockFrames() - anchorClock_ - anchorFrames_);
}

void AudioMixer::setClock(const AudioDevice* device, double aheadFrames) {
  std::lock_guard<std::mutex> guard(mutex_);
  const double elapsed = elapsedFramesLocked();
  const double ahead = std::isfinite(aheadFrames) ? std::max(aheadFrames, 0.0) : 0.0;
  for (auto& v : voices_) {
    if (v->state != PlayState::Playing) continue;
    double to = v->reportedFrame(elapsed) + ahead * v->speed();
    // A song that would have ended meanwhile stands at its end; the next pull finishes it.
    if (!v->loop && v->clip) to = std::min(to, static_cast<double>(v->clip->samples()));
    v->seek(to);
  }
  clock_ = device;
  anchorClock_ = device ? device->clockFrames() : 0.0;
  anchorFrames_ = 0;
}

void AudioMixer::setBusGains(float music, float effects) {
  // NaN (a damaged setting) counts as full: the clamp would pass it through.
  auto gain = [](float g) { return std::isnan(g) ? 1.f : std::clamp(g, 0.f, 1.f); };
  std::lock_guard<std::mutex> guard(mutex_);
  musicGain_ = gain(music);
  effectsGain_ = gain(effects);
}

float AudioMixer::gainOfPercent(int percent) {
  const float t = static_cast<float>(std::clamp(percent, 0, 100)) / 100.f;
  return t * t;
}

float AudioMixer::musicGain() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return musicGain_;
}

float AudioMixer::effectsGain() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return effectsGain_;
}

int64_t AudioMixer::framesRendered() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return rendered_;
}

std::size_t AudioMixer::voiceCount() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return voices_.size();
}

void AudioMixer::collect() {
  if (streams_) streams_->pumpIfThreadless();
  std::vector<AudioClipPtr> finished;
  std::vector<std::pair<std::string, int>> errors;
  struct Streaming {
    const AudioVoice* voice;  // voices and their clips change only on this thread
    int64_t missed;
    int damage;
  };
  std::vector<Streaming> streaming;
  // voices_ changes only on this thread, so its size can be read before locking; reserving
  // here keeps the allocation out of the locked section.
  finished.reserve(voices_.size() * AudioVoice::kMaxOneShots);
  errors.reserve(voices_.size());
  streaming.reserve(voices_.size());
  {
    std::lock_guard<std::mutex> guard(mutex_);
    for (auto& v : voices_) {
      v->takeFinishedOneShots(finished);
      if (int e = v->takeError(); e != 0) errors.emplace_back(v->name, e);
      const int64_t missed = v->takeMissed();
      const int damage = v->stream() ? v->stream()->takeDamage() : 0;
      if (missed > 0 || damage > 0) streaming.push_back({v.get(), missed, damage});
    }
  }
  for (auto& [name, code] : errors)
    log::error("audio source '", name, "' stopped: the pitch converter failed (", src_strerror(code), ")");
  for (const Streaming& s : streaming) {
    const std::string clip = s.voice->clip ? s.voice->clip->name() : "";
    if (s.missed > 0)
      log::warn("audio source '", s.voice->name, "': '", clip, "' was not decoded in time, ",
                static_cast<double>(s.missed) * 1000.0 / kSampleRate, " ms played as silence");
    if (s.damage > 0)
      log::error("audio clip '", clip, "' is damaged: ", s.damage, " stretch(es) of it play as silence");
  }
  // `finished` releases the clips here, on the main thread.
}

AudioVoice* AudioMixer::addVoice(std::unique_ptr<AudioVoice> voice) {
  AudioVoice* raw = voice.get();
  std::lock_guard<std::mutex> guard(mutex_);
  voices_.push_back(std::move(voice));
  return raw;
}

std::unique_ptr<AudioVoice> AudioMixer::removeVoice(AudioVoice* voice) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](const auto& v) { return v.get() == voice; });
  if (it == voices_.end()) return nullptr;
  std::unique_ptr<AudioVoice> out = std::move(*it);
  voices_.erase(it);
  return out;
}

}  // namespace rb
