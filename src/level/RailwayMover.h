// The railway's forward stepper: holds the current travel segment and its direction.
#pragma once

#include "level/MoveData.h"

namespace rb {

class RailwayMover {
 public:
  enum class MoveState { Normal = 0, SpeedUp = 1, SpeedDown = 2, StateLength = 3 };
  enum class MoveDir { Forward = 0, Backward = 1 };

  RailwayMover(const MoveData& data, MoveDir dir) : currentMoveInfo(data), CurrentDir(dir) {}

  void ResetMoveData(const MoveData& data, MoveDir dir) {
    currentMoveInfo = data;
    CurrentDir = dir;
  }
  void ReverseData();
  MoveState MoveForward(const RailPos& curPos, double deltaTime, RailPos& nextPos) const;

  MoveData currentMoveInfo;
  MoveState CurrentState = MoveState::Normal;
  MoveDir CurrentDir = MoveDir::Forward;
};

}  // namespace rb
