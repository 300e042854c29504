// One frame's description, gathered from the scene graph: per camera the opaque and the
// transparent meshes with their world matrices, the particles and trails as ready-made
// world-space geometry, and per canvas the UI elements in drawing order with their colour
// (group alpha applied), their canvas transform and their clip rectangle. Backends only draw it.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"

namespace rb {

class Engine;
class Node;

class MeshRenderer;

struct MeshDraw {
  const MeshRenderer* renderer = nullptr;
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  Mat4 model;
  Vec3 centre;  // world bounding sphere
  float radius = 0;
  float viewDepth = 0;  // distance along the view direction, for sorting
};

// Camera-facing geometry built on the CPU this frame (particles, trails), already in world space.
struct EffectBatch {
  BlendMode blend = BlendMode::Additive;
  bool softDots = false;  // particles: each quad is drawn as a round dot with a soft edge
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
};

struct CameraPass {
  const Camera* camera = nullptr;
  std::shared_ptr<Texture> target;  // none: the screen
  int width = 0, height = 0;        // pixels of the target or the screen
  Mat4 view, projection;
  Vec3 eye;
  CameraClear clear = CameraClear::SolidColor;
  Color background;
  int renderInterval = 1;             // a target's camera: draws every this many frames (Camera::renderInterval)
  std::vector<MeshDraw> opaque;       // front to back
  std::vector<MeshDraw> transparent;  // by render queue, then back to front
  std::vector<EffectBatch> effects;   // after the transparent meshes
};

enum class UiKind : uint8_t { Image, Text };

struct UiItem {
  UiKind kind = UiKind::Image;
  const Node* node = nullptr;
  const Image* image = nullptr;  // kind Image
  const Text* text = nullptr;    // kind Text
  Rect rect;                     // in the element's own space (pivot at the origin)
  Affine2 toCanvas;              // own space → canvas pixels
  Color color;                   // display colour with group alpha applied
  float groupAlpha = 1;          // the canvas groups' alpha alone
  std::optional<Rect> clip;      // canvas pixels; none = the whole screen
};

struct CanvasPass {
  const Canvas* canvas = nullptr;
  float scale = 1;  // screen pixels per canvas pixel
  std::vector<UiItem> items;
};

struct FrameData {
  int width = 0, height = 0;  // screen pixels
  Color ambient;
  Color lightColor = Color::black();
  Vec3 lightDirection{0, -1, 0};
  bool fog = false;
  Color fogColor;
  float fogStart = 0, fogEnd = 1;
  std::vector<CameraPass> cameras;
  std::vector<CanvasPass> canvases;
  size_t meshCount() const;
  size_t uiCount() const;
  // A digest of everything the frame's pixels depend on: the passes and their matrices, each
  // mesh's version, material and transform, the effects' geometry, every UI element's fields
  // and the versions of the textures and masks they show. Two frames with the same signature
  // look the same, so a window may keep showing the last one.
  uint64_t signature() const;
};

class FrameBuilder {
 public:
  // Fills `out` (reusing its storage) from every loaded scene and enabled canvas.
  static void build(Engine& engine, FrameData& out);
  // The UI part alone, for one canvas.
  static void buildCanvas(const Canvas& canvas, CanvasPass& out);
};

}  // namespace rb
