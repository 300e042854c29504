// The OpenGL renderer: draws a FrameBuilder frame with OpenGL 3.3 core, its shaders written
// in the part of GLSL that OpenGL ES 3 accepts too (only the #version line differs). The 3D
// pass lights meshes with one directional light plus ambient, adds emission and linear fog;
// the UI pass draws each canvas over it with rounded corners, outlines, gradients, fills,
// group alpha, alpha masks (a scratch card's cover) and rectangular clipping, and texts from
// the font library's glyph atlas.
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
  // Builds and draws the frame and presents it.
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

 private:
  struct GpuMesh;
  struct GpuTexture;
  struct GpuMask;
  struct GpuTarget;
  void draw();
  void drawCamera(const CameraPass& pass);
  GpuTarget* target(const std::shared_ptr<Texture>& t);
  void drawMesh(const MeshDraw& d);
  void applyMaterial(const Material& m, bool lines);
  void drawCanvas(const CanvasPass& pass);
  void drawOverlay();
  unsigned meshVao(const MeshDraw& d, unsigned& count, bool& lines);
  void bindTexture(const std::shared_ptr<Texture>& t, int unit = 0);
  // Binds the mask's GPU copy to texture unit 1, sending what changed since it was last sent.
  void bindMask(const std::shared_ptr<const AlphaMask>& m);
  void prune();

  Window& window_;
  FontLibrary* fonts_;
  bool ok_ = false;
  bool present_ = true;
  std::string error_;
  unsigned prog3d_ = 0, progUi_ = 0;
  unsigned white_ = 0;
  std::shared_ptr<Texture> softDot_;               // particles' round, soft-edged shape
  unsigned repeatSampler_ = 0, clampSampler_ = 0;  // meshes tile; UI images stop at their edges
  unsigned dynVao_ = 0, dynVbo_ = 0, dynIbo_ = 0;
  unsigned uiVao_ = 0, uiVbo_ = 0;
  std::unordered_map<const void*, std::unique_ptr<GpuMesh>> meshes_;
  std::unordered_map<const void*, std::unique_ptr<GpuTexture>> textures_;
  std::unordered_map<const void*, std::unique_ptr<GpuTarget>> targets_;  // cameras' target textures
  std::unordered_map<const void*, std::unique_ptr<GpuMask>> masks_;      // images' alpha masks
  int64_t maskTexelsUploaded_ = 0;
  // Uniform locations by program and name; names are string literals, so their address is the key.
  std::unordered_map<const char*, int> uniforms3d_, uniformsUi_;
  int64_t frameNo_ = 0;
  const Material* lastMaterial_ = nullptr;
  bool lastLines_ = false;
  unsigned lastVao_ = 0;
  int uniform(unsigned prog, const char* name);
};

}  // namespace rb
