// Main-thread control of a voice. Every change happens under the mixer's lock; clips that a
// change lets go of are released after the lock is dropped, so freeing a song's PCM never
// holds up the audio thread.
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioVoice.h"
#include "platform/audio/ClipStream.h"
#include "platform/audio/SpectrumAnalyzer.h"
#include "platform/core/Log.h"

namespace rb {

AudioSource::AudioSource() = default;

// The mixer owns the voice; this handle keeps the mixer alive and borrows the pointer until
// release().
AudioSource::AudioSource(std::shared_ptr<AudioMixer> mixer, AudioVoice* voice, std::string name)
    : mixer_(std::move(mixer)), voice_(voice), name_(std::move(name)) {}

AudioSource::~AudioSource() { release(); }

AudioSource::AudioSource(AudioSource&& other) noexcept { *this = std::move(other); }

// Lets go of its own voice first, then takes the other's. Nulling the other's voice_ leaves that
// handle detached, so its destructor does not remove the voice a second time.
AudioSource& AudioSource::operator=(AudioSource&& other) noexcept {
  if (this == &other) return *this;
  release();
  mixer_ = std::move(other.mixer_);
  voice_ = std::exchange(other.voice_, nullptr);
  name_ = std::move(other.name_);
  clip_ = std::move(other.clip_);
  stream_ = std::move(other.stream_);
  volume_ = other.volume_;
  pitch_ = other.pitch_;
  loop_ = other.loop_;
  analyzer_ = std::move(other.analyzer_);
  spectrumInput_ = std::move(other.spectrumInput_);
  return *this;
}

// The voice has to go before mixer_ is reset, since this may be the last reference to the mixer.
// Calling it again does nothing.
void AudioSource::release() {
  if (voice_ && mixer_) {
    // The voice (and its clips) is destroyed here, after the mixer let go of it.
    std::unique_ptr<AudioVoice> gone = mixer_->removeVoice(voice_);
  }
  voice_ = nullptr;
  mixer_.reset();
  clip_.reset();
  stream_.reset();
}

void AudioSource::setClip(AudioClipPtr clip) {
  if (!voice_ || clip == clip_) return;
  clip_ = clip;
  // The window and its decoder are made here, outside the lock.
  std::shared_ptr<ClipStream> stream;
  if (clip && clip->streamed()) {
    stream = std::make_shared<ClipStream>(clip);
    mixer_->streams().add(stream);
  }
  stream_ = stream;
  // Reserved before locking so that collecting the one-shots need not allocate while the audio
  // thread waits. The vector outlives the lock's block, so the clips are let go after it.
  std::vector<AudioClipPtr> shots;
  shots.reserve(AudioVoice::kMaxOneShots);
  {
    auto lock = mixer_->lock();
    voice_->setClip(clip, stream);  // `clip` and `stream` now hold the previous ones
    voice_->stopOneShots(shots);
  }
}

// Reads the position under the lock but decodes after dropping it, because decoding is slow.
// Callers must not hold the lock yet, as the mutex is not recursive. A playing voice is left
// alone: starting it again would change nothing.
void AudioSource::decodeHere() {
  if (!stream_) return;
  int64_t at = 0;
  {
    auto lock = mixer_->lock();
    if (voice_->state == PlayState::Playing) return;
    // The playhead counts on through loops, so it is folded into the clip: 2500 in a looping clip
    // of 1000 frames decodes at 500.
    at = static_cast<int64_t>(voice_->clipFrame(voice_->playhead));
  }
  stream_->decodeAt(at);
}

void AudioSource::play() {
  if (!voice_) return;
  decodeHere();
  auto lock = mixer_->lock();
  voice_->startPlaying();
}

void AudioSource::pause() {
  if (!voice_) return;
  auto lock = mixer_->lock();
  if (voice_->state != PlayState::Playing) return;
  // Must be read while the state is still Playing, because otherwise reportedFrame() returns the
  // playhead, which is ahead of what was heard. If a render at pitch 1 began at 48000 with 1024
  // frames and 300 have elapsed, this gives 48300; seeking there makes the remaining 724 frames
  // play again on resume.
  const double heard = voice_->reportedFrame(mixer_->elapsedFramesLocked());
  voice_->state = PlayState::Paused;
  voice_->seek(heard);
}

void AudioSource::resume() {
  if (!voice_) return;
  decodeHere();
  auto lock = mixer_->lock();
  if (voice_->state == PlayState::Paused) voice_->startPlaying();
}

// The lock is dropped before the collected clips go out of scope, so their release happens outside
// it.
void AudioSource::stop() {
  if (!voice_) return;
  std::vector<AudioClipPtr> shots;
  shots.reserve(AudioVoice::kMaxOneShots);
  auto lock = mixer_->lock();
  voice_->stopPlaying();
  voice_->stopOneShots(shots);
  lock.unlock();
}

// The voice turns Stopped when its last frames are mixed, which can be slightly before the device
// has consumed them.
bool AudioSource::isPlaying() const {
  if (!voice_) return false;
  auto lock = mixer_->lock();
  return voice_->state == PlayState::Playing;
}

bool AudioSource::isPaused() const {
  if (!voice_) return false;
  auto lock = mixer_->lock();
  return voice_->state == PlayState::Paused;
}

void AudioSource::setVolume(float volume) {
  if (!voice_) return;
  // NaN is handled apart because clamp would let it through into the mix. The copy in volume_ lets
  // volume() answer without the lock.
  volume_ = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f);
  auto lock = mixer_->lock();
  voice_->volume = volume_;
}

