/*
 * Subscribes once, in awake, to the StateAnimator's onPlay; a node without one at that moment is
 * never bridged.
 */
#include "level/AnimatorStateBridge.h"

#include "level/StateAnimator.h"
#include "platform/render/Animator.h"
#include "platform/scene/Node.h"

namespace rb {

void AnimatorStateBridge::awake() {
  states_ = node()->getComponent<StateAnimator>();
  if (!states_) return;
  Ref<Node> owner(node());
  // The Animator is looked up at each play, so one added after awake is still found.
  keep(states_->onPlay.add([owner](const std::string& state) {
    Node* n = owner.get();
    if (!n) return;
    if (auto* anim = n->getComponent<Animator>(); anim && anim->hasState(state)) anim->play(state);
  }));
}

}  // namespace rb
