// The follow-camera rig of a level: three framings (c1 normal, c2 wide, c3 low) of a target
// that rides with the railway, a director that blends between them, and a celebration
// animation. The session controller makes the rig a child of the railway at local zero when
// the level starts and detaches it at the finish, so it follows by itself.
#pragma once

#include "platform/core/Instance.h"
#include "platform/scene/Component.h"

namespace rb {

class Node;
class CameraBrain;
class VirtualCamera;
class StateAnimator;
struct LevelSceneTuning;

class CameraUtility : public Behaviour, public InstanceSlot<CameraUtility> {
 public:
  // Builds a rig under `parent`: target, director with the output camera, three framings.
  static CameraUtility* Create(Node* parent, const LevelSceneTuning& tuning);

  void awake() override;
  void start() override;
  void onDestroy() override;

  void Initialize(Node* role);
  void ResetY();
  void ResetCamera();
  void PlayHappy();
  void UpdateCamera() {}
  // The revive has completed: the lateral damping is set again.
  void OnRevive();
  void ForceSwitch(int idx);
  void CameraSwitch();
  // bd_const CameraDamp into c1's lateral damping (when it is set).
  void ApplyDamping();

  Node* Role = nullptr;
  Node* Target = nullptr;
  CameraBrain* brain = nullptr;
  VirtualCamera* c1 = nullptr;
  VirtualCamera* c2 = nullptr;
  VirtualCamera* c3 = nullptr;
  StateAnimator* Happy = nullptr;
  // c1's lateral damping when bd_const CameraDamp is 0 (not loaded).
  float defaultDampingX = 0.35f;

 private:
  void OnlyActive(VirtualCamera* on);
};

}  // namespace rb
