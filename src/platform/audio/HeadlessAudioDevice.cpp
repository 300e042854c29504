// Frame-clock driven mixing.
#include "platform/audio/HeadlessAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMixer.h"

namespace rb {
namespace {
constexpr int kChunkFrames = 4096;
}

HeadlessAudioDevice::HeadlessAudioDevice() : buffer_(static_cast<std::size_t>(kChunkFrames) * 2) {}

Status HeadlessAudioDevice::start(AudioMixer& mixer) {
  mixer_ = &mixer;
  return Status::success();
}

int HeadlessAudioDevice::sampleRate() const { return AudioMixer::kSampleRate; }

void HeadlessAudioDevice::advance(double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  carry_ += seconds * AudioMixer::kSampleRate;
  const double whole = std::floor(carry_);
  carry_ -= whole;
  renderFrames(static_cast<int64_t>(whole));
}

void HeadlessAudioDevice::renderFrames(int64_t frames) {
  lastFrames_ = static_cast<int>(std::min<int64_t>(frames, 1 << 30));
  if (frames <= 0) return;
  if (!mixer_) {
    frames_ += frames;
    return;
  }
  // Each chunk is stamped with the frames mixed before it and the clock then stands at its
  // end: the frames count as consumed at once, so positions read afterwards sit exactly there.
  while (frames > 0) {
    const int n = static_cast<int>(std::min<int64_t>(frames, kChunkFrames));
    // The main thread mixes: streamed music it finds missing is decoded rather than skipped,
    // so a headless run sounds the same on every machine.
    mixer_->render(buffer_.data(), n, static_cast<double>(frames_), true);
    frames_ += n;
    frames -= n;
    if (capture_) captured_.insert(captured_.end(), buffer_.begin(), buffer_.begin() + n * 2);
  }
}

}  // namespace rb
