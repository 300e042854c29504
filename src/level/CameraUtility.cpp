/*
 * Builds the camera rig and picks the framing by switching camera nodes on and off, while the
 * brain blends between them. Create wires the parts together, then Initialize binds the rig to a
 * runner and returns it to c1. Other code reaches the rig through the shared instance, which awake
 * and Initialize claim and onDestroy releases.
 */
#include "level/CameraUtility.h"

#include "data/bd_const.h"
#include "level/LevelSceneTuning.h"
#include "level/StateAnimator.h"
#include "level/VirtualCamera.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"

namespace rb {

CameraUtility* CameraUtility::Create(Node* parent, const LevelSceneTuning& tuning) {
  Node* root = parent->createChild("CameraRig");
  Node* target = root->createChild("Target");
  Node* director = root->createChild("MainCamera");
  director->setTag("MainCamera");
  auto* camera = director->addComponent<Camera>();
  camera->nearClip = 0.1f;
  camera->farClip = 400;
  auto* brain = director->addComponent<CameraBrain>();
  brain->space = root;
  brain->outputCamera = camera;
  brain->defaultBlendTime = tuning.defaultBlend;

  auto makeCam = [&](const char* name, const CameraFraming& f) {
    auto* c = root->createChild(name)->addComponent<VirtualCamera>();
    c->follow = target;
    c->framing = f;
    brain->cameras.push_back(c);
    return c;
  };
  auto* rig = root->addComponent<CameraUtility>();
  rig->Target = target;
  rig->brain = brain;
  rig->defaultDampingX = tuning.c1.damping.x;
  rig->c1 = makeCam("c1", tuning.c1);
  rig->c2 = makeCam("c2", tuning.c2);
  rig->c3 = makeCam("c3", tuning.c3);
  target->setLocalPosition({0, 0.25f, 0.5f});
  // The cameras are linked only after addComponent, so an awake run during that call would have
  // found none; both steps are therefore done here.
  rig->OnlyActive(rig->c1);
  rig->ApplyDamping();
  rig->Happy = root->createChild("Happy")->addComponent<StateAnimator>();
  return rig;
}

void CameraUtility::awake() {
  claimInstance();
  OnlyActive(c1);
  ApplyDamping();
}

void CameraUtility::start() { ApplyDamping(); }

void CameraUtility::onDestroy() { releaseInstance(); }

void CameraUtility::ApplyDamping() {
  if (c1) c1->SetLateralDamping(bd_const::CameraDamp > 0.f ? bd_const::CameraDamp : defaultDampingX);
}

void CameraUtility::OnlyActive(VirtualCamera* on) {
  for (VirtualCamera* c : {c1, c2, c3})
    if (c) c->node()->setActive(c == on);
}

void CameraUtility::Initialize(Node* role) {
  claimInstance();
  Role = role;
  for (VirtualCamera* c : {c1, c2, c3})
    if (c) c->lookAt = role;
  OnlyActive(c1);
  if (Target) Target->setLocalPosition({0, 0.25f, 0.5f});
  // Comes last, once the look-at, active camera and target are in place.
  if (brain) brain->Cut();
}

// Works on the world height, whereas Initialize sets the target's local position.
void CameraUtility::ResetY() {
  if (!Target) return;
  Vec3 p = Target->position();
  p.y = 0.25f;
  Target->setPosition(p);
}

void CameraUtility::ResetCamera() { OnlyActive(c1); }

void CameraUtility::PlayHappy() {
  if (Happy) Happy->Play("Happy");
}

void CameraUtility::OnRevive() { ApplyDamping(); }

// An idx outside 1 to 3 keeps the current framing.
void CameraUtility::ForceSwitch(int idx) {
  switch (idx) {
    case 1: OnlyActive(c1); break;
    case 2: OnlyActive(c2); break;
    case 3: OnlyActive(c3); break;
    default: break;
  }
}

// Flips c1 and c2 separately and leaves c3 alone, so it swaps the two only when exactly one of
// them is on.
void CameraUtility::CameraSwitch() {
  for (VirtualCamera* c : {c1, c2})
    if (c) c->node()->setActive(!c->node()->activeSelf());
}

}  // namespace rb
