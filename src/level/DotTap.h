// A tutorial hint beside a dot: a hand and a tap marker, mirrored for the side it stands on.
#pragma once

#include "level/DotType.h"
#include "platform/scene/Component.h"

namespace rb {

class Node;

class DotTap : public Behaviour {
 public:
  Node* goMod = nullptr;  // the hand
  Node* goTap = nullptr;  // the tap marker
  DotType dotType = DotType::Through;

  void SetMod(bool isLeft);
};

}  // namespace rb
