/*
 * Turns the live scene into a FrameData in three steps. build() first walks the loaded scenes once
 * into lists of meshes, particles and trails; then it makes a pass for each usable camera, culling
 * and sorting the meshes and turning effects into geometry that faces that camera; last it
 * collects the items of each canvas. The result points into the scene (renderers, meshes,
 * materials, nodes), so it must be used before those objects change or die. Its vectors are reused
 * between frames, so each is cleared or resized before it is filled.
 */
#include "platform/render/FrameBuilder.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/core/Input.h"
#include "platform/render/DrawShift.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/Trail.h"
#include "platform/scene/Engine.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/Node.h"

namespace rb {

// A mesh seen by two cameras counts twice, as each pass holds its own draw.
size_t FrameData::meshCount() const {
  size_t n = 0;
  for (const auto& c : cameras) n += c.opaque.size() + c.transparent.size();
  return n;
}

size_t FrameData::uiCount() const {
  size_t n = 0;
  for (const auto& c : canvases) n += c.items.size();
  return n;
}

namespace {

// A mesh to draw with its world transform and world bounding sphere, worked out once a
// frame for all the cameras.
struct GatheredMesh {
  const MeshRenderer* renderer;
  // Points at the matrix localToWorld() hands out rather than copying it, so that matrix must stay
  // in place until build() has copied it into the passes.
  const Mat4* model;
  Vec3 centre;  // drawn: with the shift
  float radius;
  Vec3 shift;  // of the DrawShifts above it
};

template <typename T>
struct Shifted {
  const T* effect;
  Vec3 shift;
};

struct Gathered {
  std::vector<GatheredMesh> meshes;
  std::vector<Shifted<ParticleBurst>> particles;
  std::vector<Shifted<Trail>> trails;
  void clear() {
    meshes.clear();
    particles.clear();
    trails.clear();
  }
};

// The radius grows by the longest of the matrix's three axis columns, so a sphere still covers an
// unevenly scaled mesh: scale (1, 3, 2) with radius 2 gives 6. The centre includes the shift, so
// culling and depth sorting follow the place where the mesh is drawn.
void addMesh(const MeshRenderer& mr, Vec3 shift, Gathered& g) {
  const Mat4& model = mr.node()->localToWorld();
  Vec3 localCentre;
  float radius = 0;
  mr.mesh->boundingSphere(localCentre, radius);
  const float scale =
      std::max({Vec3{model.m[0], model.m[1], model.m[2]}.length(), Vec3{model.m[4], model.m[5], model.m[6]}.length(),
                Vec3{model.m[8], model.m[9], model.m[10]}.length()});
  g.meshes.push_back({&mr, &model, model.transformPoint(localCentre) + shift, radius * scale, shift});
}

// Components are told apart by their kind bits: the level's scene holds thousands of nodes,
// most of them with behaviours the renderer has no business with.
void gather(const Node* n, Vec3 shift, Gathered& g) {
  if (!n->activeInHierarchy()) return;
  uint8_t kinds = 0;
  // The bits of all components are joined first, so a node with nothing to draw skips the loops
  // below.
  for (const auto& c : n->components()) kinds |= c->kinds();
  if (kinds & kKindCanvas) return;  // UI trees are drawn by the canvas pass
  if (kinds & kKindDrawShift)
    for (const auto& c : n->components())
      if (c->kinds() & kKindDrawShift) shift += static_cast<const DrawShift*>(c.get())->offset;
  if (kinds & (kKindMeshRenderer | kKindEffect)) {
    for (const auto& c : n->components()) {
      const Component* comp = c.get();
      if (comp->kinds() & kKindMeshRenderer) {
        const auto* mr = static_cast<const MeshRenderer*>(comp);
        if (mr->enabled && mr->mesh && !mr->mesh->vertices.empty()) addMesh(*mr, shift, g);
      } else if (comp->kinds() & kKindEffect) {
        if (auto* pb = dynamic_cast<const ParticleBurst*>(comp)) {
          if (pb->enabled() && !pb->particles().empty()) g.particles.push_back({pb, shift});
        } else if (auto* tr = dynamic_cast<const Trail*>(comp)) {
          // A band needs two points, and addTrail() relies on this check: for a single point it
          // would read the one before the first.
          if (tr->enabled() && tr->points().size() >= 2) g.trails.push_back({tr, shift});
        }
      }
    }
  }
  for (const auto& ch : n->children()) gather(ch.get(), shift, g);
}

// The six planes of a view-projection matrix (OpenGL clip space), normalised, pointing inward.
struct Frustum {
  float p[6][4];
  explicit Frustum(const Mat4& vp) {
    for (int i = 0; i < 3; ++i)
      for (int sign = 0; sign < 2; ++sign) {
        float* pl = p[i * 2 + sign];
        const float s = sign ? -1.f : 1.f;
        // A point is inside when -w <= x <= w, and likewise for y and z. Row 3 plus row i gives
        // the lower bound as a plane, row 3 minus row i the upper one.
        for (int c = 0; c < 4; ++c) pl[c] = vp.at(3, c) + s * vp.at(i, c);
        // Dividing by the normal's length makes the plane equation yield a distance in world
        // units, which sphereVisible() can compare with a radius.
        float len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
        if (len > 0)
          for (float& v : std::span<float>(pl, 4)) v /= len;
      }
  }
  // A sphere is rejected only when it lies wholly behind one plane: at distance -3 a radius of 2
  // is out and a radius of 4 stays. Near a corner of the view a sphere outside may still pass,
  // which costs a draw but loses nothing visible.
  bool sphereVisible(Vec3 c, float r) const {
    for (const auto& pl : p)
      if (pl[0] * c.x + pl[1] * c.y + pl[2] * c.z + pl[3] < -r) return false;
    return true;
  }
};

// Effects with the same blend mode and dot style share a batch. The reference points into
// pass.effects, where a later push_back may move it, so callers use it up before asking for
// another batch.
EffectBatch& batchFor(CameraPass& pass, BlendMode blend, bool softDots) {
  for (auto& b : pass.effects)
    if (b.blend == blend && b.softDots == softDots) return b;
  pass.effects.push_back({blend, softDots, {}, {}});
  return pass.effects.back();
}

// Makes each particle a quad of four vertices spanned by the camera's right and up, so it faces
// the view.
void addParticles(CameraPass& pass, const ParticleBurst& pb, Vec3 shift, Vec3 right, Vec3 up) {
  EffectBatch& b = batchFor(pass, pb.blend, true);
  for (const Particle& p : pb.particles()) {
    float s = pb.sizeOf(p) * 0.5f;
    if (s <= 0) continue;
    Color c = pb.colorOf(p);
    auto base = static_cast<uint32_t>(b.vertices.size());
    Vec3 r = right * s, u = up * s;
    const Vec3 at = p.position + shift;
    b.vertices.push_back({at - r - u, {0, 0, -1}, {0, 0}, c});
    b.vertices.push_back({at + r - u, {0, 0, -1}, {1, 0}, c});
    b.vertices.push_back({at + r + u, {0, 0, -1}, {1, 1}, c});
    b.vertices.push_back({at - r + u, {0, 0, -1}, {0, 1}, c});
    // Two triangles over the quad's corners; the second particle of a batch has base 4 and gets 4,
    // 5, 6, 4, 6, 7.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) b.indices.push_back(base + i);
  }
}

// Builds a band with two vertices per point, spread to either side of the path and turned towards
// the eye. The geometry depends on pass.eye, so that must be set first and each camera needs its
// own copy.
void addTrail(CameraPass& pass, const Trail& tr, Vec3 shift, Vec3 camRight, Vec3 camUp) {
  EffectBatch& b = batchFor(pass, tr.blend, false);
  const auto& pts = tr.points();
  const size_t n = pts.size();
  auto base = static_cast<uint32_t>(b.vertices.size());
  for (size_t i = 0; i < n; ++i) {
    Vec3 p = pts[i].position + shift;
    // The last point has no successor and takes the direction of the segment before it.
    Vec3 dir = (i + 1 < n ? pts[i + 1].position - pts[i].position : pts[i].position - pts[i - 1].position).normalized();
    Vec3 toEye = (pass.eye - p).normalized();
    Vec3 side = Vec3::cross(dir, toEye).normalized();
    // Travelling straight at or away from the camera the band would have no width: it then
    // spreads across the view instead.
    if (side.sqrLength() < 1e-6f) side = Vec3::cross(dir, camUp).normalized();
    // The last resort, when the path also runs along the camera's up.
    if (side.sqrLength() < 1e-6f) side = camRight;
    // 0 at the oldest point, 1 at the head.
    float f = n > 1 ? static_cast<float>(i) / (n - 1) : 1.f;
    // Half the width at this point: with width 1 and endWidthScale 0.2, three points get 0.1, 0.3
    // and 0.5.
    float w = tr.width * lerp(tr.endWidthScale, 1.f, f) * 0.5f;
    Color c = Color::lerp(tr.tailColor, tr.headColor, f);
    b.vertices.push_back({p - side * w, toEye, {f, 0}, c});
    b.vertices.push_back({p + side * w, toEye, {f, 1}, c});
  }
  // Each pair of neighbouring points gives two triangles, so n points make n - 1 segments; the
  // first with base 0 is 0, 1, 2, 2, 1, 3.
  for (uint32_t i = 0; i + 1 < n; ++i) {
    uint32_t a = base + i * 2, bb = a + 1, c = a + 2, d = a + 3;
    for (uint32_t k : {a, bb, c, c, bb, d}) b.indices.push_back(k);
  }
}

// Adds a node's items before its children's, so the list runs from parents to children and from
// earlier to later siblings. `alpha` and `clip` are passed by value and so reach only this
// subtree. A group multiplies the alpha it inherits, 0.5 under 0.5 giving 0.25, unless it ignores
// its parents and starts from its own.
void gatherUi(const Node* n, float alpha, std::optional<Rect> clip, CanvasPass& out) {
  if (!n->activeInHierarchy()) return;
  if (const auto* g = n->getComponent<CanvasGroup>()) alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
  if (alpha <= 0.f) return;  // nothing below can show
  const RectTransform* rt = n->rectTransform();
  if (rt && n->getComponent<RectMask>()) {
    Rect r = rt->canvasRect();
    // Nested masks narrow each other, and the mask also clips the items of its own node.
    clip = clip ? clip->intersect(r) : r;
    if (clip->w <= 0 || clip->h <= 0) return;
  }
  // A node without a RectTransform adds no items itself, but its children are still visited.
  if (rt) {
    for (const auto& c : n->components()) {
      UiItem item;
      if (auto* img = dynamic_cast<const Image*>(c.get())) {
        item.kind = UiKind::Image;
        item.image = img;
        item.color = img->displayColor();
      } else if (auto* txt = dynamic_cast<const Text*>(c.get())) {
        if (txt->text.empty()) continue;
        item.kind = UiKind::Text;
        item.text = txt;
        item.color = txt->displayColor();
      } else {
        continue;
      }
      item.color.a *= alpha;
      item.groupAlpha = alpha;
      // An image with a fully transparent fill is kept while its outline can still show.
      if (item.color.a <= 0.f && !(item.image && item.image->outlineColor.a > 0)) continue;
      if (item.image && item.image->type == ImageType::Filled && item.image->fillAmount <= 0.f) continue;
      item.node = n;
      item.rect = rt->rect();
      item.toCanvas = rt->localToCanvas();
      item.clip = clip;
      out.items.push_back(item);
    }
  }
  for (const auto& ch : n->children()) gatherUi(ch.get(), alpha, clip, out);
}

}  // namespace

void FrameBuilder::buildCanvas(const Canvas& canvas, CanvasPass& out) {
  out.canvas = &canvas;
  out.scale = canvas.scaleFactor();
  out.items.clear();
  gatherUi(canvas.node(), 1.f, std::nullopt, out);
}

void FrameBuilder::build(Engine& engine, FrameData& out) {
  out.width = Screen::width();
  out.height = Screen::height();
  const RenderSettings& rs = RenderSettings::current();
  out.ambient = rs.ambient;
  out.fog = rs.fog;
  out.fogColor = rs.fogColor;
  out.fogStart = rs.fogStart;
  out.fogEnd = rs.fogEnd;
  if (Light* l = Light::main()) {
    out.lightColor = l->color * l->intensity;
    out.lightColor.a = 1;
    out.lightDirection = l->direction().normalized();
  } else {
    out.lightColor = Color::black();
  }

  // Kept from frame to frame: a frame's description allocates only when the scene grows.
  static thread_local Gathered g;
  g.clear();
  for (const auto& scene : engine.scenes().scenes())
    if (scene->isLoaded()) gather(scene->root(), {}, g);

  size_t passes = 0;
  const float aspect = static_cast<float>(out.width) / static_cast<float>(out.height);
  for (Camera* cam : Camera::all()) {
    if (!cam->isActiveAndEnabled()) continue;
    std::shared_ptr<Texture> target;
    int width = out.width, height = out.height;
    float passAspect = aspect;
    if (cam->targetTexture) {
      // A texture without a size is skipped before the division below would use its height.
      if (cam->targetTexture->width <= 0 || cam->targetTexture->height <= 0) continue;
      target = cam->targetTexture;
      width = target->width;
      height = target->height;
      passAspect = static_cast<float>(width) / static_cast<float>(height);
    }
    // Passes from earlier frames are refilled in place, which keeps the capacity of their vectors;
    // the resize after the loop drops those left over when there are fewer cameras.
    if (passes == out.cameras.size()) out.cameras.emplace_back();
    CameraPass& pass = out.cameras[passes++];
    pass.camera = cam;
    pass.target = std::move(target);
    pass.width = width;
    pass.height = height;
    pass.view = cam->viewMatrix();
    pass.projection = cam->projectionMatrix(passAspect);
    pass.eye = cam->node()->position();
    pass.clear = cam->clearFlags;
    pass.background = cam->backgroundColor;
    pass.renderInterval = cam->renderInterval;
    pass.opaque.clear();
    pass.transparent.clear();
    pass.effects.clear();
    const Vec3 fwd = cam->node()->forward();
    const Frustum frustum(pass.projection * pass.view);
    for (const GatheredMesh& gm : g.meshes) {
      const MeshRenderer* mr = gm.renderer;
      // The check on 31 comes first because shifting a 32-bit value by 32 or more is undefined.
      // Layer 3 tests the mask for 8.
      if (mr->layer > 31 || !(cam->cullingMask & (1u << mr->layer))) continue;
      // Meshes wholly outside the view are left out (a level's track runs far past the fog).
      if (!frustum.sphereVisible(gm.centre, gm.radius)) continue;
      MeshDraw d;
      d.renderer = mr;
      d.mesh = mr->mesh.get();
      d.material = mr->material.get();
      // Copied, so that the shift can be added without changing the node's own matrix.
      d.model = *gm.model;
      // A translation before the model's own: the shift moves its translation column alone.
      d.model.m[12] += gm.shift.x;
      d.model.m[13] += gm.shift.y;
      d.model.m[14] += gm.shift.z;
      d.centre = gm.centre;
      d.radius = gm.radius;
      d.viewDepth = Vec3::dot(gm.centre - pass.eye, fwd);
      // A mesh without a material counts as opaque, so the transparent sort may read `material`
      // without a null check.
      bool transparent = d.material && d.material->blend != BlendMode::Opaque;
      (transparent ? pass.transparent : pass.opaque).push_back(d);
    }
    // Nearest first, so that a depth test can reject what lies hidden behind.
    std::sort(pass.opaque.begin(), pass.opaque.end(),
              [](const MeshDraw& a, const MeshDraw& b) { return a.viewDepth < b.viewDepth; });
    // Lower queues first and, within a queue, the farthest first, so that nearer surfaces blend
    // over those behind. Depths 5 and 9 in queue 1 and 20 in queue 2 come out as 9, 5, 20. Ties
    // keep the order of the scene walk, so they do not swap between frames.
    std::stable_sort(pass.transparent.begin(), pass.transparent.end(), [](const MeshDraw& a, const MeshDraw& b) {
      if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
      return a.viewDepth > b.viewDepth;
    });
    const Vec3 right = cam->node()->right(), up = cam->node()->up();
    // Effects go into every pass, without the layer and frustum tests that meshes go through.
    for (const auto& pb : g.particles) addParticles(pass, *pb.effect, pb.shift, right, up);
    for (const auto& tr : g.trails) addTrail(pass, *tr.effect, tr.shift, right, up);
  }
  out.cameras.resize(passes);
  // What the scene no longer holds must not be reached through next frame's leftovers.
  g.clear();

  const auto& canvases = engine.events().canvases();
  out.canvases.resize(canvases.size());
  for (size_t i = 0; i < canvases.size(); ++i) {
    // Comes before buildCanvas(), which reads the canvas's scale and the rectangles below it.
    canvases[i]->refresh();
    buildCanvas(*canvases[i], out.canvases[i]);
  }
}

}  // namespace rb
