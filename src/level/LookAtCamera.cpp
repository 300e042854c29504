#include "level/LookAtCamera.h"

#include "platform/render/Camera.h"
#include "platform/scene/Node.h"

namespace rb {

void LookAtCamera::Face() {
  Camera* cam = Camera::main();
  if (!cam) return;
  const Vec3 toCamera = cam->node()->position() - node()->position();
  if (toCamera.sqrLength() < 1e-10f) return;
  // Quads face −z, so the node's forward points away from the camera.
  node()->setRotation(Quat::lookRotation(-toCamera, Vec3::up()));
}

}  // namespace rb
