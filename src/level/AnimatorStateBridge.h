// Plays the rules' animation states on the renderer's animator: whatever a StateAnimator is
// told to play, the Animator on the same node plays too (states it does not have are skipped).
#pragma once

#include "platform/scene/Component.h"

namespace rb {

class Animator;
class StateAnimator;

class AnimatorStateBridge : public Behaviour {
 public:
  void awake() override;

 private:
  StateAnimator* states_ = nullptr;
};

}  // namespace rb
