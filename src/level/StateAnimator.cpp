#include "level/StateAnimator.h"

#include "platform/scene/Node.h"

namespace rb {

void ElementEffect::Play() {
  // Re-activating restarts whatever particle system hangs under the node.
  node()->setActive(false);
  node()->setActive(true);
  ++plays;
  onPlay.invoke();
}

}  // namespace rb
