#include "platform/render/Trail.h"

#include "platform/core/Time.h"
#include "platform/scene/Node.h"

namespace rb {

Trail::Trail() {
  addKind(kKindEffect);
  wantLateUpdate();
}

void Trail::advance(float seconds) {
  for (TrailPoint& p : points_) p.age += seconds;
  while (!points_.empty() && points_.front().age > time) points_.pop_front();
  if (!emitting || !node()) return;
  // A point is kept once the node moved far enough from the newest one, so a still node adds
  // none; the band's head lags the node by less than minVertexDistance.
  Vec3 here = node()->position();
  if (points_.empty() || Vec3::distance(points_.back().position, here) >= minVertexDistance)
    points_.push_back({here, 0});
}

void Trail::lateUpdate() { advance(Time::deltaTime()); }
void Trail::onEnable() { points_.clear(); }
void Trail::onDisable() { points_.clear(); }

}  // namespace rb
