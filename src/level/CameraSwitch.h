// A track element that changes the camera framing when the runner touches it: a forced
// switch to one camera, or a toggle between the normal and the wide one, blended over
// blendTime seconds.
#pragma once

#include "level/BaseElement.h"

namespace rb {

class CameraSwitch : public BaseElement {
 public:
  float blendTime = 2;
  bool switchCamera = true;
  bool force = false;
  int idx = 0;
  // Reach of the element before and after it, in track units.
  float begin = 50;
  float end = 5;

  void TriggerEnter(BaseBall* runner) override;
};

}  // namespace rb
