#include "platform/render/Renderer.h"

namespace rb {

void NullRenderer::render(Engine& engine) {
  FrameBuilder::build(engine, frame_);
  ++frames_;
}

Status NullRenderer::saveScreenshot(const std::string& path) {
  return Status::failure("the headless renderer draws no pixels; cannot write " + path);
}

}  // namespace rb