void AudioSource::setLoop(bool loop) {
  if (!voice_) return;
  loop_ = loop;
  auto lock = mixer_->lock();
  voice_->setLoop(loop);
}

void AudioSource::setPitch(float pitch) {
  if (!voice_) return;
  float p = std::isnan(pitch) ? 1.f : std::clamp(pitch, kMinPitch, kMaxPitch);
  // NaN compares unequal to everything, so it is logged here as well.
  if (p != pitch)
    log::warn("audio source '", name_, "': pitch ", pitch, " is outside ", kMinPitch, "..", kMaxPitch, ", using ", p);
  pitch_ = p;
  auto lock = mixer_->lock();
  // Taken up at the next render; frames already rendered keep the pitch they were anchored with,
  // so the reported position does not jump.
  voice_->pitch = p;
}

// Needs the lock even though it only reads, since reportedFrame() also records the highest
// position given out. A looping clip of 96000 frames reported at 120000 folds to 24000, which is
// 0.5 s.
double AudioSource::time() const {
  if (!voice_) return 0;
  auto lock = mixer_->lock();
  return voice_->clipFrame(voice_->reportedFrame(mixer_->elapsedFramesLocked())) / AudioClip::kSampleRate;
}

int64_t AudioSource::timeSamples() const {
  if (!voice_) return 0;
  auto lock = mixer_->lock();
  // The small bias keeps an exact frame count that went through floating point from reading
  // one frame short.
  return static_cast<int64_t>(
      std::floor(voice_->clipFrame(voice_->reportedFrame(mixer_->elapsedFramesLocked())) + 1e-6));
}

void AudioSource::setTime(double seconds) {
  if (std::isnan(seconds)) seconds = 0;
  // The clamp keeps infinities and huge values within int64_t after scaling: 1e9 s is 4.8e13
  // frames. 1.5 s becomes frame 72000.
  setTimeSamples(static_cast<int64_t>(std::llround(std::clamp(seconds, -1e9, 1e9) * AudioClip::kSampleRate)));
}

void AudioSource::setTimeSamples(int64_t samples) {
  if (!voice_ || !clip_) return;
  const int64_t len = clip_->samples();
  // The length itself is accepted: without a loop the next render of a playing source then
  // finishes it, with a loop it folds to frame 0.
  if (samples < 0 || samples > len) {
    log::warn("audio source '", name_, "': position ", samples, " is outside the clip '", clip_->name(), "' (", len,
              " samples), clamped");
    samples = std::clamp<int64_t>(samples, 0, len);
  }
  if (stream_) {
    // Decoded before the voice moves, so the audio thread finds the target ready and keeps playing
    // from the old position meanwhile.
    stream_->decodeAt(samples);
    mixer_->streams().wake();  // and what follows it
  }
  auto lock = mixer_->lock();
  voice_->seek(static_cast<double>(samples));
}

bool AudioSource::getSpectrumData(float* out, int bins, int channel, FftWindow window) const {
  if (!out || bins <= 0) return false;
  if (!voice_ || !SpectrumAnalyzer::validBinCount(bins) || channel < 0 || channel > 1) {
    if (voice_) {
      if (!SpectrumAnalyzer::validBinCount(bins))
        log::warn("audio source '", name_, "': spectrum size ", bins, " is not a power of two in 64..8192");
      else
        log::warn("audio source '", name_, "': no channel ", channel, " (0 left, 1 right)");
    }
    std::fill(out, out + bins, 0.f);
    return false;
  }
  if (!analyzer_) analyzer_ = std::make_unique<SpectrumAnalyzer>();
  // Sized for the longest history, so a later call with more bins reuses it.
  if (!spectrumInput_) spectrumInput_ = std::make_unique<float[]>(AudioVoice::kHistoryFrames);
  {
    auto lock = mixer_->lock();
    // Only the copy is made under the lock; the analysis follows outside it. The input is twice
    // the bin count: 1024 bins take the latest 2048 frames.
    voice_->copyHistory(channel, bins * 2, spectrumInput_.get());
  }
  return analyzer_->analyze(spectrumInput_.get(), bins, window, out);
}

void AudioSource::playOneShot(AudioClipPtr clip, float volumeScale) {
  if (!voice_ || !clip) return;
  if (clip->streamed()) {
    log::warn("audio source '", name_, "': '", clip->name(), "' is streamed music, not an effect; not played");
    return;
  }
  const float scale = std::isnan(volumeScale) ? 0.f : std::clamp(volumeScale, 0.f, 1.f);
  // Receives the clip that last used the chosen slot, whether finished or cut short. It is
  // declared before the lock and freed only after the unlock.
  AudioClipPtr released;
  auto lock = mixer_->lock();
  // Works on a stopped or paused source too, since the voice renders its one-shots whatever the
  // state of its own clip.
  voice_->addOneShot(std::move(clip), scale, released);
  lock.unlock();
}

}  // namespace rb
