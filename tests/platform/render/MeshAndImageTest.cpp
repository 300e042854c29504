/*
 * Builds the stock meshes, a ribbon, a line strip and a small PNG, then checks the returned data
 * alone. The mesh tests look at vertices, indices and bounds; the image test writes pixels to a
 * temporary folder, reads them back, and then gives the loader and the writer input they must
 * refuse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/render/ImageIo.h"
#include "platform/render/Mesh.h"

namespace rb::test {
namespace {

TEST(MeshTest, BuiltInShapesAreUnitSizedWithOutwardNormalsAndValidIndices) {
  struct Case {
    const char* name;
    MeshPtr mesh;
  };
  for (const Case& c : {Case{"cube", Mesh::cube()}, Case{"sphere", Mesh::sphere(16)},
                        Case{"cylinder", Mesh::cylinder(16)}, Case{"quad", Mesh::quad()}}) {
    SCOPED_TRACE(c.name);
    const Mesh& m = *c.mesh;
    ASSERT_FALSE(m.indices.empty());
    EXPECT_EQ(m.indices.size() % 3, 0u);
    // Every index must name an existing vertex; the assert ends the test at the first one that
    // does not.
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
    Vec3 mn, mx;
    m.bounds(mn, mx);
    EXPECT_NEAR(mx.x - mn.x, 1.f, 1e-4f);
    EXPECT_NEAR(mx.y - mn.y, 1.f, 1e-4f);
    for (const MeshVertex& v : m.vertices) {
      EXPECT_NEAR(v.normal.length(), 1.f, 1e-4f);
      // Outward: a normal never points back towards the centre (the quad's face is the exception).
      if (c.mesh->name != "Quad" && v.position.sqrLength() > 1e-6f) {
        EXPECT_GE(Vec3::dot(v.normal, v.position), -1e-4f);
      }
    }
  }
}

TEST(MeshTest, RibbonsSpanTheirWidthAndLineStripsKeepTheirPoints) {
  // Each point becomes a pair of vertices, so three points give 6; each of the two segments takes
  // two triangles, 2 × 2 × 3 = 12 indices.
  auto r = Mesh::ribbon({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, 0.5f, {0, 1, 0}, Color::white(), Color::clear());
  ASSERT_EQ(r->vertices.size(), 6u);
  EXPECT_EQ(r->indices.size(), 12u);
  EXPECT_NEAR(Vec3::distance(r->vertices[0].position, r->vertices[1].position), 0.5f, 1e-5f);
  EXPECT_NEAR(r->vertices[0].position.y, 0.f, 1e-6f);  // lies flat, across the up normal
  EXPECT_FLOAT_EQ(r->vertices[5].color.a, 0.f);
  // One point has no segment to span; the result is still a mesh, just an empty one.
  EXPECT_TRUE(Mesh::ribbon({{0, 0, 0}}, 1)->vertices.empty());
  auto l = Mesh::lineStrip({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  EXPECT_EQ(l->topology, MeshTopology::LineStrip);
  EXPECT_EQ(l->indices, (std::vector<uint32_t>{0, 1, 2}));
}

TEST(ImageIoTest, PngsRoundTripAndBrokenFilesAreRefused) {
  const auto dir = std::filesystem::temp_directory_path() / "rb_imageio_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "two.png").string();
  // 2 × 2: red, green on top; blue, half-transparent white below.
  std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  ASSERT_TRUE(savePng(path, 2, 2, px));
  auto t = loadImage(path);
  ASSERT_TRUE(t) << t.error();
  EXPECT_EQ((*t)->width, 2);
  EXPECT_EQ((*t)->height, 2);
  EXPECT_EQ((*t)->rgba, px);
  EXPECT_EQ((*t)->name, "two");
  auto sprite = makeSprite(*t);
  EXPECT_EQ(sprite->pixelSize(), Vec2(2, 2));

  const std::string junk = (dir / "junk.png").string();
  // The unnamed stream closes at the end of this statement, so the text is written out before the
  // load.
  std::ofstream(junk) << "not a png at all";
  EXPECT_FALSE(loadImage(junk));
  EXPECT_FALSE(loadImage((dir / "missing.png").string()));
  // These 16 bytes are bare pixels, without the PNG signature a decoder looks for.
  EXPECT_FALSE(loadImageMemory(px.data(), px.size(), "raw"));
  EXPECT_FALSE(savePng(path, 4, 4, px));  // fewer pixels than the size says
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rb::test
