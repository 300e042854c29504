#include "platform/render/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "platform/core/Input.h"
#include "platform/core/Log.h"

namespace rb {

Result<std::unique_ptr<Window>> Window::open(const WindowOptions& o) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return Result<std::unique_ptr<Window>>::failure(std::string("cannot start SDL video: ") + SDL_GetError());
  // The GL driver is loaded once and held, with SDL's video part, for the whole process: closing
  // the last window would otherwise unload the driver, whose process-lifetime allocations then
  // count as leaks; and a later window (a test's next case) opens faster.
  static const bool driverHeld = SDL_GL_LoadLibrary(nullptr) == 0;
  (void)driverHeld;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, o.gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, o.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  const bool fullscreen = o.place ? o.place->fullscreen : o.fullscreen;
  const int display = o.place ? std::max(o.placeDisplay, 0) : 0;
  int width = o.place ? o.place->width : o.width, height = o.place ? o.place->height : o.height;
  int x = o.place ? o.place->x : int(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  int y = o.place ? o.place->y : int(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  const WindowPlace windowed = o.place ? *o.place : WindowPlace{0, 0, width, height, false};
  if (fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Made at the desktop's size from the start: without a window manager (Xvfb) nothing would
    // resize it, while SDL would report the fullscreen size for a smaller drawable.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
      x = bounds.x;
      y = bounds.y;
      width = bounds.w;
      height = bounds.h;
    }
  }
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  SDL_Window* win = SDL_CreateWindow(o.title.c_str(), x, y, width, height, flags);
  if (!win) {
    std::string why = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return Result<std::unique_ptr<Window>>::failure(why);
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx) {
    std::string why = std::string(o.gles ? "cannot create an OpenGL ES 3.0 context: "
                                         : "cannot create an OpenGL 3.3 core context: ") +
                      SDL_GetError();
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return Result<std::unique_ptr<Window>>::failure(why);
  }
  std::unique_ptr<Window> w(new Window());
  w->window_ = win;
  w->windowed_ = windowed;
  if (!o.place && !fullscreen) {
    SDL_GetWindowPosition(win, &w->windowed_.x, &w->windowed_.y);
  } else if (!o.place) {
    // Opened full screen with no place: the way back is the default window, centred.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) == 0) {
      w->windowed_.x = bounds.x + (bounds.w - o.width) / 2;
      w->windowed_.y = bounds.y + (bounds.h - o.height) / 2;
    }
    w->windowed_.width = o.width;
    w->windowed_.height = o.height;
  }
  w->context_ = ctx;
  w->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?";
  const auto* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* ren = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  w->glVersion_ = std::string(ver ? ver : "?") + " / " + (ren ? ren : "?");
  w->gles_ = !epoxy_is_desktop_gl();
  // Adaptive sync first, then plain vsync; a driver may refuse both (or refuse turning it off),
  // which is not an error.
  if (o.vsync) {
    w->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(win), &mode) == 0 && mode.refresh_rate > 0)
    w->refreshRate_ = mode.refresh_rate;
  Screen::setRefreshRate(w->refreshRate_);
  w->refreshSize();
  const WindowPlace at = w->place();
  log::info("window ", w->pixelW_, "x", w->pixelH_, fullscreen ? " full screen" : "", " at ", at.x, ",", at.y, " on ",
            w->driver_, ", GL ", w->glVersion_, w->vsync_ ? ", vsync" : ", no vsync", ", display ", w->refreshRate_,
            " Hz");
  return Result<std::unique_ptr<Window>>(std::move(w));
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  // SDL's video part stays up with the driver (see open()) until the process ends.
}

std::vector<DisplayArea> Window::displays() {
  std::vector<DisplayArea> out;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return out;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);  // balanced: open() starts it again
  return out;
}

bool Window::fullscreen() const {
  return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window_)) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::setFullscreen(bool on) {
  auto* win = static_cast<SDL_Window*>(window_);
  if (on == fullscreen()) return;
  if (on) {
    windowed_ = place();
    windowed_.fullscreen = false;
  }
  if (SDL_SetWindowFullscreen(win, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log::warn("window: cannot ", on ? "go full screen" : "leave full screen", ": ", SDL_GetError());
    return;
  }
  if (on) {
    // Without a window manager (Xvfb, a bare X server) nothing fits the window to the display.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(win), &bounds) == 0) {
      SDL_SetWindowPosition(win, bounds.x, bounds.y);
      SDL_SetWindowSize(win, bounds.w, bounds.h);
    }
  } else {
    SDL_SetWindowSize(win, windowed_.width, windowed_.height);
    SDL_SetWindowPosition(win, windowed_.x, windowed_.y);
  }
  refreshSize();
  log::info("window: full screen ", on ? "on" : "off", ", ", pixelW_, "x", pixelH_);
}

WindowPlace Window::place() const {
  auto* win = static_cast<SDL_Window*>(window_);
  if (fullscreen()) {
    WindowPlace p = windowed_;
    p.fullscreen = true;
    return p;
  }
  WindowPlace p;
  SDL_GetWindowPosition(win, &p.x, &p.y);
  SDL_GetWindowSize(win, &p.width, &p.height);
  p.fullscreen = false;
  return p;
}

void Window::swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

void Window::refreshSize() {
  auto* win = static_cast<SDL_Window*>(window_);
  SDL_GL_GetDrawableSize(win, &pixelW_, &pixelH_);
  SDL_GetWindowSize(win, &windowW_, &windowH_);
  if (pixelW_ <= 0 || pixelH_ <= 0) {
    pixelW_ = windowW_;
    pixelH_ = windowH_;
  }
  pixelRatio_ = windowW_ > 0 ? static_cast<float>(pixelW_) / static_cast<float>(windowW_) : 1.f;
  Screen::set(pixelW_, pixelH_, pixelRatio_);
}

}  // namespace rb
