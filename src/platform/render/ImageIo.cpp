/*
 * Turns image files or memory blocks into RGBA textures, and RGBA pixels into PNG files. Both
 * loaders read the header first, refuse a size outside 1 to kMaxImageSide, and only then decode,
 * handing the pixels to fromStb() to be copied into a Texture. Problems come back as a failed
 * Result or Status carrying the path or name.
 */
#include "platform/render/ImageIo.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <filesystem>

namespace rb {
namespace {

// Takes ownership of px: it is freed on every path here once non-null, so callers must not touch
// it afterwards. Null means the decode failed.
Result<std::shared_ptr<Texture>> fromStb(unsigned char* px, int w, int h, std::string name) {
  if (!px)
    return Result<std::shared_ptr<Texture>>::failure(name + ": " +
                                                     (stbi_failure_reason() ? stbi_failure_reason() : "cannot decode"));
  // Checked again because loadImage() opens the file a second time to decode it, and the size may
  // differ from the header read earlier.
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
    stbi_image_free(px);
    return Result<std::shared_ptr<Texture>>::failure(name + ": image size out of range");
  }
  auto t = std::make_shared<Texture>();
  t->width = w;
  t->height = h;
  t->name = std::move(name);
  t->rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
  stbi_image_free(px);
  return Result<std::shared_ptr<Texture>>(std::move(t));
}

bool sizeAcceptable(int w, int h) { return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide; }

}  // namespace

Result<std::shared_ptr<Texture>> loadImage(const std::string& path) {
  int w = 0, h = 0, n = 0;
  std::string name = std::filesystem::path(path).stem().string();
  if (!stbi_info(path.c_str(), &w, &h, &n))
    return Result<std::shared_ptr<Texture>>::failure(path + ": " +
                                                     (stbi_failure_reason() ? stbi_failure_reason() : "not an image"));
  if (!sizeAcceptable(w, h)) return Result<std::shared_ptr<Texture>>::failure(path + ": image size out of range");
  // The final 4 makes stb deliver RGBA whatever the file holds, so the copy can count on four
  // bytes per pixel; n still receives the file's own channel count.
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  return fromStb(px, w, h, name);
}

Result<std::shared_ptr<Texture>> loadImageMemory(const void* bytes, size_t size, std::string name) {
  int w = 0, h = 0, n = 0;
  const auto* b = static_cast<const stbi_uc*>(bytes);
  const int len = static_cast<int>(size);
  if (!bytes || size == 0 || !stbi_info_from_memory(b, len, &w, &h, &n))
    return Result<std::shared_ptr<Texture>>::failure(name + ": not an image");
  if (!sizeAcceptable(w, h)) return Result<std::shared_ptr<Texture>>::failure(name + ": image size out of range");
  unsigned char* px = stbi_load_from_memory(b, len, &w, &h, &n, 4);
  return fromStb(px, w, h, std::move(name));
}

std::shared_ptr<Sprite> makeSprite(std::shared_ptr<Texture> texture) {
  auto s = std::make_shared<Sprite>();
  // The name must be read before the next line moves the pointer away.
  s->name = texture ? texture->name : std::string();
  s->texture = std::move(texture);
  return s;
}

Status savePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4)
    return Status::failure("no pixels to write to " + path);
  // The last argument is the row stride in bytes: 100 pixels wide gives 400, rows tightly packed.
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4))
    return Status::failure("cannot write " + path);
  return Status::success();
}

}  // namespace rb
