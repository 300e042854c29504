#include "level/TrackLook.h"

#include <memory>
#include <string_view>

#include "level/ComboController.h"
#include "level/DotEndItem.h"
#include "level/DotLine.h"
#include "level/DotLongPress.h"
#include "level/DotTap.h"
#include "level/DotThrough.h"
#include "level/LevelLook.h"
#include "level/LookAtCamera.h"
#include "level/Pickable.h"
#include "level/TemplateTypeController.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleBurst.h"
#include "platform/scene/Node.h"
#include "platform/scene/Ui.h"

namespace rb {
namespace {

struct Palette {
  MaterialPtr through, throughRest, noCross, noCrossRest, pair, pairRest, role, roleRest;
  MaterialPtr hold, holdRest, point, gem, line, startLine, gate, finish, hand, ring;
  MaterialPtr perfect, great, miss;
  MeshPtr cube, sphere, cylinder, quad, bar;
};

MaterialPtr Glow(Color c, float emission = 1.f) {
  auto m = Material::make(c);
  m->emission = c;
  m->setFloat(Material::kEmission, emission);
  return m;
}

MaterialPtr Rest(Color c) {
  auto m = Material::unlit(c.withAlpha(0.35f), BlendMode::Transparent);
  return m;
}

// A band that runs from z = 0 to z = 1, so a node's z scale is the band's length.
MeshPtr UnitBar() {
  auto m = std::make_shared<Mesh>(*Mesh::cube());
  for (auto& v : m->vertices) v.position.z += 0.5f;
  m->name = "bar";
  m->markChanged();
  return m;
}

std::shared_ptr<Texture> Stripes() {
  constexpr int kW = 4, kH = 32;
  auto t = std::make_shared<Texture>();
  t->width = kW;
  t->height = kH;
  t->name = "stripes";
  t->rgba.resize(size_t(kW) * kH * 4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const size_t i = (size_t(y) * kW + x) * 4;
      const uint8_t v = y < kH / 2 ? 255 : 110;
      t->rgba[i] = t->rgba[i + 1] = t->rgba[i + 2] = v;
      t->rgba[i + 3] = 255;
    }
  return t;
}

Node* Part(Node* parent, const char* name, const MeshPtr& mesh, const MaterialPtr& mat, Vec3 pos, Vec3 scale,
           Vec3 euler = {}) {
  Node* n = parent->createChild(name);
  n->setLocalPosition(pos);
  n->setLocalScale(scale);
  if (euler != Vec3{}) n->setLocalEulerAngles(euler);
  n->addComponent<MeshRenderer>(mesh, mat);
  return n;
}

// The shape of each dot kind, drawn on its model node and, dimmed, on its remnant.
void DressDot(Node& n, std::string_view kind, const Palette& p) {
  auto* t = n.getComponent<Tile>();
  if (!t || !t->goModel) return;
  // Single-part shapes go on the model node itself: one node fewer per dot.
  auto onNode = [](Node* at, const MeshPtr& mesh, const MaterialPtr& mat, Vec3 pos, Vec3 scale, Vec3 euler) {
    at->setLocalPosition(pos);
    at->setLocalScale(scale);
    if (euler != Vec3{}) at->setLocalEulerAngles(euler);
    at->addComponent<MeshRenderer>(mesh, mat);
  };
  auto shape = [&](Node* at, bool rest) {
    if (!at) return;
    if (kind == "DotThrough") {
      onNode(at, p.cylinder, rest ? p.throughRest : p.through, {0, 0.06f, 0}, {0.9f, 0.12f, 0.9f}, {});
    } else if (kind == "DotNotThrough") {
      onNode(at, p.cube, rest ? p.noCrossRest : p.noCross, {0, 0.12f, 0}, {0.55f, 0.22f, 0.55f}, {0, 45, 0});
    } else if (kind == "DotPartaking") {
      Part(at, "Left", p.sphere, rest ? p.pairRest : p.pair, {-0.28f, 0.2f, 0}, {0.38f, 0.38f, 0.38f});
      Part(at, "Right", p.sphere, rest ? p.pairRest : p.pair, {0.28f, 0.2f, 0}, {0.38f, 0.38f, 0.38f});
    } else if (kind == "DotRoleSwitch" || kind == "DotAutoRoleSwitch") {
      Part(at, "Ring", p.cylinder, rest ? p.roleRest : p.role, {0, 0.05f, 0}, {1.0f, 0.1f, 1.0f});
      Part(at, "Core", p.cube, rest ? p.roleRest : p.role, {0, 0.2f, 0}, {0.3f, 0.3f, 0.3f}, {45, 45, 0});
    }
  };
  shape(t->goModel, false);
  shape(t->goNone, true);
}

void DressLongPress(Node& n, const Palette& p) {
  auto* press = n.getComponent<DotLongPress>();
  if (!press || !press->goModel) return;
  Node* bar = Part(press->goModel, "Bar", p.bar, p.hold, {0, 0.04f, 0}, {0.32f, 0.08f, 1});
  Node* rest = press->goNone ? Part(press->goNone, "Bar", p.bar, p.holdRest, {0, 0.04f, 0}, {0.32f, 0.08f, 1}) : nullptr;
  Part(press->goModel, "Head", p.cylinder, p.hold, {0, 0.06f, 0}, {0.8f, 0.12f, 0.8f});
  if (press->goFollow) Part(press->goFollow, "Glow", p.sphere, p.point, {0, 0.25f, 0}, {0.3f, 0.3f, 0.3f});
  press->onLengthSet.add([bar, rest](DotLongPress& d) {
    const float length = d.endDistence - d.CentreZ();
    bar->setLocalScale({0.32f, 0.08f, length});
    if (rest) rest->setLocalScale({0.32f, 0.08f, length});
  });
}

void DressLine(Node& n, const Palette& p, bool start) {
  auto* line = n.getComponent<DotLine>();
  if (!line) return;
  Node* band = n.createChild("Band");
  auto* r = band->addComponent<MeshRenderer>(p.bar, start ? p.startLine : p.line);
  band->setLocalPosition({0, 0.01f, 0});
  band->setLocalScale({0.1f, 0.02f, 0});
  line->onChanged.add([band, r](DotLine& l) {
    const Vec3 own = l.GetPosition();
    const Vec3 down = l.DownPosition() - own;
    const float length = l.UpPosition().z - l.DownPosition().z;
    band->setLocalPosition({down.x, 0.01f, down.z});
    band->setLocalScale({0.1f, 0.02f, length > 0 ? length : 0});
    r->ownMaterial().setFloat(Material::kTilingY, l.tilling);
  });
}

void DressGate(Node& n, const Palette& p, bool finish) {
  const MaterialPtr& mat = finish ? p.finish : p.gate;
  const float half = finish ? 2.6f : 2.0f;
  Node* at = finish ? n.find("Model") : &n;
  if (!at) at = &n;
  Part(at, "PostL", p.cylinder, mat, {-half, 1.2f, 0}, {0.18f, 2.4f, 0.18f});
  Part(at, "PostR", p.cylinder, mat, {half, 1.2f, 0}, {0.18f, 2.4f, 0.18f});
  Part(at, "Beam", p.cube, mat, {0, 2.4f, 0}, {half * 2 + 0.3f, 0.16f, 0.16f});
  if (finish) Part(at, "Band", p.cube, p.finish, {0, 0.02f, 0}, {half * 2, 0.04f, 0.6f});
}

void DressGuide(Node& n, const Palette& p) {
  auto* tap = n.getComponent<DotTap>();
  if (!tap) return;
  if (tap->goMod) {
    Part(tap->goMod, "Palm", p.sphere, p.hand, {0.12f, 0.7f, -0.1f}, {0.3f, 0.34f, 0.16f});
    Part(tap->goMod, "Finger", p.cylinder, p.hand, {0, 0.98f, -0.1f}, {0.09f, 0.34f, 0.09f});
  }
  if (tap->goTap) Part(tap->goTap, "Ring", p.cylinder, p.ring, {0, 0.02f, 0}, {0.7f, 0.02f, 0.7f});
}

void DressPopup(Node& n, const MaterialPtr& mat, const Palette& p) {
  Node* q = Part(&n, "Badge", p.quad, mat, {0, 0, 0}, {0.7f, 0.28f, 1});
  q->addComponent<LookAtCamera>();
}

ParticleBurst* Emitter(Node* parent, const char* name, Color c, int count) {
  auto* b = parent->createChild(name)->addComponent<ParticleBurst>();
  b->burstCount = count;
  b->startColor = c;
  b->endColor = c.withAlpha(0);
  b->speedMin = 1.5f;
  b->speedMax = 4;
  b->lifetime = 0.5f;
  return b;
}

// An emitter with the node that owns it (the burst's own `lifetime` field hides the lifetime
// token, so liveness is read from its node).
struct Emit {
  ParticleBurst* burst;
  Ref<Node> owner;
};

template <typename E>
void Burst(E* effect, const Emit& emit, Node* at) {
  Ref<Node> where(at);
  effect->onPlay.add([emit, where] {
    Node* w = where.get();
    if (!emit.owner.get() || !w) return;
    emit.owner.get()->setPosition(w->position());
    emit.burst->emit();
  });
}

}  // namespace

TrackLook* TrackLook::Apply(TemplateTypeController& templates, const LevelLook& look, Node* parent) {
  Node* root = parent->createChild("TrackLook");
  auto* self = root->addComponent<TrackLook>();
  const Color through(0.25f, 0.9f, 1.f), noCross(1.f, 0.55f, 0.15f), pair(1.f, 0.84f, 0.3f), role(0.72f, 0.4f, 1.f);
  const Color hold(0.3f, 1.f, 0.62f), gem(1.f, 0.38f, 0.72f);
  auto p = std::make_shared<Palette>();
  p->through = Glow(through, 0.9f);
  p->throughRest = Rest(through);
  p->noCross = Glow(noCross, 0.9f);
  p->noCrossRest = Rest(noCross);
  p->pair = Glow(pair, 0.9f);
  p->pairRest = Rest(pair);
  p->role = Glow(role, 0.9f);
  p->roleRest = Rest(role);
  p->hold = Glow(hold, 0.8f);
  p->holdRest = Rest(hold);
  p->point = Material::unlit(Color(1, 1, 1), BlendMode::Additive);
  p->gem = Glow(gem, 0.7f);
  p->line = Material::unlit(look.lane, BlendMode::Additive);
  p->line->texture = Stripes();
  p->startLine = Material::unlit(look.edge, BlendMode::Additive);
  p->gate = Glow(look.edge, 1.f);
  p->finish = Glow(look.accent, 1.2f);
  p->hand = Material::unlit(Color(1, 1, 1, 0.9f), BlendMode::Transparent);
  p->ring = Material::unlit(Color(1, 1, 1, 0.5f), BlendMode::Additive);
  p->perfect = Material::unlit(Color(1.f, 0.85f, 0.3f), BlendMode::Additive);
  p->great = Material::unlit(Color(0.35f, 0.75f, 1.f), BlendMode::Additive);
  p->miss = Material::unlit(Color(1.f, 0.25f, 0.3f), BlendMode::Additive);
  p->cube = Mesh::cube();
  p->sphere = Mesh::sphere(16);
  p->cylinder = Mesh::cylinder(20);
  p->quad = Mesh::quad();
  p->bar = UnitBar();

  self->hitBurst = Emitter(root, "HitBurst", through, 18);
  self->pointBurst = Emitter(root, "PointBurst", hold, 8);
  self->pickBurst = Emitter(root, "PickBurst", gem, 14);
  const Emit hit{self->hitBurst, self->hitBurst->node()}, point{self->pointBurst, self->pointBurst->node()},
      pick{self->pickBurst, self->pickBurst->node()};

  templates.decorate = [p, hit, point, pick](Node& n, std::string_view kind) {
    if (kind == "DotLongPress") {
      DressLongPress(n, *p);
    } else if (kind == "DotLongPoint") {
      if (auto* pt = n.getComponent<DotLongPoint>()) {
        if (pt->goModel) {
          pt->goModel->setLocalPosition({0, 0.18f, 0});
          pt->goModel->setLocalScale(0.2f);
          pt->goModel->addComponent<MeshRenderer>(p->sphere, p->point);
        }
        Burst(pt->goEffect, point, &n);
      }
    } else if (kind == "Pickable") {
      if (auto* pk = n.getComponent<Pickable>()) {
        if (pk->goModel) Part(pk->goModel, "Gem", p->cube, p->gem, {0, 0.45f, 0}, {0.34f, 0.34f, 0.34f}, {45, 0, 45});
        Burst(pk->goEffect, pick, &n);
      }
    } else if (kind == "Line" || kind == "StartLine") {
      DressLine(n, *p, kind == "StartLine");
    } else if (kind == "Start" || kind == "End") {
      DressGate(n, *p, kind == "End");
    } else if (kind.starts_with("Guide")) {
      DressGuide(n, *p);
    } else if (kind == "Perfect" || kind == "Great" || kind == "Miss") {
      DressPopup(n, kind == "Perfect" ? p->perfect : kind == "Great" ? p->great : p->miss, *p);
    } else {
      DressDot(n, kind, *p);
      if (auto* tap = n.getComponent<TapDot>()) Burst(tap->goEffect, hit, &n);
    }
  };
  return self;
}

}  // namespace rb
