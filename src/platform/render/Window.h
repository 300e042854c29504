// The game's window and its OpenGL 3.3 core context (SDL2). Portrait 540 × 960 by default,
// resizable, optionally fullscreen (desktop full screen, switched at run time too), opened where
// the player left it when a place is given; the drawable size is in real pixels (high-DPI aware) and is
// written to Screen every time it is read. With SDL_VIDEODRIVER=offscreen the same code runs
// with no display at all (EGL and Mesa's software rasteriser), which tests and headless
// screenshots use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/render/WindowPlace.h"

namespace rb {

struct WindowOptions {
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;
  // Where to open: a remembered place (checked against the displays, see WindowPlace), on
  // display `placeDisplay`; none: centred, at width × height, full screen when `fullscreen`.
  std::optional<WindowPlace> place;
  int placeDisplay = 0;
  // An OpenGL ES 3.0 context instead of desktop GL 3.3 core (what phones give; Mesa gives it
  // too, which is how the shared shaders are checked against ES here).
  bool gles = false;
  std::string title = "Railbeat";
};

class Window {
 public:
  static Result<std::unique_ptr<Window>> open(const WindowOptions& options);
  // The displays attached now, in desktop coordinates (starts SDL's video part; empty when it
  // cannot start).
  static std::vector<DisplayArea> displays();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Presents the drawn frame (waits for the display's refresh when vsync is on).
  void swap();
  // Reads the drawable size and the window size again and updates Screen.
  void refreshSize();
  int pixelWidth() const { return pixelW_; }
  int pixelHeight() const { return pixelH_; }
  // Drawable pixels per window coordinate (2 on a high-DPI display); mouse positions arrive
  // in window coordinates.
  float pixelRatio() const { return pixelRatio_; }
  int windowWidth() const { return windowW_; }
  int windowHeight() const { return windowH_; }
  bool vsync() const { return vsync_; }
  int refreshRate() const { return refreshRate_; }
  const std::string& videoDriver() const { return driver_; }
  const std::string& glVersion() const { return glVersion_; }
  bool isGles() const { return gles_; }
  bool fullscreen() const;
  // Desktop full screen on the window's display, or back to the window it was.
  void setFullscreen(bool on);
  // The place to remember: the window's position and size now (while full screen, those it
  // goes back to) and whether it is full screen.
  WindowPlace place() const;
  // The SDL_Window, for the input backend (opaque here so game code needs no SDL header).
  void* nativeHandle() const { return window_; }

 private:
  Window() = default;
  void* window_ = nullptr;   // SDL_Window*
  void* context_ = nullptr;  // SDL_GLContext
  int pixelW_ = 0, pixelH_ = 0, windowW_ = 0, windowH_ = 0;
  float pixelRatio_ = 1;
  bool vsync_ = false;
  bool gles_ = false;
  int refreshRate_ = 60;
  WindowPlace windowed_;  // where it stood as a window, for the way back from full screen
  std::string driver_, glVersion_;
};

}  // namespace rb
