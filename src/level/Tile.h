// A dot: the hit range, the perfect window, the popup anchors and the "used" flag. One
// derived class per kind adds what a hit, a contact and a reset do.
#pragma once

#include "level/BaseElement.h"
#include "level/DotTiming.h"
#include "platform/core/Math.h"

namespace rb {

class BoxCollider;
class Node;

class Tile : public BaseElement {
 public:
  DotType dotType = DotType::None;
  bool isDisable = false;  // hit ("used")
  // Anchors are nodes when a template needs them to move with something; otherwise they are
  // offsets from the dot (the built-in templates keep a dot down to its model and remnant).
  Node* lineStartPos = nullptr;  // near end of the dot
  Node* lineEndPos = nullptr;    // far end of the dot
  Vec3 lineStartOffset{}, lineEndOffset{};
  float faultTolerantDowmNumber = 0;
  float faultTolerantUpNumber = 0;
  float perfectSection = 1;
  float perfectLongDown = 0.25f;
  int comboType = 0;  // grade of the last click: 1 perfect, 2 great
  Node* leftComboPos = nullptr;
  Node* rightComboPos = nullptr;
  Node* leftComboPosGreat = nullptr;
  Node* rightComboPosGreat = nullptr;
  Vec3 leftComboOffset{-1.1f, 1.3f, 0}, rightComboOffset{1.1f, 1.3f, 0};
  Vec3 leftComboGreatOffset{-1.1f, 1.0f, 0}, rightComboGreatOffset{1.1f, 1.0f, 0};
  Node* goModel = nullptr;
  Node* goNone = nullptr;   // remnant shown after a hit
  Node* goGuide = nullptr;  // tutorial hint, or none
  Vec3 guideOffset{};       // where the hint stands from the dot (it travels with a recycled dot)
  Vec3 startPosition{};     // laid-out local position
  bool isLongPressUp = true;
  float startPosZ = 0, endPosZ = 0;
  float deviationNumber = 0;
  BoxCollider* box = nullptr;

  void Initialize() override;
  // The judgement of a hit against the dot's perfect window; comboType receives the grade.
  virtual void Click();
  bool IsRange(float z) const;
  bool IsRemoveAt(float z) const;
  Vec3 GetComboPos(int type) const;
  Vec3 GetComboPosGreat(int type) const;
  // Model and remnant off (hit dots on a revive).
  virtual void Hide();
  void ResetElement() override;
  bool IsDisable() const { return isDisable; }
  bool IsLongPressUp() const { return isLongPressUp; }
  // Model on and remnant off (true), or the hit look (false).
  virtual void ShowHide(bool show);
  // World z of the dot's centre.
  float CentreZ() const;
  // World positions of the near and far ends (the line joints).
  Vec3 LineStartPosition() const;
  Vec3 LineEndPosition() const;
  // Tolerances and perfect windows from seconds to track units at `speed`.
  virtual void ApplyTiming(const DotTiming& timing, float speed);
  // Puts the hint back beside the dot, wherever the dot now stands.
  void PlaceGuide();

 protected:
  void Judge(bool isLong);
  void ShowGuide(bool show);
};

}  // namespace rb
