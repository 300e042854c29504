// One segment of the railway's forward travel, and the stepper that walks it. The railway
// always builds its segment with equal start and target speeds and equal start and target
// points, so the travel is at constant speed; the accelerating form stays for segments that
// content may one day describe.
//
// Positions are kept in double precision: the railway runs for minutes, and a float position
// summed frame by frame drifts by about half a millisecond of song time over a 150-second song
// (more on longer ones), most of the sync budget.
#pragma once

#include "platform/core/Math.h"

namespace rb {

struct RailPos {
  double x = 0, y = 0, z = 0;
  constexpr RailPos() = default;
  constexpr RailPos(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  explicit RailPos(Vec3 v) : x(v.x), y(v.y), z(v.z) {}
  Vec3 toVec3() const { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }
  constexpr bool operator==(const RailPos&) const = default;
};

class MoveData {
 public:
  MoveData() = default;
  MoveData(float vbegin, float vtarget, Vec3 pbegin, Vec3 ptarget, Vec3 forwardDir);

  float Vbegin = 0, Vtarget = 0;
  Vec3 Pbegin{}, Ptarget{};
  Vec3 ForwardDir{0, 0, 1};
  float distance = 0;
  float accelerateTime = 0;
  float VbeginSqr = 0, VtargetSqr = 0;

  // Works out distance, accelerateTime and the squared speeds from the stored values.
  void InitializeData();
  float Acceleration() const;
  // nextPos = currentPos + ForwardDir × Vtarget × deltaTime. Returns true while the segment
  // accelerates (never for the railway's own segments), false at constant speed.
  bool GetNextPos(const RailPos& currentPos, double deltaTime, RailPos& nextPos) const;
  void ReverseDir() { ForwardDir = -ForwardDir; }
};

}  // namespace rb
