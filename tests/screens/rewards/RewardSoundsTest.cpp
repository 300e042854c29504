/*
 * Plays the reward screens' cues on a bare AudioEngine and judges them by what comes out. Each
 * measurement moves the engine on by hand and then takes the strongest bin of the player's own
 * source. The three clips are also read sample by sample for length, peak and a quiet start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "screens/rewards/RewardSounds.h"

namespace rb::test {
namespace {

// The loudest spectrum bin of the player's source after `seconds` of mixing.
float loudest(AudioEngine& audio, const RewardSoundPlayer& player, double seconds) {
  audio.update(seconds);
  std::vector<float> bins(256);
  player.source().getSpectrumData(bins.data(), 256, 0, FftWindow::Hamming);
  return *std::max_element(bins.begin(), bins.end());
}

TEST(RewardSoundsTest, ThePlayerPlaysTheScreensCuesThroughItsOwnSourceAtTheSoundSettingsVolume) {
  AudioEngine audio;
  RewardSoundPlayer player(audio);
  EXPECT_EQ(loudest(audio, player, 0.02), 0.f);

  player.Play("Tick", 0.f);  // sound switched off
  EXPECT_EQ(loudest(audio, player, 0.02), 0.f);
  // An unknown cue at full volume must stay silent, so the silence comes from the name and not
  // from the volume.
  player.Play("Unknown", 1.f);
  EXPECT_EQ(loudest(audio, player, 0.02), 0.f);

  for (const char* cue : {"Tick", "Star", "Victory"}) {
    SCOPED_TRACE(cue);
    player.Play(cue, 1.f);
    const float playing = loudest(audio, player, 0.02);
    EXPECT_GT(playing, 0.01f);
    // Twelve steps of 0.1 s give 1.2 s, after which each cue must be below a tenth of its own
    // level. The next cue's reading is then not carried by the last one's tail.
    for (int i = 0; i < 12; ++i) audio.update(0.1);  // let it ring out
    EXPECT_LT(loudest(audio, player, 0.02), playing / 10);
  }
}

TEST(RewardSoundsTest, TheTickIsShortAndTheFanfareLongestAndNoneClips) {
  const AudioClipPtr tick = RewardSoundPlayer::MakeTick(), star = RewardSoundPlayer::MakeStar(),
                     victory = RewardSoundPlayer::MakeVictory();
  ASSERT_TRUE(tick && star && victory);
  EXPECT_LT(tick->length(), 0.15);  // several fit in a second of countdown
  EXPECT_LT(star->length(), 0.5);   // reveals come every 0.5 s
  EXPECT_GT(victory->length(), star->length());
  for (const AudioClipPtr& c : {tick, star, victory}) {
    float peak = 0;
    for (int64_t i = 0; i < c->samples(); ++i) peak = std::max(peak, std::abs(c->sample(i, 0)));
    EXPECT_GT(peak, 0.1f) << c->name();
    EXPECT_LE(peak, 1.f) << c->name();
    EXPECT_LT(std::abs(c->sample(0, 0)), 0.01f) << c->name() << " starts without a click";
  }
}

}  // namespace
}  // namespace rb::test
