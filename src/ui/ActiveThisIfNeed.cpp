/*
 * Polls the target's local position on each update and switches the renderer's enabled flag to
 * match.
 */
#include "ui/ActiveThisIfNeed.h"

#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace rb {

void ActiveThisIfNeed::update() {
  Node* t = target.get();
  Behaviour* r = render.get();
  if (!t || !r) return;
  if (t->localPosition() == Vec3{0, 0, 0}) {
    if (!r->enabled() && !pending_.active())
      pending_ = Engine::current().scheduler().endOfFrame(this, [this] {
        // Fetched again, since the renderer may be gone by the end of the frame.
        if (Behaviour* b = render.get()) b->setEnabled(true);
      });
  } else {
    // An enable still queued would otherwise show the renderer away from the origin.
    pending_.cancel();
    if (r->enabled()) r->setEnabled(false);
  }
}

}  // namespace rb
