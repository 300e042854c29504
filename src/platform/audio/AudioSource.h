// A playable source: the game's handle on one voice of the mixer (the level's music, a song
// preview, an effects source). Made by AudioEngine::createSource; the voice lives until the
// handle is destroyed. A default-made handle is detached: every call does nothing and reads
// return neutral values. Main thread only.
//
// Positions are the song's own: time() is seconds into the clip (at pitch 1.2 it runs 1.2 times
// faster than the wall clock), timeSamples() the same in 48 kHz frames. The position is that of
// the samples the device has consumed, so it moves in device time and never runs backwards
// except through a seek, a stop or a loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSettings.h"

namespace rb {

class AudioMixer;
class AudioVoice;
class ClipStream;
class SpectrumAnalyzer;

class AudioSource {
 public:
  static constexpr float kMinPitch = 0.5f;
  static constexpr float kMaxPitch = 2.f;

  AudioSource();
  ~AudioSource();
  AudioSource(AudioSource&& other) noexcept;
  AudioSource& operator=(AudioSource&& other) noexcept;
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  bool valid() const { return voice_ != nullptr; }
  const std::string& name() const { return name_; }

  // Setting a different clip stops the source and rewinds it; setting the same clip again
  // changes nothing (a playing preview goes on). A streamed clip starts decoding its window
  // here; play() and the seeks decode what they need first, on the calling thread, so the
  // first frames after them are never missing.
  void setClip(AudioClipPtr clip);
  const AudioClipPtr& clip() const { return clip_; }

  // Plays from the current position (0 after stop() or the clip's end, the seek target after
  // setTime, the paused position after pause). Already playing: nothing changes. No clip: nothing.
  void play();
  // Stops where the clock stands now; play() or resume() continue from exactly there.
  void pause();
  // Continues a paused source; does nothing to a stopped one.
  void resume();
  // Stops, rewinds to 0 and cancels this source's one-shots.
  void stop();
  // True while the clip plays (not while paused, nor after it ended).
  bool isPlaying() const;
  bool isPaused() const;

  // 0..1 (clamped). Changes ramp over one mix block so they do not click.
  void setVolume(float volume);
  float volume() const { return volume_; }
  void setLoop(bool loop);
  bool loop() const { return loop_; }
  // Speed and pitch together, clamped to kMinPitch..kMaxPitch.
  void setPitch(float pitch);
  float pitch() const { return pitch_; }

  // Seconds of song position.
  double time() const;
  // Seeks; the next mixed frame is clip frame round(seconds × 48000). Clamped to the clip.
  void setTime(double seconds);
  int64_t timeSamples() const;
  void setTimeSamples(int64_t samples);

  // Magnitudes of this source's most recent output (after volume) in `bins` bins evenly spaced
  // from 0 Hz up to Nyquist (24 kHz); see SpectrumAnalyzer for the scale. `bins` is a power of
  // two from 64 to 8192; `channel` 0 is left, 1 right. Invalid arguments fill `out` with
  // zeros (when `bins` is positive) and return false.
  bool getSpectrumData(float* out, int bins, int channel, FftWindow window) const;

  // Mixes `clip` once over this source at volume() × volumeScale (0..1), independent of the
  // source's own clip, position and pitch (effects always play at their own pitch). Up to 16 at
  // once per source; a further one replaces the oldest. Streamed clips are refused (effects are
  // short and decoded).
  void playOneShot(AudioClipPtr clip, float volumeScale = 1.f);

 private:
  friend class AudioEngine;
  AudioSource(std::shared_ptr<AudioMixer> mixer, AudioVoice* voice, std::string name);
  void release();
  // A streamed clip: decodes the window's segment at the voice's position unless it is there.
  void decodeHere();

  std::shared_ptr<AudioMixer> mixer_;
  AudioVoice* voice_ = nullptr;
  std::string name_;
  AudioClipPtr clip_;
  std::shared_ptr<ClipStream> stream_;
  float volume_ = 1.f;
  float pitch_ = 1.f;
  bool loop_ = false;
  // Read-out scratch, made on first use: reading a spectrum does not change the source.
  mutable std::unique_ptr<SpectrumAnalyzer> analyzer_;
  mutable std::unique_ptr<float[]> spectrumInput_;
};

}  // namespace rb
