// Internal to the audio module (other modules use AudioSource): the state of one source as the
// mixer sees it, and the code that renders it. Every member is guarded by the mixer's mutex.
//
// Positions are in clip frames. `playhead` is unwrapped: a looping source keeps counting past
// the clip's end and the clip position is playhead mod length, so "never backwards" is a plain
// comparison. Between two device pulls the reported position is interpolated from the anchors
// taken when the last pull began.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSettings.h"

struct SRC_STATE_tag;

namespace rb {

class ClipStream;

enum class PlayState { Stopped, Playing, Paused };

class AudioVoice {
 public:
  static constexpr int kBlockFrames = 1024;     // most frames render() is asked for at once
  static constexpr int kHistoryFrames = 16384;  // 2 × the largest spectrum (8192 bins)
  static constexpr int kMaxOneShots = 16;

  AudioVoice(std::string name, ResampleQuality quality);
  ~AudioVoice();
  AudioVoice(const AudioVoice&) = delete;
  AudioVoice& operator=(const AudioVoice&) = delete;

  // --- device side (called by the mixer during a pull; no allocation, no logging) ---
  void beginRender();
  // Adds `frames` (≤ kBlockFrames) frames of this voice into `mix`. A streamed clip's sound
  // that is not decoded yet plays as silence, unless `mayWait` (the main thread mixes): then it
  // is decoded first. The clip's sound is scaled by the music bus, ramping from `music.from` to
  // `music.to` over the block, the one-shots by the effects bus; the history (the spectrum) is
  // taken before the buses, so turning the music down does not flatten what the screens draw.
  struct BusRamp {
    float from = 1.f, to = 1.f;
  };
  void render(float* mix, int frames, bool mayWait, BusRamp music, BusRamp effects);
  void endRender();

  // --- main-thread side (lock held) ---
  // Unwrapped position heard now, `elapsedFrames` device frames after the last pull began.
  double reportedFrame(double elapsedFrames);
  // Clip position (wrapped for a looping clip) of an unwrapped position.
  double clipFrame(double unwrapped) const;
  // Jumps to `frame` (clip frames): the next pull starts exactly there.
  void seek(double frame);
  // Clip frames per output frame: the pitch, or 1 without a converter.
  double speed() const { return src_ && pitch != 1.f ? static_cast<double>(pitch) : 1.0; }
  // Freezes the position at `frame` and makes the next pull continue from it.
  void holdAt(double frame);
  void startPlaying();
  void stopPlaying();
  // Swaps: `clip` and `stream` receive the previous ones (freed by the caller). `stream` plays
  // a streamed clip (null for a decoded one).
  void setClip(AudioClipPtr& clip, std::shared_ptr<ClipStream>& stream);
  void setLoop(bool loop);
  // Newest `frames` output samples of a channel, oldest first.
  void copyHistory(int channel, int frames, float* out) const;
  void clearHistory();
  // Starts a one-shot; `released` receives a clip whose slot was reused (freed by the caller).
  void addOneShot(AudioClipPtr clip, float scale, AudioClipPtr& released);
  // Frees nothing itself: moves clips of finished one-shots into `out` for the caller to drop.
  void takeFinishedOneShots(std::vector<AudioClipPtr>& out);
  void stopOneShots(std::vector<AudioClipPtr>& out);
  // A converter error met during a pull (0 when none); reading clears it.
  int takeError();
  // Frames played as silence because the stream had not decoded them in time; reading clears it.
  int64_t takeMissed();
  ClipStream* stream() const { return stream_.get(); }

  std::string name;
  AudioClipPtr clip;
  PlayState state = PlayState::Stopped;
  float volume = 1.f;
  float pitch = 1.f;
  bool loop = false;
  double playhead = 0;

 private:
  struct OneShot {
    AudioClipPtr clip;
    int64_t pos = 0;
    float scale = 1.f;
    bool active = false;
    uint64_t started = 0;
  };

  int64_t clipLength() const { return clip ? clip->samples() : 0; }
  // The clip's frames from `frame` on, contiguous for at most `frames` (which shrinks to what
  // is); nullptr when a streamed clip has not decoded them.
  const float* clipFrames(int64_t frame, int64_t& frames, bool mayWait);
  void prepare();
  int produceDirect(float* buf, int frames, bool mayWait);
  int produceResampled(float* buf, int frames, bool mayWait);
  void finish();
  void anchorHere();
  void writeHistory(const float* clipOut, const float* shotsOut, int frames);

  std::shared_ptr<ClipStream> stream_;
  int64_t missed_ = 0;
  SRC_STATE_tag* src_ = nullptr;
  int64_t readPos_ = 0;      // next clip frame to copy, or to feed the converter
  bool resampling_ = false;  // the last pull went through the converter
  bool needsReseat_ = true;  // the read position must be rebuilt from the playhead
  double lastRatio_ = 1.0;
  float gainNow_ = 1.f;  // volume reached at the end of the last block (changes ramp over a block)
  int error_ = 0;

  double anchorPos_ = 0, anchorEnd_ = 0, anchorPitch_ = 0, lastReported_ = 0;
  bool anchorMoving_ = false;

  std::vector<float> scratch_, out_, shots_;
  std::vector<float> histL_, histR_;
  int histHead_ = 0;

  std::array<OneShot, kMaxOneShots> oneShots_{};
  uint64_t oneShotCounter_ = 0;
};

}  // namespace rb
