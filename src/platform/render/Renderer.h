// The drawing backend behind the frame loop. The app makes one renderer (the OpenGL one in a
// window or offscreen, the null one for headless runs) and calls render() once per frame after
// the engine stepped. The OpenGL one draws the frame description that FrameBuilder gathers;
// tests inspect that description without a display by calling FrameBuilder themselves.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Result.h"
#include "platform/render/FrameBuilder.h"

namespace rb {

class Engine;

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual std::string name() const = 0;
  // Draws the engine's scenes and canvases at the current Screen size.
  virtual void render(Engine& engine) = 0;
  // Writes the last drawn frame as a PNG.
  virtual Status saveScreenshot(const std::string& path) = 0;
  // A line drawn over everything in the top-left corner (the frame rate); empty = none.
  void setOverlayText(std::string text) { overlay_ = std::move(text); }
  const std::string& overlayText() const { return overlay_; }
  int64_t framesDrawn() const { return frames_; }
  // A renderer that presents to a window may keep showing the last frame when the new one
  // would look the same (nothing moved, nothing changed colour or text): it then draws and
  // presents nothing, and the frame loop has only to wait for the next frame's time.
  bool keptLastFrame() const { return kept_; }
  // The next render() draws and presents, whatever it finds: the window's pixels were lost
  // (it was uncovered or shown again).
  void redrawNext() { redraw_ = true; }
  // The description of the last frame.
  const FrameData& lastFrame() const { return frame_; }

 protected:
  std::string overlay_;
  int64_t frames_ = 0;
  bool kept_ = false, redraw_ = false;
  FrameData frame_;
};

// Headless: counts frames; draws no pixels.
class NullRenderer final : public Renderer {
 public:
  std::string name() const override { return "null"; }
  void render(Engine& engine) override;
  Status saveScreenshot(const std::string& path) override;
};

}  // namespace rb
