/*
 * Steps a position along the held segment and reports how its speed is changing; a reversal flips
 * the direction flag and the segment together.
 */
#include "level/RailwayMover.h"

namespace rb {

void RailwayMover::ReverseData() {
  CurrentDir = CurrentDir == MoveDir::Forward ? MoveDir::Backward : MoveDir::Forward;
  currentMoveInfo.ReverseDir();
}

RailwayMover::MoveState RailwayMover::MoveForward(const RailPos& curPos, double deltaTime, RailPos& nextPos) const {
  if (!currentMoveInfo.GetNextPos(curPos, deltaTime, nextPos)) return MoveState::Normal;
  return currentMoveInfo.Acceleration() > 0.f ? MoveState::SpeedUp : MoveState::SpeedDown;
}

}  // namespace rb
