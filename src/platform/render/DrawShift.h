// Moves where a subtree is drawn without moving the subtree: its meshes, particles and trails
// are drawn `offset` (world units) away from their transforms, while the transforms themselves,
// and so colliders and everything the game reads from them, stay where they are. Shifts of
// nested subtrees add up.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace rb {

class DrawShift : public Component {
 public:
  DrawShift() { addKind(kKindDrawShift); }
  Vec3 offset{};
};

}  // namespace rb
