/*
 * Turns a camera's node and lens fields into matrices and screen points, and keeps the lists from
 * which a frame takes its cameras and its main light. onEnable and onDisable add and remove raw
 * pointers in file-wide lists, so the two calls must stay paired or a list keeps a dead pointer.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/core/Input.h"
#include "platform/render/Light.h"
#include "platform/scene/Node.h"

namespace rb {
namespace {
std::vector<Camera*> g_cameras;
std::vector<Light*> g_lights;
RenderSettings g_settings;
}  // namespace

Camera::Camera() = default;

Mat4 Camera::viewMatrix() const {
  if (viewOverride) return *viewOverride;
  const Node* n = node();
  return Mat4::lookTo(n->position(), n->forward(), n->up());
}

Mat4 Camera::projectionMatrix(float a) const {
  return projectionOverride ? *projectionOverride : Mat4::perspective(fieldOfView, a, nearClip, farClip);
}

float Camera::aspect() const {
  if (targetTexture && targetTexture->width > 0 && targetTexture->height > 0)
    return static_cast<float>(targetTexture->width) / static_cast<float>(targetTexture->height);
  return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  Vec3 viewPos = viewMatrix().transformPoint(world);
  // transformProject has divided by w already.
  Vec3 ndc = projectionMatrix(aspect()).transformProject(viewPos);
  // Maps -1..1 to pixels: ndc.x 0.5 on a screen 800 wide gives (0.25 + 0.5) * 800 = 600.
  return {(ndc.x * 0.5f + 0.5f) * Screen::width(), (ndc.y * 0.5f + 0.5f) * Screen::height(), viewPos.z};
}

void Camera::onEnable() { g_cameras.push_back(this); }
void Camera::onDisable() { std::erase(g_cameras, this); }

Camera* Camera::main() {
  for (Camera* c : g_cameras)
    if (c->node()->tag() == "MainCamera" && !c->targetTexture) return c;
  // Untagged cameras are tried in all()'s order, so the lowest depth wins here, not the one
  // enabled first.
  for (Camera* c : all())
    if (!c->targetTexture) return c;
  return nullptr;
}

std::vector<Camera*> Camera::all() {
  std::vector<Camera*> out = g_cameras;
  // Sorts a copy, leaving the enable order in g_cameras alone; the stable sort keeps that order
  // for equal depths.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
    if (static_cast<bool>(a->targetTexture) != static_cast<bool>(b->targetTexture))
      return static_cast<bool>(a->targetTexture);
    return a->depth < b->depth;
  });
  return out;
}

RenderSettings& RenderSettings::current() { return g_settings; }
void RenderSettings::reset() { g_settings = RenderSettings{}; }

Light::Light() = default;
Vec3 Light::direction() const { return node()->forward(); }
void Light::onEnable() { g_lights.push_back(this); }
void Light::onDisable() { std::erase(g_lights, this); }

Light* Light::main() {
  Light* best = nullptr;
  // The strict comparison keeps the light enabled first when intensities tie.
  for (Light* l : g_lights)
    if (!best || l->intensity > best->intensity) best = l;
  return best;
}

}  // namespace rb
