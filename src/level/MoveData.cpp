/*
 * Works out a segment's length, duration and acceleration from its end speeds and end points, and
 * steps a position along it.
 */
#include "level/MoveData.h"

namespace rb {

MoveData::MoveData(float vbegin, float vtarget, Vec3 pbegin, Vec3 ptarget, Vec3 forwardDir)
    : Vbegin(vbegin), Vtarget(vtarget), Pbegin(pbegin), Ptarget(ptarget), ForwardDir(forwardDir) {
  InitializeData();
}

void MoveData::InitializeData() {
  VbeginSqr = Vbegin * Vbegin;
  VtargetSqr = Vtarget * Vtarget;
  distance = Vec3::dot(Ptarget - Pbegin, ForwardDir);
  const float speedSum = Vbegin + Vtarget;
  // Distance over mean speed: 12 units from speed 2 to 4 take 4 s. A zero divisor gives 0.
  accelerateTime = (distance == 0.f || speedSum == 0.f) ? 0.f : distance * 2.f / speedSum;
}

float MoveData::Acceleration() const {
  if (distance == 0.f) return 0.f;
  // From v² = u² + 2as; the same segment gives 0.5.
  return (VtargetSqr - VbeginSqr) * 0.5f / distance;
}

bool MoveData::GetNextPos(const RailPos& cur, double deltaTime, RailPos& next) const {
  const double step = static_cast<double>(Vtarget) * deltaTime;
  next = {cur.x + ForwardDir.x * step, cur.y + ForwardDir.y * step, cur.z + ForwardDir.z * step};
  return Acceleration() != 0.f;
}

}  // namespace rb
