// A connecting line between two dots (or from a marker). It spans from its own position
// (goDown, the near end) to goUp (the far end); its material's "Tilling" follows its length.
#pragma once

#include "level/BaseElement.h"
#include "platform/core/Math.h"
#include "platform/core/Signal.h"

namespace rb {

class Node;

class DotLine : public BaseElement {
 public:
  enum class LineType : int { None = 0, Start = 1 };

  // The ends are nodes when a template hangs visuals on them, else offsets from the line.
  Node* goUp = nullptr;
  Node* goDown = nullptr;
  Vec3 upOffset{}, downOffset{};
  bool hasMaterial = true;  // false: a line without a renderer keeps no tiling
  float tilling = 1;        // the material's "Tilling"
  float vecZ = 0;
  LineType lineType = LineType::None;
  float startValue = 1;
  Vec3 startPosition{};
  // Its ends or its tiling changed (what draws it follows).
  Signal<DotLine&> onChanged;

  void Init(Vec3 up);
  void SetMaterialValue(float value);
  void Show();
  void Hide();
  void ResetElement() override;
  void UpdateLine(Vec3 vec, float value);
  Vec3 GetPosition() const;
  Vec3 UpPosition() const;
  Vec3 DownPosition() const;

 private:
  float LineMultiple() const;
};

}  // namespace rb
