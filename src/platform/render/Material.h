// How a mesh looks: colour (its alpha is the material's opacity), emission, an optional texture
// and named float parameters that the shader reads. Materials are shared between renderers:
// changing one changes every mesh that uses it, which is what music-driven pulsing of a
// whole track wants. Copy it (Material::clone) to change one mesh alone.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/scene/ShaderParams.h"
#include "platform/scene/Ui.h"  // Texture

namespace rb {

enum class BlendMode : uint8_t {
  Opaque,       // depth written, no blending
  Transparent,  // alpha blended, drawn after the opaque pass, far to near
  Additive      // glow: adds light, never darkens
};

class Material : public ShaderParams {
 public:
  // Parameter names the built-in shader reads. Others are kept for game code (a pulse effect
  // writes "_Blend", say) and are simply not drawn.
  static constexpr const char* kTilingX = "_TilingX";    // texture repeats across u (default 1)
  static constexpr const char* kTilingY = "_TilingY";    // texture repeats along v (default 1)
  static constexpr const char* kOffsetX = "_OffsetX";    // texture scroll in u (default 0)
  static constexpr const char* kOffsetY = "_OffsetY";    // texture scroll in v (default 0)
  static constexpr const char* kEmission = "_Emission";  // multiplier of `emission` (default 1)
  // 1: the texture is laid over the screen rather than the mesh (texture coordinates from the
  // fragment's screen position), as a planar reflection's camera texture wants. Default 0.
  static constexpr const char* kScreenSpace = "_ScreenSpace";

  std::string name = "Material";
  Color color = Color::white();
  Color emission = Color::clear();   // added after lighting (rgb × a × _Emission)
  std::shared_ptr<Texture> texture;  // multiplied with colour; none = white
  BlendMode blend = BlendMode::Opaque;
  bool lit = true;      // false: colour as is, no light (sky, glow, UI-like quads)
  bool fog = true;      // false: ignores the scene's fog
  int renderQueue = 0;  // among transparent materials, lower draws first

  std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }
  std::shared_ptr<ShaderParams> copy() const override { return clone(); }

  static std::shared_ptr<Material> make(Color color, BlendMode blend = BlendMode::Opaque);
  static std::shared_ptr<Material> unlit(Color color, BlendMode blend = BlendMode::Opaque);
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace rb
