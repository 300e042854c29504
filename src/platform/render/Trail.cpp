#include "platform/render/Trail.h"

#include "platform/core/Time.h"
#include "platform/scene/Node.h"

namespace rb {

Trail::Trail() { wantLateUpdate(); }

void Trail::advance(float seconds) {
  for (TrailPoint& p : points_) p.age += seconds;
  while (!points_.empty() && points_.front().age > time) points_.pop_front();
  if (!emitting || !node()) return;
  Vec3 here = node()->position();
  // The newest point follows the node; a new one is kept once it moved far enough from the
  // previous kept point, so a still node adds no points.
  if (points_.size() >= 2 && Vec3::distance(points_[points_.size() - 2].position, here) < minVertexDistance) {
    points_.back().position = here;
    points_.back().age = 0;
    return;
  }
  points_.push_back({here, 0});
}

void Trail::lateUpdate() { advance(Time::deltaTime()); }
void Trail::onEnable() { points_.clear(); }
void Trail::onDisable() { points_.clear(); }

}  // namespace rb
