/*
 * Builds materials, and gives a MeshRenderer one of its own: until owned_ is set, or when material
 * is null, ownMaterial() swaps in a clone or a default material.
 */
#include "platform/render/Material.h"

#include "platform/render/MeshRenderer.h"

namespace rb {

std::shared_ptr<Material> Material::make(Color color, BlendMode blend) {
  auto m = std::make_shared<Material>();
  m->color = color;
  m->blend = blend;
  return m;
}

std::shared_ptr<Material> Material::unlit(Color color, BlendMode blend) {
  auto m = make(color, blend);
  m->lit = false;
  return m;
}

Material& MeshRenderer::ownMaterial() {
  if (!owned_ || !material) {
    material = material ? material->clone() : std::make_shared<Material>();
    owned_ = true;
  }
  return *material;
}

}  // namespace rb
