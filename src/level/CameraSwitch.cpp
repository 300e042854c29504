/*
 * On runner contact, sets the blend time first, then forces camera idx or toggles; without a rig
 * it does nothing.
 */
#include "level/CameraSwitch.h"

#include "level/CameraUtility.h"
#include "level/VirtualCamera.h"

namespace rb {

void CameraSwitch::TriggerEnter(BaseBall* /*runner*/) {
  if (!switchCamera) return;
  CameraUtility* rig = CameraUtility::Instance;
  if (!rig) return;
  if (rig->brain) rig->brain->defaultBlendTime = blendTime;
  if (force)
    rig->ForceSwitch(idx);
  else
    rig->CameraSwitch();
}

}  // namespace rb
