// The level's follow cameras. A VirtualCamera is one framing of the follow target (an offset
// behind it, a point ahead of it to look at, a field of view) with per-axis damping of how the
// tracked point catches up; the CameraBrain drives the real camera from the live one and
// blends over its default blend time when another becomes live. Everything is worked out in
// the rig's own space, so a rig carried by the railway blends without lagging behind it.
#pragma once

#include <vector>

#include "level/LevelSceneTuning.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"

namespace rb {

class Node;
class Camera;

struct CameraPose {
  Vec3 position{};
  Quat rotation{};
  float fieldOfView = 60;
};

class VirtualCamera : public Behaviour {
 public:
  // The node the framing follows, and an optional one whose lateral offset it leans towards
  // (weak: a runner rebuilt for a new role leaves no dangling link behind).
  Ref<Node> follow;
  Ref<Node> lookAt;
  CameraFraming framing{};
  // How much of the look-at node's lateral offset the camera turns towards (0..1).
  float lateralFollow = 0.3f;
  // Set while the camera is being activated, so the brain knows which came last.
  uint64_t activationStamp = 0;

  void onEnable() override;
  // Moves the tracked point `dt` seconds closer to where it should be, in `space`'s local frame.
  void UpdatePose(const Node* space, float dt);
  // Jumps the tracked point to where it should be (no damping).
  void Snap(const Node* space);
  const CameraPose& Pose() const { return pose_; }
  void SetLateralDamping(float seconds) { framing.damping.x = seconds; }
  float LateralDamping() const { return framing.damping.x; }

 private:
  Vec3 Desired(const Node* space) const;
  void BuildPose();
  Vec3 tracked_{};
  bool hasTracked_ = false;
  CameraPose pose_{};
};

class CameraBrain : public Behaviour {
 public:
  CameraBrain() { wantLateUpdate(); }

  std::vector<VirtualCamera*> cameras;
  float defaultBlendTime = 2.f;
  // The space the poses live in (the rig); the brain's own node is placed in it.
  Node* space = nullptr;
  Camera* outputCamera = nullptr;

  void lateUpdate() override;
  // Steps the cameras and the blend by `dt` and places the output.
  void Step(float dt);
  // The active camera activated last, or none.
  VirtualCamera* Live() const;
  bool IsBlending() const { return blendLeft_ > 0.f; }
  // Ends any blend and jumps to the live camera.
  void Cut();

 private:
  void Apply(const CameraPose& p);
  VirtualCamera* live_ = nullptr;
  CameraPose current_{};
  CameraPose blendFrom_{};
  float blendLeft_ = 0, blendTotal_ = 0;
  bool placed_ = false;
};

}  // namespace rb
