// A faint mirror image of the world in the level's ground: each late update a second camera
// takes the main camera's place reflected across the plane y = groundY, draws the scenery into
// a texture of half the main camera's resolution (following the window when it is resized),
// and a wide quad just above the plane lays that texture over the screen at
// low opacity. The quad sits on its own layer, which the mirror camera leaves out, so the
// texture is never read while it is drawn into. Screen canvases are not cameras' work, so
// the UI never shows in the mirror.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace rb {

class Camera;
class Node;

class PlanarReflection : public Behaviour {
 public:
  static constexpr uint8_t kLayer = 30;  // the mirror quad's layer

  PlanarReflection() { wantLateUpdate(); }

  float groundY = 0;         // the mirror plane, in world space
  float clipOffset = 0.02f;  // what lies below groundY + this is left out of the mirror
  float opacity = 0.3f;
  // The mirror texture's pixels per pixel of the main camera's picture, on each axis.
  float resolutionScale = 0.5f;
  float quadSize = 420;  // the mirror quad's side, centred on this node
  // The mirror's reach: far enough for the horizon's sun, short of the far scenery that fog
  // has already swallowed, which would only cost draws.
  float farClip = 200;

  void awake() override;
  void lateUpdate() override { Follow(); }
  // Places the mirror camera for the current main camera (none: the mirror stays dark).
  void Follow();

  Camera* mirror() const { return mirror_; }
  Node* surface() const { return surface_; }
  const MaterialPtr& material() const { return material_; }

  // The mirror texture's size for a main camera drawing `width` × `height` pixels: the
  // resolution scale of each, rounded down, at least 1.
  static void TextureSizeFor(int width, int height, float scale, int& outWidth, int& outHeight);

  // The world reflection across y = planeY.
  static Mat4 ReflectionMatrix(float planeY);
  // `projection` with its near plane replaced by `plane` (a, b, c, d in view space, the kept
  // side positive), so nothing below the mirror shows in it. Unchanged when the eye is on
  // the kept side of the plane.
  static Mat4 ObliqueClip(const Mat4& projection, const float plane[4]);

 private:
  // Sizes the mirror texture for the screen; a change makes the renderer allocate the
  // target again.
  void FitTexture();

  Camera* mirror_ = nullptr;
  Node* surface_ = nullptr;
  MaterialPtr material_;
};

}  // namespace rb
