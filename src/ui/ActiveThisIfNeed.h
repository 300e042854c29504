// Shows a renderer only while its target rests at its local origin: away from it the renderer
// is switched off at once; back at the origin it comes on again at the end of the frame, so it
// never flashes at a half-way pose.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/scene/Scheduler.h"

namespace rb {

class Node;

class ActiveThisIfNeed : public Behaviour {
 public:
  ActiveThisIfNeed() { wantUpdate(); }
  Ref<Node> target;
  Ref<Behaviour> render;

  void update() override;

 private:
  TaskHandle pending_;
};

}  // namespace rb
