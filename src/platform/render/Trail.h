// A trail behind a moving node: the node's world positions over the last `time` seconds,
// drawn by the renderer as a band `width` wide that always faces the camera, fading from
// `headColor` at the node to `tailColor` at its end. Deactivating the node (or calling
// clear()) forgets the drawn trail, so a runner that jumps back does not streak across the
// level.
#pragma once

#include <deque>

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace rb {

struct TrailPoint {
  Vec3 position;
  float age = 0;
};

class Trail : public Behaviour {
 public:
  Trail();

  float time = 0.5f;   // seconds a point stays
  float width = 0.2f;  // at the head; the tail narrows to width × endWidthScale
  float endWidthScale = 0.f;
  float minVertexDistance = 0.05f;
  Color headColor = Color::white();
  Color tailColor = Color::white().withAlpha(0);
  BlendMode blend = BlendMode::Additive;
  bool emitting = true;

  void clear() { points_.clear(); }
  // Oldest first.
  const std::deque<TrailPoint>& points() const { return points_; }

  // Ages the points by `seconds` and records the node's position.
  void advance(float seconds);
  void lateUpdate() override;
  void onEnable() override;
  void onDisable() override;

 private:
  std::deque<TrailPoint> points_;
};

}  // namespace rb
