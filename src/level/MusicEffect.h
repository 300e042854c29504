// Music-driven materials: every frame the music's spectrum is read and the mean of a few low
// bins pulses the listed materials ("_Emission", "_Blend" and, when asked, "_Scale"). The
// materials are shared, so every mesh that glows with them beats with the song.
#pragma once

#include <vector>

#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace rb {

class AudioSource;

class MusicEffect : public Behaviour {
 public:
  MusicEffect() { wantUpdate(); }

  AudioSource* m_anudio = nullptr;
  std::vector<float> m_sample = std::vector<float>(64, 0.f);  // a power of two from 64
  int m_sampleOffset = 5;
  int m_sampleRate = 9;  // one past the last bin averaged
  int m_sampleNum = 20;
  bool m_isScale = false;
  float m_scaleRate = 1;
  float m_emissionRate = 20;
  float m_blendRate = 20;
  std::vector<MaterialPtr> m_materialList;

  void update() override;
  // Reads the spectrum and writes the materials; returns the mean A.
  float Pulse();
};

}  // namespace rb
