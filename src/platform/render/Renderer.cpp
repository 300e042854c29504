#include "platform/render/Renderer.h"

namespace rb {

// Nothing reads a headless frame's description, and gathering it is most of what a headless
// run costs, so the null renderer only counts frames.
void NullRenderer::render(Engine&) { ++frames_; }

Status NullRenderer::saveScreenshot(const std::string& path) {
  return Status::failure("the headless renderer draws no pixels; cannot write " + path);
}

}  // namespace rb
