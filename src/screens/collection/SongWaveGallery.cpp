/*
 * Builds the page from three boxes, each with a caption and a SoundWaveUI, and feeds all of them
 * from one synthesized loop. A GalleryLoop component on the page owns the AudioSource. The
 * displays get a pointer to that source, so the component has to live as long as they do. Enabling
 * the component makes the clip on first use and starts playback, and disabling it pauses.
 */
#include "screens/collection/SongWaveGallery.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Math.h"
#include "platform/scene/Node.h"
#include "screens/collection/SongWave.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {

using namespace kit;

// The displays follow the top of the spectrum, where music is quiet (about 0.001), as the song
// list's does. Two seconds at 120 bpm: a sustained chord with bright harmonics and a hi-hat of seeded noise
// on every eighth note.
AudioClipPtr MakeGalleryLoop() {
  constexpr int kRate = 48000, kFrames = 2 * kRate;
  std::vector<float> pcm(kFrames);
  // The highest partial is the twelfth harmonic of 440 Hz, 5280 Hz, well under the 24000 Hz limit
  // of this sample rate.
  const float chord[] = {220.f, 277.18f, 329.63f, 440.f};
  uint32_t seed = 12345;
  for (int i = 0; i < kFrames; ++i) {
    const float t = static_cast<float>(i) / kRate;
    float v = 0;
    for (float f : chord)
      for (int h = 1; h <= 12; ++h)
        v += 0.04f / static_cast<float>(h) * std::sin(2 * kPi * f * static_cast<float>(h) * t);
    // An eighth note at 120 bpm lasts 0.25 s, so this restarts at zero eight times in the loop.
    const float sinceHat = std::fmod(t, 0.25f);
    // Unsigned arithmetic wraps, and the fixed start value gives the same noise on every run.
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^24 lie in [0, 1), which becomes [-1, 1).
    const float noise = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 - 1;
    v += 0.35f * noise * std::exp(-sinceHat * 30);
    // The scale leaves headroom: the chord stays below about 0.5 and the hi-hat below 0.35, so the
    // sample stays near 0.51 at most.
    pcm[static_cast<size_t>(i)] = v * 0.6f;
  }
  return *AudioClip::fromSamples("SpectrumGallery", pcm.data(), kFrames, 1, kRate);
}

// Plays the loop while the page is on show.
class GalleryLoop : public Behaviour {
 public:
  AudioSource source;
  void onEnable() override {
    // The clip is synthesized once; a later enable finds it and only plays.
    if (!source.clip()) {
      source.setClip(MakeGalleryLoop());
      source.setLoop(true);
    }
    source.play();
  }
  void onDisable() override { source.pause(); }
};

Node* caption(Node* parent, const char* name, const char* text, Vec2 pos) {
  return label(parent, {.name = name,
                        .text = text,
                        .fontSize = type::Caption,
                        .style = FontStyle::Bold,
                        .color = Palette::textSecondary,
                        .anchor = Anchor::Top,
                        .pos = pos,
                        .size = {500, 60}})
      ->node();
}

}  // namespace

void BuildSongWaveGallery(Node& page, AudioEngine* audio) {
  auto* loop = page.addComponent<GalleryLoop>();
  if (audio) loop->source = audio->createSource("SpectrumGallery");

  Node* inner = box(&page, "InnerRing", Anchor::TopLeft, {30, -200}, {500, 560});
  caption(inner, "Caption", "INNER RING, FOUR QUADRANTS", {0, 0});
  Node* outer = box(&page, "OuterRing", Anchor::TopRight, {-30, -200}, {500, 560});
  caption(outer, "Caption", "OUTER RING, TWO HALVES", {0, 0});
  Node* row = box(&page, "BarRow", Anchor::Top, {0, -860}, {1000, 360});
  caption(row, "Caption", "BAR ROW (THE SONG LIST'S)", {0, 0});

  // The radius and intensity replace the defaults of 190 and 50 and are set before Init. The
  // holder has no size and only gives the ring its origin.
  auto ring = [loop](Node* parent, SoundWaveUI::UIType type) {
    Node* holder = box(parent, "Display", Anchor::Center, {0, -30}, {0, 0});
    SoundWaveUI* w = SoundWaveUI::Create(holder, type, {2, 8}, 32, Palette::accentLight(0));
    w->fRadius = 150;
    w->intensityValue = 1500;
    w->Init(&loop->source);
    return w;
  };
  ring(inner, SoundWaveUI::UIType::InternalUI);
  ring(outer, SoundWaveUI::UIType::ExternalUI);
  Node* bars = box(row, "Display", Anchor::Bottom, {0, 30}, {600, 260});
  SoundWaveUI* w = SoundWaveUI::Create(bars, SoundWaveUI::UIType::NewExternalUI, {4, 36}, 32, Palette::accentLight(1));
  w->intensityValue = 1500;
  w->Init(&loop->source);
}

}  // namespace rb
