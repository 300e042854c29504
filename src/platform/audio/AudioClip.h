// A sound in the mixer's own format: 48 kHz, interleaved stereo floats (other rates are
// resampled, mono is doubled to both channels, extra channels beyond the first two are
// dropped), so playback never converts formats.
//
// A clip is held one of two ways. Decoded: every sample in memory, converted once on load
// (effects, and whatever is not Ogg Vorbis). Streamed: only the encoded Ogg Vorbis bytes are
// held (a song is 1-2 MB that way, against 40 MB of floats); each source that plays it decodes
// a window of a few seconds around its position ahead of time, off the audio thread (see
// ClipStream.h). A streamed clip plays exactly the samples its decoded twin holds, at every
// position, seek, loop and pitch.
//
// Clips are immutable and shared between sources through AudioClipPtr; a source keeps its clip
// alive for as long as it may still play it.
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

// How a loaded clip is held. Auto streams Ogg Vorbis longer than kStreamFromSeconds and decodes
// the rest; Streamed streams whatever it can (Ogg Vorbis with one stream of one rate, whose
// rate converts in segments) and decodes the rest.
enum class ClipStorage { Auto, Decoded, Streamed };

class AudioClip {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr double kStreamFromSeconds = 10.0;
  static constexpr int kChannels = 2;
  // Longer inputs are refused rather than decoded: a corrupt header must not make the game
  // reserve gigabytes. Songs are a few minutes long; a player's own may last 20.
  static constexpr double kMaxSeconds = 20.0 * 60.0;

  // Decodes a file (Ogg Vorbis, WAV, FLAC, MP3 … whatever libsndfile reads). The clip's name is
  // the file name without folder and extension.
  static Result<AudioClipPtr> loadFile(const std::string& path, ClipStorage storage = ClipStorage::Auto);
  // Loads an encoded file image held in memory; `bytes` need only live during the call (a
  // streamed clip keeps a copy).
  static Result<AudioClipPtr> loadMemory(const void* bytes, std::size_t size, std::string name,
                                         ClipStorage storage = ClipStorage::Auto);
  // The same, keeping `bytes` themselves when the clip is streamed.
  static Result<AudioClipPtr> loadMemory(std::string bytes, std::string name, ClipStorage storage = ClipStorage::Auto);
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
  // Decoded clips: samples() * 2 floats, left then right for each frame. Streamed clips hold
  // none (data() is null); a source decodes what it plays.
  bool streamed() const { return !encoded_.empty(); }
  const float* data() const { return streamed() ? nullptr : pcm_.data(); }
  float sample(int64_t frame, int channel) const { return pcm_[static_cast<std::size_t>(frame * 2 + channel)]; }
  // Streamed clips: the Ogg Vorbis file image and its length in source frames.
  const std::string& encoded() const { return encoded_; }
  int64_t sourceFrames() const { return sourceFrames_; }
  // Heap memory the clip holds (samples or encoded bytes).
  std::size_t memoryBytes() const;

  // Only the factories above build clips; the tag keeps the constructor out of other hands
  // while still letting make_shared reach it.
  struct Built {};
  AudioClip(Built, std::string name, std::vector<float> pcm, int sourceRate, int sourceChannels);
  AudioClip(Built, std::string name, std::string encoded, int64_t sourceFrames, int64_t frames, int sourceRate,
            int sourceChannels);

 private:
  static Result<AudioClipPtr> loadMemoryUnguarded(const void* bytes, std::size_t size, std::string* owned,
                                                  std::string name, const std::string& label, ClipStorage storage);
  static Result<AudioClipPtr> fromSamplesUnguarded(std::string name, const float* interleaved, int64_t frames,
                                                   int channels, int sampleRate);

  std::string name_;
  std::vector<float> pcm_;
  std::string encoded_;
  int64_t sourceFrames_ = 0;
  int64_t frames_ = 0;
  int sourceRate_ = kSampleRate;
  int sourceChannels_ = kChannels;
};

}  // namespace rb
