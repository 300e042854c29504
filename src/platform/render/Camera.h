// A perspective camera on a node: it looks along the node's forward (+z) with the node's up.
// The main camera (the enabled one tagged "MainCamera", else the first enabled one) draws the
// 3D pass; further cameras draw after it in `depth` order over the same screen.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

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

  Mat4 viewMatrix() const;
  Mat4 projectionMatrix(float aspect) const;
  // Aspect of the current screen (Screen::width / height).
  float aspect() const;
  // A world point in screen pixels (origin bottom-left, y up); z is the distance along the
  // view direction (negative behind the camera).
  Vec3 worldToScreenPoint(Vec3 world) const;

  static Camera* main();
  // Enabled cameras, lowest depth first.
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
