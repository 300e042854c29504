/*
 * Mirrors a hint by negating the hand's x scale; only a NotThrough dot also moves its marker.
 */
#include "level/DotTap.h"

#include "platform/scene/Node.h"

namespace rb {

void DotTap::SetMod(bool isLeft) {
  if (goMod) goMod->setLocalScale(Vec3{isLeft ? 1.f : -1.f, 1.f, 1.f});
  if (dotType == DotType::NotThrough && goTap) {
    Vec3 p = goTap->localPosition();
    goTap->setLocalPosition({isLeft ? -0.4f : 0.4f, 0.f, p.z});
  }
}

}  // namespace rb
