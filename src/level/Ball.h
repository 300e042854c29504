// The main runner. Besides BaseBall it keeps the main model and the partner on opposite sides
// of the centre line every frame (after the lane curve's tweens have moved it), and shows or
// hides its own model and trails for the partner logic.
#pragma once

#include <vector>

#include "level/BaseBall.h"
#include "platform/scene/Physics.h"

namespace rb {

class SubBall;

class Ball : public BaseBall {
 public:
  Ball() { wantLateUpdate(); }

  void lateUpdate() override { MirrorPlacement(); }
  // Places the model and the partner by the show type (see the table in Ball.cpp).
  void MirrorPlacement();
  // Activates or deactivates the model and its trails.
  void ShowHideTrail(bool isShow);
  SubBall* GetSubBall() const;

  bool isShowMain = true;
  // False while the next dot is a partaking dot: the partner is then placed on the mirrored
  // side before it is shown.
  bool isSingular = true;
  std::vector<Node*> allTrail;
};

// Sits on the node of the runner's own collider and hands its contacts to the runner. The
// runner node itself hears the contacts of every collider under it (model, partner), so the
// dot contacts come through here to keep them apart.
class BallCollider : public Behaviour {
 public:
  explicit BallCollider(BaseBall* owner = nullptr) : ball(owner) {}
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
  BaseBall* ball;
};

// On the runner's model: pickups it touches are credited to `ball`.
class ModelBall : public Behaviour {
 public:
  explicit ModelBall(BaseBall* owner = nullptr) : ball(owner) {}
  void onTriggerEnter(Collider& other) override;
  BaseBall* ball;
};

}  // namespace rb
