// Kinds, motion types and shapes of track elements. The track uses only the DotType values;
// motion type and shape stay None on every template the game places.
#pragma once

namespace rb {

enum class DotType : int {
  None = 0,
  Through = 1,        // tap dot: the runner crosses to the other lane
  NotThrough = 2,     // tap dot: the runner bounces back to its lane
  Partaking = 3,      // toggles the section in which the partner runs beside the runner
  LongPress = 4,      // held dot with scoring points along it
  RoleSwitch = 5,     // swaps the main runner and the partner
  AutoRoleSwitch = 6  // swaps on contact, without a tap
};

enum class ElementUpdateType : int {
  None = 0,
  Move = 1,
  MoveForwardWithBall = 2,
  MoveCycle = 3,
  Scale = 4,
  Special = 5
};

enum class CubeType : int {
  None = 0,
  Jump = 1,
  Slider = 2,
  SliderJump = 3,
  BigJump = 4,
  Follow = 5,
  FollowMid = 6,
  SliderYu = 7,
  FollowEnd = 8
};

}  // namespace rb
