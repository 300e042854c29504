// A perspective camera on a node: it looks along the node's forward (+z) with the node's up.
// The main camera (the enabled one tagged "MainCamera", else the first enabled one that draws
// to the screen) draws the 3D pass; further cameras draw after it in `depth` order over the
// same screen. A camera with a target texture draws into that texture instead, before any
// screen camera, so materials can show it in the same frame (a planar reflection, say).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ui.h"  // Texture

namespace rb {

enum class CameraClear : uint8_t { SolidColor, DepthOnly, Nothing };

class Camera : public Behaviour {
 public:
  Camera();
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  int depth = 0;
  CameraClear clearFlags = CameraClear::SolidColor;
  Color backgroundColor{0.1f, 0.1f, 0.14f, 1};
  // Draws into this texture (give it a width and a height; its pixels stay on the GPU and
  // `rgba` stays empty) instead of the screen.
  std::shared_ptr<Texture> targetTexture;
  // With a target texture: draws into it only every this many frames (at least 1; a new or
  // resized texture is drawn at once). In between the texture keeps its last picture, and a
  // material that lays it over the screen (Material::kScreenSpace) shows each point of it
  // where the screen showed that point when the picture was drawn, so it stays in place
  // while the screen's camera moves.
  int renderInterval = 1;
  // Layers drawn: bit n stands for MeshRenderer::layer n.
  uint32_t cullingMask = 0xFFFFFFFFu;
  // Matrices set by hand (a mirrored view, an oblique projection) replace the node's.
  std::optional<Mat4> viewOverride;
  std::optional<Mat4> projectionOverride;

  Mat4 viewMatrix() const;
  Mat4 projectionMatrix(float aspect) const;
  // Aspect of the target texture, else of the current screen (Screen::width / height).
  float aspect() const;
  // A world point in screen pixels (origin bottom-left, y up); z is the distance along the
  // view direction (negative behind the camera).
  Vec3 worldToScreenPoint(Vec3 world) const;

  static Camera* main();
  // Enabled cameras: those with a target texture first, then by lowest depth.
  static std::vector<Camera*> all();

  void onEnable() override;
  void onDisable() override;
};

// Scene-wide light and fog, read by the renderer every frame.
struct RenderSettings {
  Color ambient{0.35f, 0.35f, 0.4f, 1};
  bool fog = false;
  Color fogColor{0.1f, 0.1f, 0.14f, 1};
  float fogStart = 20;  // world units from the camera
  float fogEnd = 80;

  static RenderSettings& current();
  static void reset();
};

}  // namespace rb
