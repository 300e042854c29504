// Triangle and line geometry held on the CPU; the renderer uploads it on first use and again
// whenever `version` changes. The builders make the shapes the game's scenes are made of, each
// centred on the origin with unit size (a cube of side 1, a sphere and a cylinder of diameter 1,
// a quad of side 1 facing −z, i.e. towards a camera that looks along +z).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ContentVersion.h"
#include "platform/core/Math.h"

namespace rb {

enum class MeshTopology : uint8_t { Triangles, LineStrip };

struct MeshVertex {
  Vec3 position;
  Vec3 normal{0, 1, 0};
  Vec2 uv;
  Color color = Color::white();  // multiplied with the material colour
};

class Mesh {
 public:
  std::string name;
  MeshTopology topology = MeshTopology::Triangles;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles: three per face; line strips: the point order
  uint64_t version = freshContentVersion();

  // Call after editing vertices or indices so the renderer uploads them again.
  void markChanged() { version = freshContentVersion(); }
  uint64_t id() const { return reinterpret_cast<uintptr_t>(this); }
  // Local-space bounds (min, max); zero for an empty mesh.
  void bounds(Vec3& outMin, Vec3& outMax) const;
  // A sphere round the local bounds, kept until the mesh changes (the renderer culls with it).
  void boundingSphere(Vec3& centre, float& radius) const;

  static std::shared_ptr<Mesh> cube();
  // `segments` around the equator (at least 3), half as many rings.
  static std::shared_ptr<Mesh> sphere(int segments = 24);
  // Axis along y, height 1, diameter 1, with caps.
  static std::shared_ptr<Mesh> cylinder(int segments = 24);
  static std::shared_ptr<Mesh> quad();
  static std::shared_ptr<Mesh> lineStrip(const std::vector<Vec3>& points, Color color = Color::white());
  // A flat band through `points`: each point gets two vertices `width` apart across the
  // direction of travel, the band lying in the plane that holds `normal`'s perpendicular.
  // u runs 0..1 along the band, v 0..1 across it; colour fades from `head` (first) to `tail`.
  static std::shared_ptr<Mesh> ribbon(const std::vector<Vec3>& points, float width, Vec3 normal = {0, 1, 0},
                                      Color head = Color::white(), Color tail = Color::white());

 private:
  mutable uint64_t sphereVersion_ = 0;
  mutable Vec3 sphereCentre_;
  mutable float sphereRadius_ = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace rb
