/*
 * Builds indexed shapes on the CPU and measures them. Each builder fills a new Mesh with vertices
 * and then with indices that count from that mesh's own first vertex. Bounds are recomputed on
 * every call, while the sphere derived from them is cached against the mesh's version, so edits
 * need markChanged() before the sphere follows them.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace rb {

void Mesh::bounds(Vec3& mn, Vec3& mx) const {
  if (vertices.empty()) {
    mn = mx = Vec3{};
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
  // lies away from it.
  mn = mx = vertices[0].position;
  for (const auto& v : vertices) {
    mn = {std::min(mn.x, v.position.x), std::min(mn.y, v.position.y), std::min(mn.z, v.position.z)};
    mx = {std::max(mx.x, v.position.x), std::max(mx.y, v.position.y), std::max(mx.z, v.position.z)};
  }
}

void Mesh::boundingSphere(Vec3& centre, float& radius) const {
  // The sphere encloses the box, so it may be larger than the tightest one: the unit cube gets
  // half its diagonal, about 0.866.
  if (sphereVersion_ != version) {
    Vec3 mn, mx;
    bounds(mn, mx);
    sphereCentre_ = (mn + mx) * 0.5f;
    sphereRadius_ = (mx - mn).length() * 0.5f;
    sphereVersion_ = version;
  }
  centre = sphereCentre_;
  radius = sphereRadius_;
}

namespace {
// Corners go round the edge in order, and the two triangles share the diagonal a to c. Each quad
// has its own four vertices, so neighbouring cube faces keep separate normals and texture corners.
void addQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  auto base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({a, n, {0, 0}});
  m.vertices.push_back({b, n, {1, 0}});
  m.vertices.push_back({c, n, {1, 1}});
  m.vertices.push_back({d, n, {0, 1}});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}
}  // namespace

std::shared_ptr<Mesh> Mesh::cube() {
  auto m = std::make_shared<Mesh>();
  m->name = "Cube";
  const float h = 0.5f;
  addQuad(*m, {-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});  // front (faces the camera)
  addQuad(*m, {h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
  addQuad(*m, {-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});
  addQuad(*m, {h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});
  addQuad(*m, {-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
  addQuad(*m, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
  return m;
}

std::shared_ptr<Mesh> Mesh::sphere(int segments) {
  segments = std::max(3, segments);
  const int rings = std::max(2, segments / 2);
  auto m = std::make_shared<Mesh>();
  m->name = "Sphere";
  for (int r = 0; r <= rings; ++r) {
    float v = static_cast<float>(r) / rings;
    float lat = (v - 0.5f) * kPi;
    // Inclusive, so the seam has two vertices at one place, with u = 0 and u = 1; sharing one
    // would squeeze the whole texture backwards into the last column. With 24 segments each of the
    // 13 rows holds 25 vertices.
    for (int s = 0; s <= segments; ++s) {
      float u = static_cast<float>(s) / segments;
      float lon = u * 2 * kPi;
      Vec3 n{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
      m->vertices.push_back({n * 0.5f, n, {u, v}});
    }
  }
  const auto row = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // With rows of 25, r = 1 and s = 2 give a = 27, b = 28, c = 52, d = 53. Beside a pole one of
      // the two triangles shrinks to practically nothing.
      uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
      for (uint32_t i : {a, c, b, b, c, d}) m->indices.push_back(i);
    }
  return m;
}

std::shared_ptr<Mesh> Mesh::cylinder(int segments) {
  segments = std::max(3, segments);
  auto m = std::make_shared<Mesh>();
  m->name = "Cylinder";
  for (int s = 0; s <= segments; ++s) {
    float u = static_cast<float>(s) / segments;
    float a = u * 2 * kPi;
    Vec3 n{std::cos(a), 0, std::sin(a)};
    m->vertices.push_back({{n.x * 0.5f, -0.5f, n.z * 0.5f}, n, {u, 0}});
    m->vertices.push_back({{n.x * 0.5f, 0.5f, n.z * 0.5f}, n, {u, 1}});
  }
  for (int s = 0; s < segments; ++s) {
    uint32_t a = s * 2, b = a + 1, c = a + 2, d = a + 3;
    for (uint32_t i : {a, b, c, c, b, d}) m->indices.push_back(i);
  }
  // The caps repeat the rim positions because their normals point along y, not outwards. With 24
  // segments the side takes 50 vertices, so the first cap's centre is 50 and its rim 51 to 75; the
  // repeated last rim point closes the fan without wrapping.
  for (float y : {-0.5f, 0.5f}) {
    Vec3 n{0, y > 0 ? 1.f : -1.f, 0};
    auto centre = static_cast<uint32_t>(m->vertices.size());
    m->vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
      float a = static_cast<float>(s) / segments * 2 * kPi;
      m->vertices.push_back(
          {{std::cos(a) * 0.5f, y, std::sin(a) * 0.5f}, n, {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f}});
    }
    for (int s = 0; s < segments; ++s) {
      for (uint32_t i : {centre, centre + 1 + s, centre + 2 + s}) m->indices.push_back(i);
    }
  }
  return m;
}

std::shared_ptr<Mesh> Mesh::quad() {
  auto m = std::make_shared<Mesh>();
  m->name = "Quad";
  addQuad(*m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
  return m;
}

std::shared_ptr<Mesh> Mesh::lineStrip(const std::vector<Vec3>& points, Color color) {
  auto m = std::make_shared<Mesh>();
  m->name = "Line";
  m->topology = MeshTopology::LineStrip;
  for (size_t i = 0; i < points.size(); ++i) {
    // A single point would divide by zero, so it gets u = 0; three points get 0, 0.5 and 1.
    float u = points.size() > 1 ? static_cast<float>(i) / (points.size() - 1) : 0.f;
    m->vertices.push_back({points[i], {0, 1, 0}, {u, 0}, color});
    m->indices.push_back(static_cast<uint32_t>(i));
  }
  return m;
}

std::shared_ptr<Mesh> Mesh::ribbon(const std::vector<Vec3>& points, float width, Vec3 normal, Color head, Color tail) {
  auto m = std::make_shared<Mesh>();
  m->name = "Ribbon";
  const size_t n = points.size();
  if (n < 2) return m;
  for (size_t i = 0; i < n; ++i) {
    // Each point looks towards the next one; the last has none and reuses the direction of the
    // segment before it, which exists since n is at least 2.
    Vec3 dir = (i + 1 < n ? points[i + 1] - points[i] : points[i] - points[i - 1]).normalized();
    Vec3 side = Vec3::cross(normal, dir).normalized();
    // A direction parallel to normal leaves no cross product, so a fixed side keeps the band from
    // collapsing to zero width there.
    if (side.sqrLength() < 1e-8f) side = Vec3::right();
    float u = static_cast<float>(i) / (n - 1);
    Color c = Color::lerp(head, tail, u);
    m->vertices.push_back({points[i] - side * (width * 0.5f), normal, {u, 0}, c});
    m->vertices.push_back({points[i] + side * (width * 0.5f), normal, {u, 1}, c});
  }
  // Vertices come in pairs, so point i owns 2i and 2i + 1; three points make two quads, 12
  // indices.
  for (uint32_t i = 0; i + 1 < n; ++i) {
    uint32_t a = i * 2, b = a + 1, c = a + 2, d = a + 3;
    for (uint32_t k : {a, b, c, c, b, d}) m->indices.push_back(k);
  }
  return m;
}

}  // namespace rb
