// The railway: the scene node that carries the runner and the camera rig forward along world
// +z at the song's speed. The session controller owns it, sets its speed, starts, stops and
// resets it, and steps it once per frame (UpdateRailway); it has no update of its own so the
// level's frame order stays in one place.
//
// The position is integrated from frame time only, in double precision. The music is never
// consulted: the dots are laid at z = speed × (event time + lead-in), and the railway starts
// in the frame the lead-in count-down starts, so with the audio clock advanced by the same
// frame time the two agree to well under a millisecond over a whole song.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "level/RailwayMover.h"
#include "platform/core/Instance.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace rb {

class Node;
class Text;

class Railway : public Behaviour, public InstanceSlot<Railway> {
 public:
  enum class RailwayState { Static = 0, CutScene = 1, Move = 2 };
  enum class RailwayMoveDir { Forward = 0, Backward = 1 };

  // The live railway of the loaded level, claimed when it wakes.
  static inline Railway* const& theRailway = Instance;
  // Lets the keyboard key A run the railway backward (a development aid, off in release).
  static inline bool devKeys = false;

  Railway() = default;
  ~Railway() override;

  void awake() override;
  void onDestroy() override;

  // ---- session controller
  // Once per level load: places the railway at `vec` facing +z, state Static.
  void Initialize(Vec3 vec);
  // Back to the position captured by Initialize, state Static.
  void ResetRailway();
  void StartRailway() { ChangeStateTo(RailwayState::Move); }
  void StopRailway() { ChangeStateTo(RailwayState::Static); }
  void ChangeStateTo(RailwayState state);
  // Runs the current state's per-frame action.
  void UpdateRailway();
  // Copies SpeedForward into the current segment (after an endless loop raised it).
  void Refresh();

  bool ChangeMoveDirTo(RailwayMoveDir dir);
  RailwayMoveDir GetMoveDir() const { return moveDir; }
  bool IfMoveForward() const { return moveDir == RailwayMoveDir::Forward; }
  void ResetMoveData(const MoveData& data, RailwayMover::MoveDir dir);
  void ResetMoveData(const MoveData& data, RailwayMoveDir dir);

  Vec3 GetWorldOrigin() const { return WorldOrigin; }
  Vec3 GetWorldRight() const { return WorldRight; }
  void SetWorldInfo(Vec3 origin, Vec3 right) {
    WorldOrigin = origin;
    WorldRight = right;
  }
  float GetRightOffset(Vec3 pos) const { return Vec3::dot(pos - WorldOrigin, WorldRight); }
  Vec3 GetRoleStartPos() const { return {}; }

  // The railway's exact forward position (what the node's float z rounds).
  double ExactZ() const { return exactPos_.z; }
  // Moves the railway (a revive's rewind); the exact position follows.
  void SetPosition(Vec3 p);

  // Live tuning: write a parsed number into bd_const SlideSpeed (set1) or CameraDamp (set2);
  // text that is not a number changes nothing.
  void set1(std::string_view s);
  void set2(std::string_view s);

  RailwayState CurrentState = RailwayState::Static;
  std::unique_ptr<RailwayMover> MoveController;
  std::function<void()> currentUpdate;
  std::map<int, std::function<void()>> moveForwardList;
  float SpeedForward = 0;
  RailwayMoveDir moveDir = RailwayMoveDir::Forward;
  Node* leftMissPos = nullptr;
  Node* rightMissPos = nullptr;
  Vec3 StartWorldOrigin{0, 0, 0};
  Vec3 StartWorldRight{1, 0, 0};
  Vec3 StartRailwayPos{};
  Vec3 WorldOrigin{}, WorldRight{1, 0, 0};
  Text* ip1 = nullptr;
  Text* ip2 = nullptr;

 private:
  void BuildStateTable();
  void InstallSegment();
  void UpdateStatic() {}
  void UpdateMove();
  // Picks up a move of the node made from outside since our last write.
  void SyncFromNode();

  RailPos exactPos_{};
  Vec3 lastWritten_{};
};

}  // namespace rb
