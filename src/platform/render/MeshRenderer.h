// Draws a mesh with a material at its node's world transform, while the node is active in the
// hierarchy and the renderer is enabled.
#pragma once

#include <cstdint>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

namespace rb {

class MeshRenderer : public Component {
 public:
  MeshRenderer() { addKind(kKindMeshRenderer); }
  MeshRenderer(MeshPtr m, MaterialPtr mat) : mesh(std::move(m)), material(std::move(mat)) {
    addKind(kKindMeshRenderer);
  }

  MeshPtr mesh;
  MaterialPtr material;  // shared; none draws in plain white
  bool enabled = true;
  uint8_t layer = 0;  // 0..31; a camera draws the layers of its cullingMask

  // A material of this renderer's own: the shared one is copied on first call, so changes
  // stay on this mesh.
  Material& ownMaterial();

 private:
  bool owned_ = false;
};

}  // namespace rb
