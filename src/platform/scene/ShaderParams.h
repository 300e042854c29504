// Named values a shader reads: floats and colours by name. Meshes' materials and UI graphics
// both carry them; a name no built-in shader knows is kept for game code and simply not drawn.
// The UI and mesh shaders draw a shine, a bright band swept across the surface, from the four
// kShine parameters once "_Percent" is set.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/core/Math.h"

namespace rb {

class ShaderParams {
 public:
  // Where the band stands, 0 (before the near edge) to 1 (past the far edge).
  static constexpr const char* kShinePercent = "_Percent";
  // Its lean from the vertical, degrees.
  static constexpr const char* kShineAngle = "_Angle";
  // Its width: canvas pixels on a UI graphic, hundredths of the texture on a mesh.
  static constexpr const char* kShineWidth = "_Width";
  // Its colour; the alpha is its strength.
  static constexpr const char* kShineColor = "_ShineColor";

  virtual ~ShaderParams() = default;

  void setFloat(const std::string& param, float value) { floats_[param] = value; }
  float getFloat(const std::string& param, float fallback = 0.f) const {
    auto it = floats_.find(param);
    return it == floats_.end() ? fallback : it->second;
  }
  bool hasFloat(const std::string& param) const { return floats_.count(param) != 0; }
  const std::map<std::string, float>& floats() const { return floats_; }

  void setColor(const std::string& param, Color value) { colors_[param] = value; }
  Color getColor(const std::string& param, Color fallback = Color::white()) const {
    auto it = colors_.find(param);
    return it == colors_.end() ? fallback : it->second;
  }
  const std::map<std::string, Color>& colors() const { return colors_; }

  // A private copy of the same kind (a mesh material stays a mesh material).
  virtual std::shared_ptr<ShaderParams> copy() const { return std::make_shared<ShaderParams>(*this); }

 private:
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
};

}  // namespace rb
