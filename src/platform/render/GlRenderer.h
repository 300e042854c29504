// The OpenGL renderer: draws a FrameBuilder frame with OpenGL 3.3 core, its shaders written
// in the part of GLSL that OpenGL ES 3 accepts too (only the #version line differs). The 3D
// pass lights meshes with one directional light plus ambient, adds emission and linear fog;
// the UI pass draws each canvas over it with rounded corners, outlines, gradients, fills,
// group alpha, alpha masks (a scratch card's cover) and rectangular clipping, and texts from
// the font library's glyph atlas.
//
// On a software rasteriser every pixel's shader and every draw call cost CPU time, so the 3D
// pass does only the work a mesh needs: each combination of material features (texture,
// light, fog, emission, vertex colours, screen-space texture, shine) has its own shader
// variant, built on first use, and meshes that share a mesh, a variant, a texture and a
// blend mode are drawn together as instances of one draw call, each instance carrying its
// transform, colour, emission and texture placement. Instancing keeps the picture: opaque
// meshes keep their front-to-back order within a batch, additive ones add up in any order,
// and alpha-blended ones are joined only with their neighbours in drawing order.
// Needs a current GL context (the Window's) for its whole life.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/FontLibrary.h"
#include "platform/render/Renderer.h"

namespace rb {

class Window;

class GlRenderer final : public Renderer {
 public:
  // `fonts` may be null (texts are then not drawn); it must outlive the renderer.
  GlRenderer(Window& window, FontLibrary* fonts);
  ~GlRenderer() override;

  // False when the shaders did not build; error() says why.
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  std::string name() const override { return "opengl"; }
  // Builds and draws the frame and presents it; while presenting, a frame that would look
  // like the last one drawn is kept instead (Renderer::keptLastFrame).
  void render(Engine& engine) override;
  // Draws the last frame description again (call it right after render(), before the scene
  // changes) and writes it as a PNG.
  Status saveScreenshot(const std::string& path) override;
  // Draws the last frame again and reads it back, RGBA top row first.
  std::vector<uint8_t> readPixels(int& width, int& height);
  // Whether render() presents the frame (off in benchmarks that only measure drawing).
  void setPresent(bool on) { present_ = on; }
  // Waits until the GPU finished the frame (benchmarks).
  void finish();
  // Texels of alpha masks sent to the GPU so far: a mask that changes a little each frame
  // sends only its changed rectangle.
  int64_t maskTexelsUploaded() const { return maskTexelsUploaded_; }
  // What the last drawing of a frame cost the driver: draw calls issued (meshes, effects, UI),
  // meshes drawn by them, passes drawn into camera targets, and shader variants (3D and UI) built so far.
  struct DrawStats {
    int drawCalls = 0;
    int meshes = 0;
    int targetPasses = 0;
    int shaderVariants = 0;
  };
  const DrawStats& drawStats() const { return stats_; }

 private:
  struct GpuGeometry;
  struct GpuMesh;
  struct GpuTexture;
  struct GpuMask;
  struct GpuTarget;
  struct Program3d;
  struct Batch;
  // What a camera pass draws: its batches, opaque first.
  struct PassBatches {
    size_t begin = 0, transparent = 0, end = 0;
    bool draw = false;  // a camera target not due this frame keeps its last picture
  };
  void draw();
  void planPasses();
  void buildBatches();
  void batchPass(const CameraPass& pass, PassBatches& out);
  void drawCamera(const CameraPass& pass, const PassBatches& batches);
  void drawBatch(const Batch& b, const CameraPass& pass);
  void drawEffects(const CameraPass& pass);
  Program3d* program3d(uint32_t features);
  void useProgram3d(Program3d& p, const CameraPass& pass);
  void pointInstances(size_t first);
  GpuTarget* target(const std::shared_ptr<Texture>& t);
  // The GPU copy of the draw's mesh, sent (or found among equal ones) when it changed.
  GpuGeometry* meshSlot(const MeshDraw& d);
  void drawCanvas(const CanvasPass& pass);
  void drawOverlay();
  void bindTexture(const std::shared_ptr<Texture>& t, int unit = 0);
  // Binds the mask's GPU copy to texture unit 1, sending what changed since it was last sent.
  void bindMask(const std::shared_ptr<const AlphaMask>& m);
  void prune();

  Window& window_;
  FontLibrary* fonts_;
  bool ok_ = false;
  bool present_ = true;
  // What the window shows: the signature and overlay of the last frame drawn, and whether
  // every camera target was drawn for it (one left for a later frame still owes a picture).
  uint64_t drawnSignature_ = 0;
  std::string drawnOverlay_;
  bool allTargetsDrawn_ = true;
  std::string error_;
  // 3D shader variants by feature bits, built on first use.
  std::vector<std::unique_ptr<Program3d>> programs3d_;
  // UI shader variants by the features an element uses (fill, rounded corners or outline,
  // alpha mask, shine), built on first use.
  enum : uint32_t { kUiFill = 1, kUiRound = 2, kUiMask = 4, kUiShine = 8, kUiFeatureCount = 16 };
  struct UiLocations {
    int screen, tex, mask, size, radius, outline, outlineColor, fillMethod, fillAmount, fillOrigin, fillClockwise,
        shine, shineColor;
  };
  struct UiProgram {
    unsigned id = 0;
    UiLocations at{};
  };
  std::unique_ptr<UiProgram> programsUi_[kUiFeatureCount];
  UiProgram* uiProgram(uint32_t features);
  unsigned white_ = 0;
  std::shared_ptr<Texture> softDot_;               // particles' round, soft-edged shape
  unsigned repeatSampler_ = 0, clampSampler_ = 0;  // meshes tile; UI images stop at their edges
  unsigned dynVao_ = 0, dynVbo_ = 0, dynIbo_ = 0;
  unsigned uiVao_ = 0, uiVbo_ = 0;
  unsigned instanceVbo_ = 0;
  std::unordered_map<const void*, std::unique_ptr<GpuMesh>> meshes_;
  std::unordered_map<uint64_t, std::weak_ptr<GpuGeometry>> geometries_;  // by content hash
  std::unordered_map<const void*, std::unique_ptr<GpuTexture>> textures_;
  std::unordered_map<const void*, std::unique_ptr<GpuTarget>> targets_;  // cameras' target textures
  std::unordered_map<const void*, std::unique_ptr<GpuMask>> masks_;      // images' alpha masks
  int64_t maskTexelsUploaded_ = 0;
  DrawStats stats_;
  int64_t frameNo_ = 0;
  uint64_t passNo_ = 0;  // counts camera passes drawn; a program holds one pass's uniforms
  // The frame's batches and instance records, kept from frame to frame (storage reused).
  std::vector<Batch> batches_;
  std::vector<float> instances_;
  std::vector<PassBatches> passBatches_;  // one per frame_.cameras entry
  std::vector<uint32_t> drawBatch_;       // scratch: each draw's batch while a pass is batched
  size_t effectInstance_ = 0;             // the plain instance particles and trails are drawn with
  Mat4 passViewProj_;                     // the pass being drawn
  unsigned currentProgram_ = 0;
  int boundBlend_ = -1;
};

}  // namespace rb
