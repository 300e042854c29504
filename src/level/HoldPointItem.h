// A lit point of a hold section; the track's long presses use DotLongPoint instead.
#pragma once

#include <vector>

#include "level/BaseElement.h"

namespace rb {

class ElementEffect;
class Node;

struct HoldLightEffect {
  ElementEffect* goEffectG = nullptr;
  ElementEffect* goEffectP = nullptr;
};

class HoldPointItem : public BaseElement {
 public:
  Node* goModel = nullptr;
  std::vector<HoldLightEffect> holdLightEffects;

  void Initialize() override;
  void ResetElement() override;
};

}  // namespace rb
