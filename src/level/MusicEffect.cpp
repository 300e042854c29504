/*
 * Averages a range of the music's spectrum bins and writes that mean, times a rate for each
 * property, into the listed materials.
 */
#include "level/MusicEffect.h"

#include <algorithm>

#include "level/BaseGameController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"

namespace rb {

void MusicEffect::update() {
  // Behind a menu the glow beats on the idle beat, so the window need not draw every frame.
  if (BaseGameController::WaitsBehindMenu() && !Time::idleStep()) return;
  Pulse();
}

float MusicEffect::Pulse() {
  float a = 0;
  const int bins = static_cast<int>(m_sample.size());
  if (m_anudio && bins > 0) {
    m_anudio->getSpectrumData(m_sample.data(), bins, 0, FftWindow::Hamming);
    const int first = std::clamp(m_sampleOffset, 0, bins);
    // Both ends are clamped to the buffer, so odd settings cannot index outside it. Offset 5 and
    // end 9 average bins 5 to 8; an empty range leaves the mean at 0.
    const int end = std::clamp(m_sampleRate, first, bins);
    if (end > first) {
      float sum = 0;
      for (int i = first; i < end; ++i) sum += m_sample[static_cast<size_t>(i)];
      a = sum / static_cast<float>(end - first);
    }
  }
  for (const MaterialPtr& m : m_materialList) {
    if (!m) continue;
    // The added 1 keeps the normal size in silence.
    if (m_isScale) m->setFloat("_Scale", a * m_scaleRate + 1);
    m->setFloat(Material::kEmission, a * m_emissionRate);
    m->setFloat("_Blend", a * m_blendRate);
  }
  return a;
}

}  // namespace rb
