#include "level/PlanarReflection.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"

namespace rb {
namespace {

Vec3 reflectPoint(Vec3 p, float planeY) { return {p.x, 2 * planeY - p.y, p.z}; }
Vec3 reflectVector(Vec3 v) { return {v.x, -v.y, v.z}; }

}  // namespace

Mat4 PlanarReflection::ReflectionMatrix(float planeY) {
  Mat4 r;
  r.at(1, 1) = -1;
  r.at(1, 3) = 2 * planeY;
  return r;
}

Mat4 PlanarReflection::ObliqueClip(const Mat4& projection, const float plane[4]) {
  // The eye (view-space origin) must lie behind the plane, else the clip would cut the view.
  if (plane[3] >= 0) return projection;
  // The far corner of the view volume on the plane's side, back in view space.
  const auto sgn = [](float v) { return v > 0 ? 1.f : (v < 0 ? -1.f : 0.f); };
  // (transformProject divides by w, which leaves the same point with w = 1.)
  const Vec3 q = projection.inverse().transformProject({sgn(plane[0]), sgn(plane[1]), 1});
  const float qv[4] = {q.x, q.y, q.z, 1};
  const float cq = plane[0] * qv[0] + plane[1] * qv[1] + plane[2] * qv[2] + plane[3];
  if (std::fabs(cq) < 1e-8f) return projection;
  // Clip z + w >= 0 becomes the plane itself; the far plane turns to pass through that corner.
  float row3q = 0;
  for (int c = 0; c < 4; ++c) row3q += projection.at(3, c) * qv[c];
  const float k = 2 * row3q / cq;
  Mat4 out = projection;
  for (int c = 0; c < 4; ++c) out.at(2, c) = k * plane[c] - projection.at(3, c);
  return out;
}

void PlanarReflection::TextureSizeFor(int width, int height, float scale, int& outWidth, int& outHeight) {
  outWidth = std::max(1, static_cast<int>(std::floor(static_cast<float>(width) * scale)));
  outHeight = std::max(1, static_cast<int>(std::floor(static_cast<float>(height) * scale)));
}

void PlanarReflection::FitTexture() {
  const std::shared_ptr<Texture>& tex = mirror_->targetTexture;
  if (!tex) return;
  // The main camera draws to the screen (a camera with a target of its own is never the main one).
  int w = 0, h = 0;
  TextureSizeFor(Screen::width(), Screen::height(), resolutionScale, w, h);
  if (tex->width == w && tex->height == h) return;
  tex->width = w;
  tex->height = h;
}

void PlanarReflection::awake() {
  Node* camNode = node()->createChild("MirrorCamera");
  mirror_ = camNode->addComponent<Camera>();
  mirror_->cullingMask = ~(1u << kLayer);
  mirror_->depth = -100;
  auto tex = std::make_shared<Texture>();
  tex->name = "reflection";
  mirror_->targetTexture = tex;
  FitTexture();

  material_ = Material::unlit(Color::white().withAlpha(opacity), BlendMode::Transparent);
  material_->name = "Reflection";
  material_->texture = tex;
  material_->fog = true;
  material_->setFloat(Material::kScreenSpace, 1);
  material_->renderQueue = -10;  // under the glow laid on the ground
  surface_ = node()->createChild("MirrorSurface");
  surface_->setLocalEulerAngles({90, 0, 0});
  surface_->setLocalScale(quadSize);
  auto* mr = surface_->addComponent<MeshRenderer>(Mesh::quad(), material_);
  mr->layer = kLayer;
}

void PlanarReflection::Follow() {
  if (!mirror_) return;
  material_->color = Color::white().withAlpha(opacity);
  FitTexture();
  Camera* main = Camera::main();
  if (main == mirror_) main = nullptr;
  Vec3 p = surface_->position();
  surface_->setPosition({p.x, groundY + 0.005f, p.z});

  if (!main) return;
  Node* from = main->node();
  Node* to = mirror_->node();
  to->setPosition(reflectPoint(from->position(), groundY));
  // A rotation cannot mirror, so the node carries the reflected forward and up and the view
  // matrix carries the flip of the right axis.
  to->setRotation(Quat::lookRotation(reflectVector(from->forward()), reflectVector(from->up())));
  const Mat4 view = main->viewMatrix() * ReflectionMatrix(groundY);
  mirror_->viewOverride = view;
  mirror_->fieldOfView = main->fieldOfView;
  mirror_->nearClip = main->nearClip;
  mirror_->farClip = std::min(main->farClip, farClip);
  mirror_->backgroundColor = main->backgroundColor;
  // The texture is laid over the screen, so it is drawn with the screen's shape, not its own.
  const float screenAspect =
      main->targetTexture ? main->aspect()
                          : static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
  const Mat4 proj = main->projectionOverride
                        ? main->projectionMatrix(screenAspect)
                        : Mat4::perspective(main->fieldOfView, screenAspect, main->nearClip, mirror_->farClip);
  // The plane y >= groundY + clipOffset in the mirror's view space: (n, d) times the inverse view.
  const float world[4] = {0, 1, 0, -(groundY + clipOffset)};
  const Mat4 inv = view.inverse();
  float plane[4];
  for (int c = 0; c < 4; ++c) {
    plane[c] = 0;
    for (int r = 0; r < 4; ++r) plane[c] += world[r] * inv.at(r, c);
  }
  mirror_->projectionOverride = ObliqueClip(proj, plane);
}

}  // namespace rb
