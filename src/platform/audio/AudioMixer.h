// The mixer: owns the state of every source (its voices), sums them into the device's buffer
// and keeps the music clock. A device calls render() from its own thread; everything else runs
// on the main thread. One mutex guards both sides and is held only briefly: render() never
// allocates, frees or logs, and main-thread calls do their allocating and freeing outside it.
//
// The clock: each render is stamped with the device clock at which its first frame starts to be
// consumed. A source's position is its position at that stamp plus the device time elapsed
// since (times the pitch), capped at the end of what was rendered, and never below what was
// reported before. With the headless device the stamp and the clock are whole frame counts, so
// positions are exact.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace rb {

class AudioDevice;
class AudioVoice;
class StreamWorker;

class AudioMixer {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;

  AudioMixer();
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Device thread. Overwrites `frames` interleaved stereo frames of `out`. `clockFrames` is the
  // device clock (AudioDevice::clockFrames) when the first of them starts being consumed.
  // `mayWait` only from the main thread (the headless device): streamed music not decoded yet
  // is then decoded on the spot rather than played as silence.
  void render(float* out, int frames, double clockFrames, bool mayWait = false);

  // Main thread. The clock that positions are interpolated against (nullptr: none, positions
  // stand at the end of the last render). Playing sources keep the position they have now,
  // moved on by `aheadFrames` output frames (at their pitch) as if those had been heard: the
  // song goes on through a stall and a change of device, so a reader never sees it go back.
  void setClock(const AudioDevice* device, double aheadFrames = 0);
  // Device frames the clock has run past the end of the last render: how long a stalled device
  // has consumed nothing (0 while pulls come in time, or without a clock).
  double overdueFrames() const;
  // Frames rendered since the mixer was made.
  int64_t framesRendered() const;
  std::size_t voiceCount() const;
  // Once per frame: logs what the audio thread could not, and frees the clips of finished
  // one-shots here rather than on the audio thread.
  void collect();
  // Main thread. The player's music and effects volumes as gains, 0..1 each (clamped): every
  // source's own clip (a song, a preview) is music, every one-shot (the death sound, a reward's
  // tick) is an effect. They apply from the next pull, ramping over its first block so a drag
  // of the slider does not click.
  void setBusGains(float music, float effects);
  // A volume slider's percent (0..100) as a gain: squared, so equal steps of the slider sound
  // like roughly equal steps of loudness rather than all bunching up at the top.
  static float gainOfPercent(int percent);
  float musicGain() const;
  float effectsGain() const;
  // Main thread: the thread that decodes streamed clips ahead for every source (made on first use).
  StreamWorker& streams();

  // Used by AudioSource (main thread).
  AudioVoice* addVoice(std::unique_ptr<AudioVoice> voice);
  std::unique_ptr<AudioVoice> removeVoice(AudioVoice* voice);
  std::unique_lock<std::mutex> lock() const { return std::unique_lock<std::mutex>(mutex_); }
  // With the lock held: device frames since the last render began, at most its length.
  double elapsedFramesLocked() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<AudioVoice>> voices_;
  std::unique_ptr<StreamWorker> streams_;
  const AudioDevice* clock_ = nullptr;
  double anchorClock_ = 0;
  int anchorFrames_ = 0;
  int64_t rendered_ = 0;
  float musicGain_ = 1.f, effectsGain_ = 1.f;        // what the player set
  float musicGainNow_ = 1.f, effectsGainNow_ = 1.f;  // reached at the end of the last block
};

}  // namespace rb
