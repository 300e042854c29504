// Rendering of one source: its clip, at pitch 1 copied sample-exactly and at any other pitch
// through a libsamplerate converter fed straight from the clip's memory (or its stream's
// window), plus its one-shots; then the volume ramp and the output history that the spectrum
// read-out analyses.
#include "platform/audio/AudioVoice.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/audio/ClipStream.h"
#include "platform/core/Log.h"

namespace rb {
namespace {

int converterType(ResampleQuality q) {
  switch (q) {
    case ResampleQuality::Linear: return SRC_LINEAR;
    case ResampleQuality::SincMedium: return SRC_SINC_MEDIUM_QUALITY;
    case ResampleQuality::SincFastest: break;
  }
  return SRC_SINC_FASTEST;
}

constexpr int kHistoryMask = AudioVoice::kHistoryFrames - 1;
// What the converter is fed at the end of a clip: nothing, but from a valid address.
constexpr float kNoInput[2] = {0.f, 0.f};
static_assert((AudioVoice::kHistoryFrames & kHistoryMask) == 0, "history length must be a power of two");

}  // namespace

AudioVoice::AudioVoice(std::string voiceName, ResampleQuality quality)
    : name(std::move(voiceName)),
      scratch_(static_cast<std::size_t>(kBlockFrames) * 2),
      out_(static_cast<std::size_t>(kBlockFrames) * 2),
      shots_(static_cast<std::size_t>(kBlockFrames) * 2),
      histL_(kHistoryFrames, 0.f),
      histR_(kHistoryFrames, 0.f) {
  int err = 0;
  src_ = src_new(converterType(quality), 2, &err);
  if (!src_)
    log::warn("audio source '", name, "': no pitch converter (", src_strerror(err), "), it always plays at pitch 1");
}

AudioVoice::~AudioVoice() {
  if (src_) src_delete(src_);
}

void AudioVoice::anchorHere() {
  anchorPos_ = anchorEnd_ = lastReported_ = playhead;
  anchorMoving_ = false;
}

double AudioVoice::clipFrame(double unwrapped) const {
  const int64_t len = clipLength();
  if (len <= 0) return 0;
  if (loop) return std::fmod(unwrapped, static_cast<double>(len));
  return std::min(unwrapped, static_cast<double>(len));
}

// Rebuilds the read position after a seek, a pause or a change between the direct and the
// converted path. The direct path needs a whole frame: the playhead rounds up, so the clock
// never steps back.
void AudioVoice::prepare() {
  const bool want = src_ && pitch != 1.f;
  if (needsReseat_ || want != resampling_) {
    double p = clipFrame(playhead);
    if (!want) {
      double whole = std::ceil(p - 1e-7);
      playhead += whole - p;
      p = whole;
    }
    readPos_ = std::clamp<int64_t>(static_cast<int64_t>(std::floor(p)), 0, clipLength());
    if (want) {
      src_reset(src_);
      lastRatio_ = 1.0 / pitch;
      src_set_ratio(src_, lastRatio_);
    }
    resampling_ = want;
    needsReseat_ = false;
  }
  // A step change of ratio rather than libsamplerate's ramp keeps the playhead arithmetic exact.
  if (resampling_ && 1.0 / pitch != lastRatio_) {
    lastRatio_ = 1.0 / pitch;
    src_set_ratio(src_, lastRatio_);
  }
}

void AudioVoice::beginRender() {
  if (state == PlayState::Playing && clip) prepare();
  anchorMoving_ = state == PlayState::Playing && clip;
  anchorPos_ = playhead;
  anchorPitch_ = resampling_ ? static_cast<double>(pitch) : 1.0;
}

void AudioVoice::endRender() {
  if (anchorMoving_ && state == PlayState::Playing)
    anchorEnd_ = playhead;
  else
    anchorHere();
}

const float* AudioVoice::clipFrames(int64_t frame, int64_t& frames, bool mayWait) {
  if (!stream_) return clip->data() + frame * 2;
  int64_t there = 0;
  const float* p = stream_->read(frame, there);
  if (!p && mayWait && stream_->decodeAt(frame)) p = stream_->read(frame, there);
  frames = std::min(frames, there);
  return p;
}

int AudioVoice::produceDirect(float* buf, int frames, bool mayWait) {
  const int64_t len = clipLength();
  int produced = 0;
  while (produced < frames) {
    if (readPos_ >= len) {
      if (!loop) break;
      readPos_ = 0;
    }
    int64_t take = std::min<int64_t>(frames - produced, len - readPos_);
    if (const float* from = clipFrames(readPos_, take, mayWait)) {
      std::memcpy(buf + produced * 2, from, static_cast<std::size_t>(take) * 2 * sizeof(float));
    } else {
      std::fill(buf + produced * 2, buf + (produced + take) * 2, 0.f);
      if (stream_->ok()) missed_ += take;  // a stream that cannot decode at all said so once
    }
    readPos_ += take;
    produced += static_cast<int>(take);
  }
  playhead += produced;
  if (!loop && readPos_ >= len) finish();
  return produced;
}

int AudioVoice::produceResampled(float* buf, int frames, bool mayWait) {
  const int64_t len = clipLength();
  const double step = pitch;
  int limit = frames;
  if (!loop) {
    const double remain = static_cast<double>(len) - playhead;
    if (remain <= 0) {
      finish();
      return 0;
    }
    limit = static_cast<int>(std::min<double>(frames, std::ceil(remain / step)));
  }
  int produced = 0;
  int stalls = 0;
  while (produced < limit) {
    if (loop && readPos_ >= len) readPos_ = 0;
    int64_t avail = len - readPos_;
    const float* in = avail > 0 ? clipFrames(readPos_, avail, mayWait) : kNoInput;
    if (!in) {
      // Not decoded in time: silence, and the clock runs on; the next block starts afresh
      // where the playhead then stands.
      std::fill(buf + produced * 2, buf + limit * 2, 0.f);
      if (stream_->ok()) missed_ += limit - produced;
      produced = limit;
      needsReseat_ = true;
      break;
    }
    SRC_DATA d{};
    d.data_in = in;
    d.input_frames = static_cast<long>(avail);
    d.end_of_input = (!loop && readPos_ >= len) ? 1 : 0;
    d.data_out = buf + produced * 2;
    d.output_frames = limit - produced;
    d.src_ratio = lastRatio_;
    if (int err = src_process(src_, &d); err != 0) {
      error_ = err;
      break;
    }
    readPos_ += d.input_frames_used;
    produced += static_cast<int>(d.output_frames_gen);
    if (d.output_frames_gen == 0 && d.input_frames_used == 0 && (d.end_of_input || ++stalls > 2)) break;
  }
  playhead += produced * step;
  if (error_ != 0 || (!loop && (playhead >= static_cast<double>(len) || produced < limit))) finish();
  return produced;
}

// The clip ran out (or the converter failed): back to the start, stopped, like a fresh source.
void AudioVoice::finish() {
  state = PlayState::Stopped;
  playhead = 0;
  readPos_ = 0;
  needsReseat_ = true;
}

void AudioVoice::render(float* mix, int frames, bool mayWait, BusRamp music, BusRamp effects) {
  const bool playing = state == PlayState::Playing && clip;
  bool shots = false;
  for (const OneShot& s : oneShots_) shots = shots || s.active;
  const float target = volume;
  if (!playing && !shots) {
    gainNow_ = target;
    return;
  }
  float* out = out_.data();
  float* shotsOut = shots_.data();
  std::fill(out, out + frames * 2, 0.f);
  std::fill(shotsOut, shotsOut + frames * 2, 0.f);
  const float g0 = gainNow_;
  const float dg = (target - g0) / static_cast<float>(frames);

  if (playing) {
    if (needsReseat_) prepare();  // a stream fell behind earlier in this pull
    const int got = resampling_ ? produceResampled(scratch_.data(), frames, mayWait)
                                : produceDirect(scratch_.data(), frames, mayWait);
    const float* in = scratch_.data();
    for (int i = 0; i < got; ++i) {
      const float g = g0 + dg * static_cast<float>(i + 1);
      out[i * 2] = in[i * 2] * g;
      out[i * 2 + 1] = in[i * 2 + 1] * g;
    }
  }
  for (OneShot& s : oneShots_) {
    if (!s.active) continue;
    const int64_t len = s.clip->samples();
    const int take = static_cast<int>(std::min<int64_t>(frames, len - s.pos));
    const float* in = s.clip->data() + s.pos * 2;
    for (int i = 0; i < take; ++i) {
      const float g = (g0 + dg * static_cast<float>(i + 1)) * s.scale;
      shotsOut[i * 2] += in[i * 2] * g;
      shotsOut[i * 2 + 1] += in[i * 2 + 1] * g;
    }
    s.pos += take;
    // The clip reference stays until the main thread collects it: no freeing on this thread.
    if (s.pos >= len) s.active = false;
  }
  gainNow_ = target;
  const float dm = (music.to - music.from) / static_cast<float>(frames);
  const float de = (effects.to - effects.from) / static_cast<float>(frames);
  for (int i = 0; i < frames; ++i) {
    const float m = music.from + dm * static_cast<float>(i + 1);
    const float e = effects.from + de * static_cast<float>(i + 1);
    mix[i * 2] += out[i * 2] * m + shotsOut[i * 2] * e;
    mix[i * 2 + 1] += out[i * 2 + 1] * m + shotsOut[i * 2 + 1] * e;
  }
  writeHistory(out, shotsOut, frames);
}

void AudioVoice::writeHistory(const float* clipOut, const float* shotsOut, int frames) {
  for (int i = 0; i < frames; ++i) {
    histL_[static_cast<std::size_t>(histHead_)] = clipOut[i * 2] + shotsOut[i * 2];
    histR_[static_cast<std::size_t>(histHead_)] = clipOut[i * 2 + 1] + shotsOut[i * 2 + 1];
    histHead_ = (histHead_ + 1) & kHistoryMask;
  }
}

void AudioVoice::copyHistory(int channel, int frames, float* out) const {
  const std::vector<float>& h = channel == 0 ? histL_ : histR_;
  frames = std::clamp(frames, 0, kHistoryFrames);
  const int start = (histHead_ - frames) & kHistoryMask;
  const int first = std::min(frames, kHistoryFrames - start);
  std::memcpy(out, h.data() + start, static_cast<std::size_t>(first) * sizeof(float));
  std::memcpy(out + first, h.data(), static_cast<std::size_t>(frames - first) * sizeof(float));
}

void AudioVoice::clearHistory() {
  std::fill(histL_.begin(), histL_.end(), 0.f);
  std::fill(histR_.begin(), histR_.end(), 0.f);
}

double AudioVoice::reportedFrame(double elapsedFrames) {
  if (state != PlayState::Playing) return playhead;
  double p = anchorMoving_ ? std::min(anchorPos_ + elapsedFrames * anchorPitch_, anchorEnd_) : anchorPos_;
  p = std::max(p, lastReported_);
  lastReported_ = p;
  return p;
}

void AudioVoice::seek(double frame) {
  playhead = frame;
  needsReseat_ = true;
  anchorHere();
  if (stream_) stream_->aim(static_cast<int64_t>(clipFrame(frame)));
}

void AudioVoice::startPlaying() {
  if (!clip || state == PlayState::Playing) return;
  state = PlayState::Playing;
  gainNow_ = volume;
  needsReseat_ = true;
  anchorHere();
}

void AudioVoice::stopPlaying() {
  state = PlayState::Stopped;
  seek(0);
  clearHistory();
}

void AudioVoice::setClip(AudioClipPtr& next, std::shared_ptr<ClipStream>& nextStream) {
  std::swap(clip, next);
  std::swap(stream_, nextStream);
  state = PlayState::Stopped;
  seek(0);
  clearHistory();
}

void AudioVoice::setLoop(bool value) {
  if (value == loop) return;
  // Leaving a loop folds the unwrapped count back into the clip, or it would read as the end.
  const int64_t len = clipLength();
  if (!value && len > 0) playhead = std::fmod(playhead, static_cast<double>(len));
  loop = value;
  needsReseat_ = true;
  anchorHere();
}

void AudioVoice::addOneShot(AudioClipPtr shot, float scale, AudioClipPtr& released) {
  OneShot* slot = nullptr;
  for (OneShot& s : oneShots_) {
    if (!s.active) {
      slot = &s;
      break;
    }
  }
  // All slots busy: the oldest effect gives way to the new one.
  if (!slot) {
    slot = &oneShots_[0];
    for (OneShot& s : oneShots_)
      if (s.started < slot->started) slot = &s;
  }
  released = std::move(slot->clip);
  slot->clip = std::move(shot);
  slot->pos = 0;
  slot->scale = scale;
  slot->active = true;
  slot->started = ++oneShotCounter_;
}

void AudioVoice::takeFinishedOneShots(std::vector<AudioClipPtr>& out) {
  for (OneShot& s : oneShots_)
    if (!s.active && s.clip) out.push_back(std::move(s.clip));
}

void AudioVoice::stopOneShots(std::vector<AudioClipPtr>& out) {
  for (OneShot& s : oneShots_) {
    s.active = false;
    if (s.clip) out.push_back(std::move(s.clip));
  }
}

int64_t AudioVoice::takeMissed() { return std::exchange(missed_, 0); }

int AudioVoice::takeError() {
  int e = error_;
  error_ = 0;
  return e;
}

}  // namespace rb
