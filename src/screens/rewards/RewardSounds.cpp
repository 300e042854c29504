/*
 * Computes the three result-screen sounds as PCM samples and plays them on request. The
 * constructor makes the clips once, each by adding up a short list of decaying sine tones, and
 * Play later picks one by its cue text. A clip that could not be made is logged and stays null,
 * which leaves its cue silent.
 */
#include "screens/rewards/RewardSounds.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/core/Log.h"

namespace rb {

namespace {

constexpr int kRate = AudioClip::kSampleRate;

struct Tone {
  float start;   // seconds
  float length;  // seconds
  float hz;
  float gain;
  float decay;  // per second, of the envelope
};

// Mono sum of decaying sine tones with a 4 ms attack, so no tone starts with a click.
AudioClipPtr synth(const char* name, float seconds, std::initializer_list<Tone> tones) {
  const auto frames = static_cast<int64_t>(seconds * kRate);
  std::vector<float> pcm(static_cast<size_t>(frames), 0.f);
  for (const Tone& t : tones) {
    const auto from = static_cast<int64_t>(t.start * kRate);
    // Cuts a tone off at the end of the clip, which keeps the writes below inside pcm even when
    // start plus length runs past it.
    const auto count = std::min<int64_t>(static_cast<int64_t>(t.length * kRate), frames - from);
    for (int64_t i = 0; i < count; ++i) {
      const float time = static_cast<float>(i) / kRate;
      const float attack = std::min(1.f, time / 0.004f);
      // The last 4 ms fade out as well, because the exponential has not reached zero when the tone
      // stops and the jump would click.
      const float tail = std::min(1.f, static_cast<float>(count - i) / (0.004f * kRate));
      const float env = attack * tail * std::exp(-t.decay * time);
      // Overlapping tones add up without a clamp, so their gains must stay low together: Tick's
      // 0.45 and 0.15 reach at most 0.6.
      pcm[static_cast<size_t>(from + i)] += t.gain * env * std::sin(2.f * std::numbers::pi_v<float> * t.hz * time);
    }
  }
  auto clip = AudioClip::fromSamples(name, pcm.data(), frames, 1, kRate);
  if (!clip) {
    log::error("rewards: the sound '", name, "' could not be made: ", clip.error());
    return nullptr;
  }
  return *clip;
}

}  // namespace

AudioClipPtr RewardSoundPlayer::MakeTick() {
  return synth("Tick", 0.08f, {{0, 0.08f, 1760, 0.45f, 55}, {0, 0.03f, 3520, 0.15f, 120}});
}

AudioClipPtr RewardSoundPlayer::MakeStar() {
  return synth("Star", 0.45f, {{0, 0.45f, 1318.5f, 0.3f, 9}, {0.05f, 0.4f, 1975.5f, 0.22f, 10}});
}

AudioClipPtr RewardSoundPlayer::MakeVictory() {
  // C5, E5, G5, then C6 held.
  return synth("Victory", 0.9f,
               {{0, 0.2f, 523.25f, 0.3f, 6},
                {0.12f, 0.2f, 659.25f, 0.3f, 6},
                {0.24f, 0.2f, 783.99f, 0.3f, 6},
                {0.36f, 0.54f, 1046.5f, 0.32f, 4},
                {0.36f, 0.54f, 523.25f, 0.12f, 4}});
}

RewardSoundPlayer::RewardSoundPlayer(AudioEngine& audio)
    : source_(audio.createSource("RewardsUi")), tick_(MakeTick()), star_(MakeStar()), victory_(MakeVictory()) {}

RewardSoundPlayer::~RewardSoundPlayer() = default;

void RewardSoundPlayer::Play(std::string_view cue, float volume) {
  if (volume <= 0) return;
  const AudioClipPtr& clip = cue == "Tick" ? tick_ : cue == "Star" ? star_ : cue == "Victory" ? victory_ : nullptr;
  if (clip) source_.playOneShot(clip, std::min(volume, 1.f));
}

}  // namespace rb
