/*
 * Gives the node a shine of its own: awake settles which material to draw with, and Write copies
 * the four shine fields into it, once there and then after each frame's updates.
 */
#include "level/ImageShineMaterialAnimation.h"

#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/ShaderParams.h"
#include "platform/scene/Ui.h"

namespace rb {

void ImageShineMaterialAnimation::awake() {
  if (auto* graphic = node()->getComponent<Graphic>()) {
    // A graphic without a material draws with the built-in UI one: its copy starts plain.
    material_ = graphic->material ? graphic->material->copy() : std::make_shared<ShaderParams>();
    graphic->material = material_;
  } else if (auto* renderer = node()->getComponent<MeshRenderer>()) {
    if (!renderer->material) {
      // Returning here leaves material_ empty, so each later Write does nothing.
      log::warn("ImageShineMaterialAnimation renderer.sharedMaterial == null.");
      return;
    }
    renderer->ownMaterial();
    material_ = renderer->material;
  } else {
    log::warn("Missing materials for ImageShineMaterialAnimation.");
    return;
  }
  // Written at once, so the copy carries the fields' values even before the first lateUpdate.
  Write();
}

void ImageShineMaterialAnimation::Write() {
  if (!material_) return;
  material_->setFloat(ShaderParams::kShinePercent, Percent);
  material_->setFloat(ShaderParams::kShineAngle, Angle);
  material_->setFloat(ShaderParams::kShineWidth, Width);
  material_->setColor(ShaderParams::kShineColor, ShineColor);
}

}  // namespace rb
