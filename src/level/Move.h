// A scene node that drifts in a straight line at a fixed speed (scenery set up by content),
// and can be put back where it started.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace rb {

class Move : public Behaviour {
 public:
  Move(Vec3 dir_ = {0, 0, 1}, float speed_ = 0) : dir(dir_), speed(speed_) { wantUpdate(); }
  void awake() override;
  void update() override;
  void ResetPos();

  Vec3 dir;
  float speed;
  Vec3 old{};
};

}  // namespace rb
