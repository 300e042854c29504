// The preview's spectrum display: bars that stretch with the spectrum of the song the song
// list previews, read from the preview player every frame (the same kissfft read-out the
// level's music effects use). Three layouts: two rings of bars (the inner one in four
// quadrants, the outer one in two mirrored halves) and one row of bars.
//
// The bars are canvas widgets: the display sits in the song list over the row being
// previewed, and the interface gallery shows every layout side by side.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace rb {

class AudioSource;
class Image;
class Node;

class SoundWaveUI : public Behaviour {
 public:
  enum class UIType { InternalUI = 0, ExternalUI = 1, NewExternalUI = 2 };
  enum class DirectionType { None = 0, Left = 1, Right = 2, Special = 3, LeftDown = 4, RightDown = 5 };
  enum class PhaseType { None = 0, One = 1, Two = 2, Three = 3, Four = 4 };

  UIType uIType = UIType::NewExternalUI;
  Vec2 barSize{4, 12};  // the bar template: a bar at height 1, canvas pixels
  Color barColor = Color::white();
  Node* parentLeft = nullptr;
  Node* parentRight = nullptr;
  Node* parentLeftTwo = nullptr;
  Node* parentRightTwo = nullptr;
  float radian = 180;
  int iconCount = 64;
  float fRadius = 190;
  int iCount = 32;
  std::vector<float> spectrumData;
  std::vector<Node*> allSoundWaveItemLeft, allSoundWaveItemRigth, allSoundWaveItemLeftTwo, allSoundWaveItemRigthTwo;
  std::vector<Node*> newSoundWaveItem;
  float intensityValue = 50;
  float phaseValue = 3;
  float maxLength = 3.5f;
  float length = 0;
  bool isInternal = false;
  bool isStart = false;
  const AudioSource* audioSource = nullptr;

  SoundWaveUI() { wantUpdate(); }

  void Init(const AudioSource* source);
  void Hide();
  void PhaseTransformation(PhaseType phase);
  void LeftRight(DirectionType direction);
  static Color ColorSwitch(PhaseType phase, float alpha = 1);
  void ChangeColor(Color color);
  void ReplaceMusic();
  void CreatCircle();
  void InstantiationObject(int count, int startValue, float angle, Node* parent, DirectionType direction);

  // The height rule of one bar for spectrum value `v`, from its current height.
  float BarHeight(float current, float v) const;
  // One frame of bars from `spectrumData` as it stands (the update reads the player first).
  void ApplySpectrum();

  // A display of `type` under `parent`: the containers, the bar template and the component.
  // `barSize` is a bar at height 1 in canvas pixels (its width is tripled by the bar rule).
  static SoundWaveUI* Create(Node* parent, UIType type, Vec2 barSize, int rowBars = 32, Color color = Color::white());

  void update() override;

 private:
  void scaleBar(Node* bar, float v, float floor);
  void flatten(std::vector<Node*>& bars);
};

}  // namespace rb
