/*
 * Moves a set of follow cameras towards their targets and turns the live one's pose into the
 * output camera's placement. Each step updates the cameras first, then picks the live one by
 * activation stamp, mixes in any running blend and writes the result. That result is also kept, as
 * the starting point of the next blend.
 */
#include "level/VirtualCamera.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/tween/Ease.h"

namespace rb {
namespace {

uint64_t g_activations = 0;

// Exponential decay makes the result independent of frame rate: two steps of dt/2 close as much of
// the gap as one of dt. With dt equal to damping, about 63% closes.
float catchUp(float dt, float damping) { return damping <= 0.f ? 1.f : 1.f - std::exp(-dt / damping); }

// Damping closes the gap by a fraction each frame and never quite arrives: once the gap is a
// hair (far below a pixel), the tracked point lands, so a camera over a still scene is still
// and the window can keep its frame.
constexpr float kSettled = 1e-3f;

float approach(float from, float to, float dt, float damping) {
  const float next = from + (to - from) * catchUp(dt, damping);
  return std::abs(to - next) < kSettled ? to : next;
}

Vec3 toSpace(const Node* space, Vec3 world) { return space ? space->inverseTransformPoint(world) : world; }

}  // namespace

void VirtualCamera::onEnable() { activationStamp = ++g_activations; }

Vec3 VirtualCamera::Desired(const Node* space) const {
  const Node* f = follow.get();
  Vec3 target = f ? toSpace(space, f->position()) : Vec3{};
  if (const Node* l = lookAt.get()) {
    const Vec3 role = toSpace(space, l->position());
    // Only x leans: with target x 0, role x 2 and lateralFollow 0.3, the result is 0.6.
    target.x += (role.x - target.x) * lateralFollow;
  }
  return target;
}

void VirtualCamera::Snap(const Node* space) {
  tracked_ = Desired(space);
  hasTracked_ = true;
  BuildPose();
}

void VirtualCamera::UpdatePose(const Node* space, float dt) {
  if (!hasTracked_) {
    Snap(space);
    return;
  }
  const Vec3 want = Desired(space);
  tracked_.x = approach(tracked_.x, want.x, dt, framing.damping.x);
  tracked_.y = approach(tracked_.y, want.y, dt, framing.damping.y);
  tracked_.z = approach(tracked_.z, want.z, dt, framing.damping.z);
  BuildPose();
}

void VirtualCamera::BuildPose() {
  pose_.position = tracked_ + framing.offset;
  // The tracked point cancels out here, so the rotation depends on the framing alone and damping
  // never turns the camera.
  const Vec3 look = tracked_ + framing.lookAhead - pose_.position;
  pose_.rotation = Quat::lookRotation(look.sqrLength() > 1e-8f ? look : Vec3::forward());
  pose_.fieldOfView = framing.fieldOfView;
}

VirtualCamera* CameraBrain::Live() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : cameras)
    if (c && c->isActiveAndEnabled() && (!best || c->activationStamp > best->activationStamp)) best = c;
  return best;
}

void CameraBrain::lateUpdate() { Step(Time::deltaTime()); }

void CameraBrain::Step(float dt) {
  // Inactive cameras are stepped too, so one that goes live has already caught up with its target.
  for (VirtualCamera* c : cameras)
    if (c) c->UpdatePose(space, dt);
  VirtualCamera* live = Live();
  if (!live) return;
  if (live != live_) {
    if (live_ && placed_ && defaultBlendTime > 0.f) {
      // Starting from the last output, even one in mid-blend, keeps an interrupted blend from
      // jumping.
      blendFrom_ = current_;
      blendTotal_ = blendLeft_ = defaultBlendTime;
    } else {
      blendLeft_ = 0;
    }
    live_ = live;
  }
  CameraPose p = live->Pose();
  if (blendLeft_ > 0.f) {
    blendLeft_ = std::max(0.f, blendLeft_ - dt);
    // With 1.5 s left of 2 s, the ease gets 0.25.
    const float t = evaluateEase(Ease::InOutSine, 1.f - blendLeft_ / blendTotal_);
    p.position = Vec3::lerp(blendFrom_.position, p.position, t);
    p.rotation = Quat::slerp(blendFrom_.rotation, p.rotation, t);
    p.fieldOfView = lerp(blendFrom_.fieldOfView, p.fieldOfView, t);
  }
  Apply(p);
}

void CameraBrain::Cut() {
  blendLeft_ = 0;
  if (VirtualCamera* live = Live()) {
    live->Snap(space);
    // Without this the next Step would see a new live camera and start a blend.
    live_ = live;
    Apply(live->Pose());
  }
}

void CameraBrain::Apply(const CameraPose& p) {
  current_ = p;
  placed_ = true;
  Node* n = node();
  // A direct child of the space can take the pose as its local transform; any other parent needs
  // it converted to world.
  if (space && n->parent() != space) {
    n->setPosition(space->transformPoint(p.position));
    n->setRotation(space->rotation() * p.rotation);
  } else {
    n->setLocalPosition(p.position);
    n->setLocalRotation(p.rotation);
  }
  if (outputCamera) outputCamera->fieldOfView = p.fieldOfView;
}

}  // namespace rb
