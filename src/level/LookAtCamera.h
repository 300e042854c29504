// A billboard: turned to face the main camera, world up kept up, after the frame's motion and
// before drawing. FloatAnim holds the wave that moving track elements swing by.
#pragma once

#include <cmath>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace rb {

class LookAtCamera : public Behaviour {
 public:
  LookAtCamera() { wantLateUpdate(); }
  void lateUpdate() override { Face(); }
  void Face();
};

struct FloatAnim {
  // One full swing per unit: sin(2π·value).
  static float Wave11(float value) { return std::sin(2.f * kPi * value); }
};

}  // namespace rb
