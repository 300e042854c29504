// A decoded sound held in memory in the mixer's own format: 48 kHz, interleaved stereo floats.
// Whatever the file holds is converted once, on load (other rates are resampled, mono is
// doubled to both channels, extra channels beyond the first two are dropped), so playback never
// converts formats. Clips are immutable and shared between sources through AudioClipPtr; a
// source keeps its clip alive for as long as it may still play it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace rb {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;
  // Longer inputs are refused rather than decoded: a corrupt header must not make the game
  // reserve gigabytes. Songs are a few minutes long; a player's own may last 20.
  static constexpr double kMaxSeconds = 20.0 * 60.0;

  // Decodes a file (Ogg Vorbis, WAV, FLAC, MP3 … whatever libsndfile reads). The clip's name is
  // the file name without folder and extension.
  static Result<AudioClipPtr> loadFile(const std::string& path);
  // Decodes an encoded file image held in memory; `bytes` need only live during the call.
  static Result<AudioClipPtr> loadMemory(const void* bytes, std::size_t size, std::string name);
  // Builds a clip from raw interleaved samples of any rate and 1 or more channels.
  static Result<AudioClipPtr> fromSamples(std::string name, const float* interleaved, int64_t frames, int channels,
                                          int sampleRate);

  const std::string& name() const { return name_; }
  // Length in sample frames at kSampleRate (one frame = one left and one right sample).
  int64_t samples() const { return frames_; }
  // Length in seconds.
  double length() const { return static_cast<double>(frames_) / kSampleRate; }
  int frequency() const { return kSampleRate; }
  int channels() const { return kChannels; }
  // What the decoded input had before conversion (for information and logs only).
  int sourceSampleRate() const { return sourceRate_; }
  int sourceChannels() const { return sourceChannels_; }
  // samples() * 2 floats, left then right for each frame.
  const float* data() const { return pcm_.data(); }
  float sample(int64_t frame, int channel) const { return pcm_[static_cast<std::size_t>(frame * 2 + channel)]; }

  // Only the factories above build clips; the tag keeps the constructor out of other hands
  // while still letting make_shared reach it.
  struct Built {};
  AudioClip(Built, std::string name, std::vector<float> pcm, int sourceRate, int sourceChannels);

 private:
  static Result<AudioClipPtr> loadFileUnguarded(const std::string& path);
  static Result<AudioClipPtr> loadMemoryUnguarded(const void* bytes, std::size_t size, std::string name);
  static Result<AudioClipPtr> fromSamplesUnguarded(std::string name, const float* interleaved, int64_t frames,
                                                   int channels, int sampleRate);

  std::string name_;
  std::vector<float> pcm_;
  int64_t frames_ = 0;
  int sourceRate_ = kSampleRate;
  int sourceChannels_ = kChannels;
};

}  // namespace rb
