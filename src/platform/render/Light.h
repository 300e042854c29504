// A directional light on a node: it shines along the node's forward. The renderer uses the
// brightest enabled one (with RenderSettings::ambient beside it); without one, meshes are lit
// by the ambient colour alone.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace rb {

class Light : public Behaviour {
 public:
  Light();
  Color color = Color::white();
  float intensity = 1;

  Vec3 direction() const;
  static Light* main();

  void onEnable() override;
  void onDisable() override;
};

}  // namespace rb
