/*
 * Shows the spectrum of a playing audio source as bars, either in one straight row or in arcs
 * mirrored around a centre. Create makes the node and the row's bars; the arcs' bars wait for the
 * first Init, which also sizes the sample buffer. After that, update refills the buffer while the
 * source plays and turns samples into bar scales. A bar's current scale is also the smoothing
 * state, so flattening the bars is what resets the display between songs.
 */
#include "screens/collection/SongWave.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "ui/kit/Kit.h"

namespace rb {

SoundWaveUI* SoundWaveUI::Create(Node* parent, UIType type, Vec2 barSize, int rowBars, Color color) {
  Node* root = kit::box(parent, "SoundWaveUI");
  auto* w = root->addComponent<SoundWaveUI>();
  w->uIType = type;
  w->barSize = barSize;
  w->barColor = color;
  auto container = [root](const char* name, Vec2 scale) {
    Node* n = kit::box(root, name, kit::Anchor::Center, {0, 0}, {0, 0});
    n->setLocalScale({scale.x, scale.y, 1});
    return n;
  };
  if (type == UIType::NewExternalUI) {
    // The row layout's bars are laid out once here, standing on the display's bottom edge.
    Node* row = kit::box(root, "Bars");
    // Bars are drawn at three times their width (see scaleBar), so the step is the drawn width
    // plus a gap of 6. With barSize.x = 2 and 5 bars, the step is 12 and the centres run from -24
    // to 24.
    const float step = barSize.x * 3 + 6;
    const float x0 = -step * static_cast<float>(rowBars - 1) / 2;
    for (int i = 0; i < rowBars; ++i) {
      Node* bar = kit::panel(row, {.name = std::to_string(i),
                                   .anchor = kit::Anchor::Bottom,
                                   .pos = {x0 + step * static_cast<float>(i), 0},
                                   .size = barSize,
                                   .color = w->barColor,
                                   .radius = barSize.x / 2,
                                   .blocksClicks = false});
      bar->rectTransform()->pivot = {0.5f, 0};
      w->newSoundWaveItem.push_back(bar);
    }
    return w;
  }
  // Mirrors stand for the containers' half turns: the canvas turns only about its depth axis.
  w->parentRight = container("ParentRight", {1, 1});
  w->parentLeft = container("ParentLeft", {-1, 1});
  w->parentRightTwo = container("ParentRightTwo", {-1, -1});
  w->parentLeftTwo = container("ParentLeftTwo", {1, -1});
  return w;
}

// Can be called again for each new source: the bars are built only the first time, later calls
// swap the source, show the node and flatten the bars. The source is borrowed, and update() keeps
// reading it after this returns.
void SoundWaveUI::Init(const AudioSource* source) {
  audioSource = source;
  if (!isStart) {
    isStart = true;
    if (uIType == UIType::NewExternalUI)
      spectrumData.assign(64, 0.f);
    else
      CreatCircle();
  }
  node()->setActive(true);
  switch (uIType) {
    case UIType::InternalUI:
      iCount = iconCount;
      // Has to follow CreatCircle, since it recolours bars that already exist. It replaces the
      // colour given to Create with the one for phase One.
      LeftRight(DirectionType::None);
      flatten(allSoundWaveItemLeftTwo);
      flatten(allSoundWaveItemRigthTwo);
      break;
    case UIType::ExternalUI: iCount = iconCount / 2; break;
    case UIType::NewExternalUI: ReplaceMusic(); return;
  }
  flatten(allSoundWaveItemLeft);
  flatten(allSoundWaveItemRigth);
}

void SoundWaveUI::Hide() { node()->setActive(false); }

void SoundWaveUI::CreatCircle() {
  spectrumData.assign(static_cast<size_t>(2 * iconCount), 0.f);
  const float a = radian / static_cast<float>(iconCount);
  if (uIType == UIType::ExternalUI) {
    // The left side starts at step 0 and the right at step 1, so the mirrored halves don't both
    // put a bar at the top.
    InstantiationObject(iconCount, 0, a, parentLeft, DirectionType::Left);
    InstantiationObject(iconCount, 1, a, parentRight, DirectionType::Right);
  } else {
    InstantiationObject(iconCount / 2, 0, a, parentLeft, DirectionType::Left);
    InstantiationObject(iconCount / 2, 1, a, parentRight, DirectionType::Right);
    InstantiationObject(iconCount / 2, 0, a, parentLeftTwo, DirectionType::LeftDown);
    InstantiationObject(iconCount / 2, 1, a, parentRightTwo, DirectionType::RightDown);
  }
}

void SoundWaveUI::InstantiationObject(int count, int startValue, float angle, Node* parent, DirectionType direction) {
  if (!parent) return;
  std::vector<Node*>* list = direction == DirectionType::Left        ? &allSoundWaveItemLeft
                             : direction == DirectionType::Right     ? &allSoundWaveItemRigth
                             : direction == DirectionType::LeftDown  ? &allSoundWaveItemLeftTwo
                             : direction == DirectionType::RightDown ? &allSoundWaveItemRigthTwo
                                                                     : nullptr;
  if (!list) return;
  const bool leftSide = direction == DirectionType::Left || direction == DirectionType::LeftDown;
  // Angles run from the top: at 90 degrees the bar sits at x = fRadius, y = 0 and is turned by
  // 270, the same as -90, so its base follows the circle.
  for (int k = startValue; k < startValue + count; ++k) {
    const float deg = static_cast<float>(k) * angle;
    Node* bar = kit::panel(parent, {.name = std::to_string(k),
                                    .pos = {fRadius * std::sin(deg * kPi / 180), fRadius * std::cos(deg * kPi / 180)},
                                    .size = barSize,
                                    .color = barColor,
                                    .radius = barSize.x / 2,
                                    .blocksClicks = false});
    bar->rectTransform()->pivot = {0.5f, 0};
    bar->setLocalEulerAngles({0, 0, std::fabs(deg - 360)});
    // The size is read before the push, so the first 43 bars on a left list and 42 on a right one
    // stay visible. Hidden bars still join the list, which keeps list positions matched to
    // samples.
    if (isInternal && static_cast<int>(list->size()) > (leftSide ? 42 : 41)) bar->setActive(false);
    list->push_back(bar);
  }
}

// Moves halfway to the target on each call, then caps the result. From 0 towards 4 it gives 2, 3,
// 3.5, so the speed depends on how often update runs.
float SoundWaveUI::BarHeight(float current, float v) const {
  const float target = v * intensityValue * phaseValue + length;
  const float h = current + (target - current) * 0.5f;
  return std::min(h, maxLength + phaseValue - 1);
}

void SoundWaveUI::scaleBar(Node* bar, float v, float floor) {
  if (!bar) return;
  // The floor is applied after the cap, so it wins if the two conflict.
  const float h = std::max(BarHeight(bar->localScale().y, v), floor);
  bar->setLocalScale({3, h, 1});
}

void SoundWaveUI::ApplySpectrum() {
  const int n = static_cast<int>(spectrumData.size());
  auto at = [this](std::vector<Node*>& bars, int i) -> Node* {
    return i >= 0 && i < static_cast<int>(bars.size()) ? bars[static_cast<size_t>(i)] : nullptr;
  };
  switch (uIType) {
    case UIType::NewExternalUI:
      // Skips the first 28 samples; of the 64 in the buffer, 36 remain, so bars beyond the 36th
      // stay flat.
      for (size_t i = 0; i < newSoundWaveItem.size() && static_cast<int>(i) + 28 < n; ++i)
        scaleBar(newSoundWaveItem[i], spectrumData[i + 28], 1);
      break;
    case UIType::ExternalUI:
      // With iconCount = 40 there are 80 samples and iCount is 20, so samples 20 to 59 drive the
      // 40 bars on each side.
      for (int i = iCount; i <= n - iCount - 1; ++i) {
        scaleBar(at(allSoundWaveItemLeft, i - iCount), spectrumData[static_cast<size_t>(i)], 0);
        scaleBar(at(allSoundWaveItemRigth, i - iCount), spectrumData[static_cast<size_t>(i)], 0);
      }
      break;
    case UIType::InternalUI:
      // Here iCount is the whole iconCount: with 40, samples 20 to 39 drive the 20 bars of each
      // quarter.
      for (int i = iCount / 2; i <= n - iCount - 1; ++i) {
        const float v = spectrumData[static_cast<size_t>(i)];
        const int k = i - iCount / 2;
        if (Node* left = at(allSoundWaveItemLeft, k)) {
          scaleBar(left, v, 0);
          // Copying the finished scale keeps the mirrored bar identical without smoothing it
          // separately.
          if (Node* mirror = at(allSoundWaveItemLeftTwo, k)) mirror->setLocalScale(left->localScale());
        }
        if (Node* right = at(allSoundWaveItemRigth, k)) {
          scaleBar(right, v, 0);
          if (Node* mirror = at(allSoundWaveItemRigthTwo, k)) mirror->setLocalScale(right->localScale());
        }
      }
      break;
  }
}

void SoundWaveUI::update() {
  // While the source is paused or has no clip, the bars keep their last heights.
  if (!audioSource || !audioSource->clip() || !audioSource->isPlaying() || spectrumData.empty()) return;
  audioSource->getSpectrumData(spectrumData.data(), static_cast<int>(spectrumData.size()), 1, FftWindow::Rectangular);
  ApplySpectrum();
}

// Higher phases raise gain, base height and cap together. Where v * intensityValue is 2, the
// targets are 2, 5 and 8 before the cap. Other phases leave the current values alone.
void SoundWaveUI::PhaseTransformation(PhaseType phase) {
  switch (phase) {
    case PhaseType::One: phaseValue = 1, length = 0; break;
    case PhaseType::Two: phaseValue = 2, length = 1; break;
    case PhaseType::Three: phaseValue = 3, length = 2; break;
    default: break;
  }
}

Color SoundWaveUI::ColorSwitch(PhaseType phase, float alpha) {
  switch (phase) {
    case PhaseType::One: return {0.709f, 0.709f, 0.709f, alpha};
    case PhaseType::Two:
    case PhaseType::Three:
    case PhaseType::Four: return {0.19f, 0.102f, 0.424f, alpha};
    default: return {1, 1, 1, alpha};
  }
}

void SoundWaveUI::ChangeColor(Color color) {
  barColor = color;
  for (auto* list :
       {&allSoundWaveItemLeft, &allSoundWaveItemLeftTwo, &allSoundWaveItemRigth, &allSoundWaveItemRigthTwo})
    for (Node* bar : *list)
      if (auto* img = bar->getComponent<Image>()) img->color = color;
}

// Changes colour only, not the gain set by PhaseTransformation. Left, Right and Special map to
// different phases, yet ColorSwitch gives those the same colour.
void SoundWaveUI::LeftRight(DirectionType direction) {
  PhaseType phase = direction == DirectionType::Left      ? PhaseType::Two
                    : direction == DirectionType::Right   ? PhaseType::Three
                    : direction == DirectionType::Special ? PhaseType::Four
                                                          : PhaseType::One;
  ChangeColor(ColorSwitch(phase));
}

void SoundWaveUI::ReplaceMusic() { flatten(newSoundWaveItem); }

void SoundWaveUI::flatten(std::vector<Node*>& bars) {
  // The list is recognised by address: row bars rest at their unscaled height, while the others
  // shrink to nothing.
  const float floor = &bars == &newSoundWaveItem ? 1.f : 0.f;
  for (Node* bar : bars) bar->setLocalScale({3, floor, 1});
}

}  // namespace rb
