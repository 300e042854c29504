// A collectable on a lane: touching it counts a coin and sends a skill effect to the HUD.
#pragma once

#include "level/BaseElement.h"
#include "level/StateAnimator.h"
#include "platform/core/Math.h"

namespace rb {

class Node;

class Pickable : public BaseElement {
 public:
  Node* goModel = nullptr;
  ElementEffect effect;
  ElementEffect* goEffect = &effect;
  Vec3 startPosition{};

  void TriggerEnter(BaseBall* runner) override;
  void ResetElement() override;
};

}  // namespace rb
