// PNG (and JPEG, BMP, TGA) images to and from textures, through stb_image. Needs no display,
// so UI code and tests can load sprites anywhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/scene/Ui.h"

namespace rb {

// Refuses images wider or taller than this, by their header, before decoding: a corrupt or
// hostile header must not allocate gigabytes.
constexpr int kMaxImageSide = 4096;

Result<std::shared_ptr<Texture>> loadImage(const std::string& path);
Result<std::shared_ptr<Texture>> loadImageMemory(const void* bytes, size_t size, std::string name);
// A sprite showing the whole texture.
std::shared_ptr<Sprite> makeSprite(std::shared_ptr<Texture> texture);
// Writes RGBA pixels, top row first, as a PNG.
Status savePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace rb
