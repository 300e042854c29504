// The preview's spectrum display: its three layouts, the bar rule, and bars that follow the
// real spectrum of a playing source (a headless mixer driven by frame time).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Math.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Ui.h"
#include "screens/collection/SongWave.h"

namespace rb::test {
namespace {

class SongWaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = engine.scenes().loadEntryScene("Entry");
    canvas = scene->createNode("Canvas");
    canvas->addComponent<Canvas>();
  }
  SoundWaveUI* make(SoundWaveUI::UIType type) {
    SoundWaveUI* w = SoundWaveUI::Create(canvas, type, {4, 12});
    w->Init(nullptr);
    return w;
  }
  static float h(const Node* bar) { return bar->localScale().y; }
  // A sine at the centre of bin `bin` of a 64-bin read-out (375 Hz steps).
  static AudioClipPtr ToneAtBin(int bin) {
    std::vector<float> pcm(48000);
    const float f = 375.f * static_cast<float>(bin);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = 0.5f * std::sin(static_cast<float>(i) * 2 * kPi * f / 48000);
    return *AudioClip::fromSamples("tone", pcm.data(), static_cast<int64_t>(pcm.size()), 1, 48000);
  }

  Engine engine;
  Scene* scene = nullptr;
  Node* canvas = nullptr;
};

TEST_F(SongWaveTest, LayoutsBuildTheirBarsOnce) {
  SoundWaveUI* outer = make(SoundWaveUI::UIType::ExternalUI);
  EXPECT_EQ(outer->allSoundWaveItemLeft.size(), 64u);
  EXPECT_EQ(outer->allSoundWaveItemRigth.size(), 64u);
  EXPECT_EQ(outer->iCount, 32);
  EXPECT_EQ(outer->spectrumData.size(), 128u);
  EXPECT_EQ(outer->allSoundWaveItemRigth.front()->name(), "1") << "the right half is numbered from 1";
  outer->Init(nullptr);
  EXPECT_EQ(outer->allSoundWaveItemLeft.size(), 64u) << "a second start builds no more";

  SoundWaveUI* inner = make(SoundWaveUI::UIType::InternalUI);
  for (auto* q : {&inner->allSoundWaveItemLeft, &inner->allSoundWaveItemRigth, &inner->allSoundWaveItemLeftTwo,
                  &inner->allSoundWaveItemRigthTwo})
    EXPECT_EQ(q->size(), 32u);
  EXPECT_EQ(inner->iCount, 64);
  SoundWaveUI* row = make(SoundWaveUI::UIType::NewExternalUI);
  EXPECT_EQ(row->spectrumData.size(), 64u);
  EXPECT_EQ(row->newSoundWaveItem.size(), 32u);
  for (Node* b : row->newSoundWaveItem) EXPECT_EQ(h(b), 1.f);
}

// The bar rule: half way to the target each frame, capped at maxLength + phaseValue − 1 (5.5
// with the defaults), halving towards 0 on silence, and the row layout never below 1.
TEST_F(SongWaveTest, BarsEaseTowardsTheSpectrumWithinTheirCap) {
  SoundWaveUI* outer = make(SoundWaveUI::UIType::ExternalUI);
  Node* left0 = outer->allSoundWaveItemLeft[0];
  Node* right0 = outer->allSoundWaveItemRigth[0];
  outer->spectrumData[32] = 1.f;  // the first bar of each half
  outer->spectrumData[40] = 0.01f;
  outer->ApplySpectrum();
  EXPECT_FLOAT_EQ(h(left0), 5.5f);
  EXPECT_FLOAT_EQ(h(right0), 5.5f);
  EXPECT_FLOAT_EQ(h(outer->allSoundWaveItemLeft[8]), 0.75f);  // (0 + 0.01 × 50 × 3) / 2
  EXPECT_EQ(left0->localScale().x, 3.f);
  outer->spectrumData.assign(outer->spectrumData.size(), 0.f);
  outer->ApplySpectrum();
  EXPECT_FLOAT_EQ(h(left0), 2.75f);
  outer->ApplySpectrum();
  EXPECT_FLOAT_EQ(h(left0), 1.375f);

  SoundWaveUI* inner = make(SoundWaveUI::UIType::InternalUI);
  inner->spectrumData[32] = 0.02f;
  inner->ApplySpectrum();
  EXPECT_FLOAT_EQ(h(inner->allSoundWaveItemLeft[0]), 1.5f);
  EXPECT_FLOAT_EQ(h(inner->allSoundWaveItemLeftTwo[0]), 1.5f) << "the lower quadrant mirrors the upper";
  EXPECT_FLOAT_EQ(h(inner->allSoundWaveItemRigthTwo[0]), h(inner->allSoundWaveItemRigth[0]));

  SoundWaveUI* row = make(SoundWaveUI::UIType::NewExternalUI);
  row->ApplySpectrum();
  for (Node* b : row->newSoundWaveItem) EXPECT_EQ(h(b), 1.f);

  // Phases change the gain, the base height and so the cap.
  outer->PhaseTransformation(SoundWaveUI::PhaseType::One);
  EXPECT_FLOAT_EQ(outer->BarHeight(0, 1), 3.5f);
  outer->PhaseTransformation(SoundWaveUI::PhaseType::Two);
  EXPECT_FLOAT_EQ(outer->BarHeight(0, 0), 0.5f);
}

// Bars follow a playing source's own spectrum, and keep their heights while it is paused.
TEST_F(SongWaveTest, BarsFollowThePlayingSourceAndHoldWhilePaused) {
  AudioEngine audio;
  AudioSource source = audio.createSource("preview");
  SoundWaveUI* row = SoundWaveUI::Create(canvas, SoundWaveUI::UIType::NewExternalUI, {4, 12});
  row->Init(&source);
  source.setClip(ToneAtBin(30));  // bar 2 of the row
  source.setLoop(true);
  source.play();
  for (int i = 0; i < 6; ++i) {
    audio.update(1.0 / 60);
    row->update();
  }
  const float lit = h(row->newSoundWaveItem[2]);
  EXPECT_GT(lit, 4.f);
  EXPECT_LT(h(row->newSoundWaveItem[20]), 1.5f) << "far from the tone";
  source.pause();
  audio.update(1.0 / 60);
  row->update();
  EXPECT_EQ(h(row->newSoundWaveItem[2]), lit);
}

}  // namespace
}  // namespace rb::test
