// A shine over a UI element (or a mesh): a bright band whose place, lean, width and colour are
// this component's fields, written into a private copy of the element's material after every
// frame's updates, so whatever animates the fields (a tween, the HUD) moves the band on this
// element alone. Percent 1 (the default) leaves the band past the far edge, out of sight.
#pragma once

#include <memory>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace rb {

class ShaderParams;

class ImageShineMaterialAnimation : public Behaviour {
 public:
  ImageShineMaterialAnimation() { wantLateUpdate(); }

  float Percent = 1;
  float Angle = 30;
  float Width = 30;
  Color ShineColor = Color::white();

  // Takes the material the node's UI graphic draws with (its built-in one when it has none)
  // or, without a graphic, its mesh renderer's; draws with a private copy of it from then on.
  void awake() override;
  void lateUpdate() override { Write(); }
  // Writes the fields into the copy.
  void Write();

  // The private copy (none when the node had nothing to shine on).
  const std::shared_ptr<ShaderParams>& material() const { return material_; }

 private:
  std::shared_ptr<ShaderParams> material_;
};

}  // namespace rb
