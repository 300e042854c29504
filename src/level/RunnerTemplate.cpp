#include "level/RunnerTemplate.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "level/AnimatorStateBridge.h"
#include "level/Ball.h"
#include "level/LevelSceneTuning.h"
#include "level/StateAnimator.h"
#include "level/SubBall.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Animator.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Trail.h"
#include "platform/scene/Node.h"
#include "platform/scene/Physics.h"

namespace rb {
namespace {

using S = RunnerShape;
using F = RunnerFinish;
constexpr Color hex(uint32_t v) { return Color::hex(v); }

// The game's runner templates. Body and partner are told apart at a glance by shape and
// colour, and each role's partner takes up its main body's character.
const std::array<RunnerLook, 12> kLooks{{
    {"Runner1",
     {S::Orb, F::Gloss, hex(0xffffff), hex(0xff4fa3), hex(0xffffff), hex(0xff7ad9)},
     {S::Orb, F::Gloss, hex(0x7df9ff), hex(0x2b59ff), hex(0xffffff), hex(0x7df9ff)},
     hex(0x9be7ff),
     0.9f,
     1.f,
     false},
    {"Runner2",
     {S::Cube, F::Gloss, hex(0xffd166), hex(0xff8c42), hex(0xfff3c4), hex(0xffb347)},
     {S::Cube, F::Gloss, hex(0x9dff7a), hex(0x1f9e4a), hex(0xeaffd9), hex(0x9dff7a)},
     hex(0xffe9a8),
     1.1f,
     1.f,
     true},
    {"Runner3",
     {S::Gem, F::Glass, hex(0xb18cff), hex(0x6a3fd1), hex(0xe9dcff), hex(0xc9a7ff)},
     {S::Gem, F::Glass, hex(0xffd1f5), hex(0xd72483), hex(0xffffff), hex(0xff8ad8)},
     hex(0xd8c8ff),
     0.8f,
     1.3f,
     true},
    {"Runner4",
     {S::Ringed, F::Gloss, hex(0x4cc9f0), hex(0x3a0ca3), hex(0xffe066), hex(0x4cc9f0)},
     {S::Ringed, F::Gloss, hex(0xffe066), hex(0xf77f00), hex(0x4cc9f0), hex(0xffe066)},
     hex(0xc8fbff),
     1.f,
     1.f,
     false},
    {"Runner5",
     {S::Spiky, F::Glow, hex(0xff5400), hex(0xff0054), hex(0xffd000), hex(0xff6d00)},
     {S::Spiky, F::Glow, hex(0xffd000), hex(0xff8500), hex(0xffffff), hex(0xffd000)},
     hex(0xffc2a8),
     1.2f,
     1.2f,
     true},
    {"Runner6",
     {S::Egg, F::Matte, hex(0x80ffdb), hex(0x48bfe3), hex(0xffffff), hex(0x72efdd)},
     {S::Egg, F::Matte, hex(0xfff3b0), hex(0xe09f3e), hex(0xffffff), hex(0xffd670)},
     hex(0xc8fff0),
     0.9f,
     0.9f,
     false},
    {"Runner7",
     {S::Gem, F::Glass, hex(0xcaf0f8), hex(0x48cae4), hex(0xffffff), hex(0x90e0ef)},
     {S::Gem, F::Glass, hex(0xffffff), hex(0xade8f4), hex(0xffffff), hex(0xdff8ff)},
     hex(0xe0fbff),
     0.7f,
     1.4f,
     true},
    {"Runner8",
     {S::Orb, F::Glow, hex(0x2b2d42), hex(0xff4d00), hex(0xffb000), hex(0xff4d00)},
     {S::Orb, F::Glow, hex(0xff4d00), hex(0x2b2d42), hex(0xffb000), hex(0xff8a3d)},
     hex(0xffb38a),
     1.1f,
     1.1f,
     true},
    {"Runner9",
     {S::Cube, F::Glow, hex(0x39ff14), hex(0x0b3d0b), hex(0xc6ffb8), hex(0x39ff14)},
     {S::Cube, F::Glow, hex(0xff00e5), hex(0x3d0037), hex(0xffc2f8), hex(0xff00e5)},
     hex(0xb8ffad),
     0.8f,
     1.2f,
     true},
    {"Runner10",
     {S::Ringed, F::Gloss, hex(0xff99c8), hex(0xffffff), hex(0xa0e7ff), hex(0xffafcc)},
     {S::Orb, F::Gloss, hex(0xa0e7ff), hex(0xffffff), hex(0xff99c8), hex(0xa0e7ff)},
     hex(0xffd6e8),
     1.f,
     1.f,
     false},
    {"Runner11",
     {S::Spiky, F::Gloss, hex(0x1d3557), hex(0x457b9d), hex(0xa8dadc), hex(0x48cae4)},
     {S::Spiky, F::Gloss, hex(0xa8dadc), hex(0x1d3557), hex(0xffffff), hex(0xa8dadc)},
     hex(0xa8dadc),
     0.9f,
     1.1f,
     false},
    {"Runner12",
     {S::Spiky, F::Glow, hex(0xffd60a), hex(0xffc300), hex(0xffffff), hex(0xffd60a)},
     {S::Ringed, F::Glow, hex(0xff006e), hex(0xffbe0b), hex(0xffd60a), hex(0xff5c8a)},
     hex(0xfff3b0),
     1.3f,
     1.3f,
     true},
}};

// ---- shapes: unit-diameter meshes centred on the origin, vertex-coloured

// Normals from the faces around each vertex (a deformed sphere's own are no longer true).
void smoothNormals(Mesh& m) {
  for (MeshVertex& v : m.vertices) v.normal = {};
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    MeshVertex& a = m.vertices[m.indices[i]];
    MeshVertex& b = m.vertices[m.indices[i + 1]];
    MeshVertex& c = m.vertices[m.indices[i + 2]];
    const Vec3 n = Vec3::cross(b.position - a.position, c.position - a.position);
    a.normal = a.normal + n;
    b.normal = b.normal + n;
    c.normal = c.normal + n;
  }
  for (MeshVertex& v : m.vertices) v.normal = v.normal.length() > 1e-6f ? v.normal.normalized() : v.position;
}

// A sphere whose radius along each direction is 0.5 × radius(direction), coloured by
// colour(direction, radius).
template <typename R, typename C>
MeshPtr deformedSphere(int segments, R radius, C colour) {
  MeshPtr m = Mesh::sphere(segments);
  for (MeshVertex& v : m->vertices) {
    const Vec3 d = v.position.length() > 1e-6f ? v.position.normalized() : Vec3{0, 1, 0};
    const float r = radius(d);
    v.position = d * (0.5f * r);
    v.color = colour(d, r);
  }
  smoothNormals(*m);
  m->markChanged();
  return m;
}

// Which of `n` equal sectors about the x axis the direction falls in (the roll shows them).
int sector(Vec3 d, int n) {
  const float angle = std::atan2(d.y, d.z) + kPi;
  return std::min(n - 1, static_cast<int>(std::floor(angle / (2 * kPi / n))));
}

MeshPtr orb(const RunnerBody& b) {
  return deformedSphere(
      32, [](Vec3) { return 1.f; },
      [&](Vec3 d, float) {
        if (std::fabs(d.x) < 0.12f) return b.ornament;
        return sector(d, 4) % 2 == 0 ? b.main : b.stripe;
      });
}

MeshPtr egg(const RunnerBody& b) {
  MeshPtr m = deformedSphere(
      32, [](Vec3 d) { return 1.f + 0.12f * d.y; },
      [&](Vec3 d, float) {
        const float band = std::fabs(std::fmod(d.y * 3.f + 3.f, 1.f) - 0.5f);
        if (band < 0.1f) return b.ornament;
        return sector(d, 6) % 2 == 0 ? b.main : b.stripe;
      });
  for (MeshVertex& v : m->vertices) v.position = {v.position.x * 0.9f, v.position.y * 1.18f, v.position.z * 0.9f};
  smoothNormals(*m);
  m->markChanged();
  return m;
}

MeshPtr roundedCube(const RunnerBody& b) {
  return deformedSphere(
      32,
      [](Vec3 d) {
        const float n = 6.f;
        const float s =
            std::pow(std::pow(std::fabs(d.x), n) + std::pow(std::fabs(d.y), n) + std::pow(std::fabs(d.z), n), 1.f / n);
        return 0.86f / std::max(s, 1e-3f);
      },
      [&](Vec3 d, float) {
        const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
        if (ax >= ay && ax >= az) return b.ornament;
        return (ay >= az) == (d.y * d.z >= 0) ? b.main : b.stripe;
      });
}

const std::array<Vec3, 12>& spikeDirections() {
  static const std::array<Vec3, 12> kDirs = [] {
    const float t = (1.f + std::sqrt(5.f)) / 2.f;
    std::array<Vec3, 12> d{{{-1, t, 0},
                            {1, t, 0},
                            {-1, -t, 0},
                            {1, -t, 0},
                            {0, -1, t},
                            {0, 1, t},
                            {0, -1, -t},
                            {0, 1, -t},
                            {t, 0, -1},
                            {t, 0, 1},
                            {-t, 0, -1},
                            {-t, 0, 1}}};
    for (Vec3& v : d) v = v.normalized();
    return d;
  }();
  return kDirs;
}

float spikeOf(Vec3 d) {
  float best = 0;
  for (const Vec3& s : spikeDirections()) best = std::max(best, Vec3::dot(d, s));
  return std::pow(std::max(0.f, (best - 0.82f) / 0.18f), 2.2f);
}

MeshPtr spiky(const RunnerBody& b) {
  return deformedSphere(
      48, [](Vec3 d) { return 0.74f + 0.5f * spikeOf(d); },
      [&](Vec3 d, float) {
        const float k = spikeOf(d);
        if (k > 0.05f) return Color::lerp(b.stripe, b.ornament, std::min(1.f, k * 1.4f));
        return b.main;
      });
}

// A six-sided double pyramid along the roll axis, each facet flat and the facets alternating.
MeshPtr gem(const RunnerBody& b) {
  auto m = std::make_shared<Mesh>();
  m->name = "Gem";
  constexpr int kSides = 6;
  const Vec3 tipL{-0.5f, 0, 0}, tipR{0.5f, 0, 0};
  auto rim = [](int i) {
    const float a = 2 * kPi * static_cast<float>(i) / kSides;
    return Vec3{0, 0.46f * std::sin(a), 0.46f * std::cos(a)};
  };
  auto face = [&](Vec3 p0, Vec3 p1, Vec3 p2, Color c) {
    const Vec3 n = Vec3::cross(p1 - p0, p2 - p0).normalized();
    const auto base = static_cast<uint32_t>(m->vertices.size());
    for (Vec3 p : {p0, p1, p2}) m->vertices.push_back({p, n, {0, 0}, c});
    m->indices.insert(m->indices.end(), {base, base + 1, base + 2});
  };
  for (int i = 0; i < kSides; ++i) {
    const Vec3 a = rim(i), c = rim(i + 1);
    face(tipR, a, c, i % 2 == 0 ? b.main : b.stripe);
    face(tipL, c, a, i % 2 == 0 ? b.stripe : b.ornament);
  }
  // Outward winding: flip any face whose normal points in.
  for (size_t i = 0; i < m->vertices.size(); i += 3) {
    const Vec3 centre =
        (m->vertices[i].position + m->vertices[i + 1].position + m->vertices[i + 2].position) * (1.f / 3);
    if (Vec3::dot(m->vertices[i].normal, centre) < 0) {
      std::swap(m->vertices[i + 1], m->vertices[i + 2]);
      for (size_t k = i; k < i + 3; ++k) m->vertices[k].normal = m->vertices[k].normal * -1.f;
    }
  }
  m->markChanged();
  return m;
}

MeshPtr torus(float major, float minor, Color c, int segments = 40, int sides = 12) {
  auto m = std::make_shared<Mesh>();
  m->name = "Ring";
  for (int i = 0; i <= segments; ++i) {
    const float u = 2 * kPi * static_cast<float>(i) / segments;
    const Vec3 centre{major * std::cos(u), 0, major * std::sin(u)};
    for (int j = 0; j <= sides; ++j) {
      const float v = 2 * kPi * static_cast<float>(j) / sides;
      const Vec3 n{std::cos(u) * std::cos(v), std::sin(v), std::sin(u) * std::cos(v)};
      const float shade = j % 2 == 0 ? 1.f : 0.85f;
      m->vertices.push_back({centre + n * minor, n, {0, 0}, Color{c.r * shade, c.g * shade, c.b * shade, 1}});
    }
  }
  const auto row = static_cast<uint32_t>(sides + 1);
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j < sides; ++j) {
      const uint32_t a = static_cast<uint32_t>(i) * row + static_cast<uint32_t>(j), b2 = a + row;
      m->indices.insert(m->indices.end(), {a, a + 1, b2, b2, a + 1, b2 + 1});
    }
  m->markChanged();
  return m;
}

MeshPtr bodyMesh(const RunnerBody& b) {
  switch (b.shape) {
    case S::Cube: return roundedCube(b);
    case S::Gem: return gem(b);
    case S::Spiky: return spiky(b);
    case S::Egg: return egg(b);
    case S::Ringed:
    case S::Orb: break;
  }
  return orb(b);
}

MaterialPtr bodyMaterial(const RunnerBody& b) {
  switch (b.finish) {
    case F::Glow: {
      auto m = Material::make(Color::white());
      m->emission = Color::lerp(b.main, b.trail, 0.5f).withAlpha(0.75f);
      return m;
    }
    case F::Glass: {
      auto m = Material::make(Color::white().withAlpha(0.72f), BlendMode::Transparent);
      m->emission = b.stripe.withAlpha(0.4f);
      return m;
    }
    case F::Matte: return Material::make(Color::white());
    case F::Gloss: break;
  }
  auto m = Material::make(Color::white());
  m->emission = b.main.withAlpha(0.35f);
  return m;
}

// The body under `holder`: its mesh ("Ball") at `radius`, and for a ringed body the ring
// ("Ring") on `ringParent`, which does not roll.
void addBody(Node* holder, Node* ringParent, const RunnerBody& b, float radius) {
  Node* n = holder->createChild("Ball");
  n->setLocalScale(radius * 2);
  n->addComponent<MeshRenderer>(bodyMesh(b), bodyMaterial(b));
  if (b.shape == S::Ringed) {
    Node* ring = ringParent->createChild("Ring");
    ring->setLocalEulerAngles({18, 0, -14});
    ring->setLocalScale(radius * 2);
    auto mat = Material::make(Color::white());
    mat->emission = b.ornament.withAlpha(0.5f);
    ring->addComponent<MeshRenderer>(torus(0.78f, 0.07f, b.ornament), mat);
  }
}

Node* trail(Node* parent, const char* name, Color c, float width, float radius, float seconds) {
  Node* n = parent->createChild(name);
  n->setLocalPosition({0, -radius * 0.4f, 0});
  auto* t = n->addComponent<Trail>();
  t->time = seconds;
  t->width = width;
  t->headColor = c.withAlpha(0.6f);
  t->tailColor = c.withAlpha(0);
  return n;
}

// A look's trails under `parent`: the coloured one, and with sparkle a thin white core.
std::vector<Node*> trails(Node* parent, const RunnerLook& look, Color c, float radius, float seconds) {
  std::vector<Node*> out{trail(parent, "Trail", c, radius * look.trailWidth, radius, seconds * look.trailTime)};
  if (look.sparkle)
    out.push_back(trail(parent, "TrailCore", Color::white(), radius * look.trailWidth * 0.3f, radius,
                        seconds * look.trailTime * 0.7f));
  return out;
}

AnimationClip scaleClip(std::vector<AnimKey> keys, float duration, bool loop) {
  AnimationClip c;
  c.duration = duration;
  c.loop = loop;
  c.tracks.push_back({.path = "", .property = AnimProperty::LocalScale, .keys = std::move(keys)});
  return c;
}

void addStates(Node* n, std::initializer_list<std::pair<const char*, AnimationClip>> states) {
  n->addComponent<StateAnimator>();
  auto* anim = n->addComponent<Animator>();
  for (const auto& [name, clip] : states) anim->addState(name, clip);
  n->addComponent<AnimatorStateBridge>();
}

// Turns a preview about the vertical, on the UI's clock (it stands behind menus, which run
// while the level is paused).
class Turntable : public Behaviour {
 public:
  Turntable() { wantUpdate(); }
  float degreesPerSecond = 40;
  void update() override {
    angle_ += degreesPerSecond * Time::unscaledDeltaTime();
    node()->setLocalEulerAngles({0, angle_, 0});
  }

 private:
  float angle_ = 200;
};

}  // namespace

std::span<const RunnerLook> RunnerLook::All() { return kLooks; }

const RunnerLook* RunnerLook::Find(std::string_view name) {
  for (const RunnerLook& l : kLooks)
    if (l.name == name) return &l;
  return nullptr;
}

const RunnerLook& RunnerLook::ForTemplate(std::string_view name) {
  if (const RunnerLook* l = Find(name)) return *l;
  log::warn("level: no runner template '", name, "'; the role runs as the default runner");
  return kLooks[0];
}

Node* RunnerTemplate::BuildModel(Node* parent, const RunnerBody& body, float radius, const std::string& name) {
  Node* model = parent->createChild(name);
  Node* turn = model->createChild("Node");
  turn->addComponent<Turntable>();
  addBody(turn, turn, body, radius);
  return model;
}

Node* RunnerTemplate::BuildPreview(std::string_view main) {
  BaseBall* runner = BaseBall::theBall;
  if (!runner || !runner->node() || !runner->node()->parent()) return nullptr;
  Node* mesh = runner->node()->find(BaseBall::kBallMeshPath);
  const float radius = mesh ? mesh->localScale().x * 0.5f : 0.32f;
  // On the middle of the track a little ahead of the runner, larger than life, standing on the
  // track's surface (one runner radius below the runner's centre).
  constexpr float kScale = 1.5f;
  Node* preview =
      BuildModel(runner->node()->parent(), RunnerLook::ForTemplate(main).body, radius * kScale, "RolePreview");
  const Vec3 at = runner->node()->localPosition();
  preview->setLocalPosition({0, at.y + radius * (kScale - 1), at.z + 2.2f});
  return preview;
}

void RunnerTemplate::SetLerp(Node* root, float lerp) {
  if (!root) return;
  if (auto* r = root->getComponent<MeshRenderer>())
    if (r->material) r->ownMaterial().setFloat(Material::kLerp, lerp);
  for (const auto& c : root->children()) SetLerp(c.get(), lerp);
}

Ball* RunnerTemplate::Build(Node* parent, const RunnerLook& look, const LevelSceneTuning& tuning) {
  const float r = tuning.ballRadius;
  Node* role = parent->createChild("Role");
  role->addComponent<TriggerBody>();
  auto* ball = role->addComponent<Ball>();
  ball->ForwardRotateSpeed = tuning.forwardRotateSpeed;

  // Dots and markers meet the runner's own collider.
  Node* hit = role->createChild("Collider");
  hit->addComponent<SphereCollider>(r * 0.8f);
  hit->addComponent<BallCollider>(ball);

  // Model (turned by the lane curve, mirrored in two-runner sections) / Node (rolls) / Ball01.
  Node* model = role->createChild("Model");
  model->addComponent<SphereCollider>(r);
  model->addComponent<ModelBall>(ball);
  Node* body = model->createChild("Node");
  Node* holder = body->createChild("Ball01");
  addStates(
      holder,
      {{"Idle", scaleClip({{0, {1, 1, 1}}}, 0.1f, false)},
       {"Hold",
        scaleClip({{0, {1, 1, 1}}, {0.12f, {1.12f, 0.88f, 1.12f}}, {0.3f, {1.05f, 0.95f, 1.05f}}}, 0.3f, false)},
       {"End", scaleClip({{0, {1.1f, 0.9f, 1.1f}}, {0.15f, {0.95f, 1.08f, 0.95f}}, {0.3f, {1, 1, 1}}}, 0.3f, false)}});
  addBody(holder, model, look.body, r);
  ball->ballModelObj = model;
  ball->ballRoleObj = body;
  ball->_roleAnimator = holder->getComponent<StateAnimator>();
  std::vector<Node*> mainTrails = trails(model, look, look.body.trail, r, tuning.trailTime);

  // The shield: a clear glowing shell that pops up on a revive and fades when it ends.
  Node* shieldRoot = role->createChild("Invincible");
  Node* shield = shieldRoot->createChild("Animation");
  shield->setLocalScale(0.f);
  auto shellMat = Material::unlit(look.shield.withAlpha(0.28f), BlendMode::Additive);
  shield->createChild("Shell")->addComponent<MeshRenderer>(Mesh::sphere(24), shellMat);
  shield->find("Shell")->setLocalScale(r * 2.9f);
  addStates(shield, {{"Normal", scaleClip({{0, {0, 0, 0}}}, 0.1f, false)},
                     {"Out", scaleClip({{0, {1, 1, 1}}, {0.3f, {0, 0, 0}}}, 0.3f, false)},
                     {"Chibang", scaleClip({{0, {0, 0, 0}},
                                            {0.18f, {1.25f, 1.25f, 1.25f}},
                                            {0.3f, {1, 1, 1}},
                                            {0.8f, {1.08f, 1.08f, 1.08f}},
                                            {1.3f, {1, 1, 1}}},
                                           1.3f, true)}});

  // The flash of a lost life ("Hit_" + the theme number).
  Node* hitRoot = role->createChild("Hit");
  Node* hitFlash = hitRoot->createChild("Animation");
  hitFlash->setLocalScale(0.f);
  hitFlash->createChild("Ring")->addComponent<MeshRenderer>(
      Mesh::sphere(20), Material::unlit(look.body.trail.withAlpha(0.4f), BlendMode::Additive));
  hitFlash->find("Ring")->setLocalScale(r * 2.4f);
  const AnimationClip flash =
      scaleClip({{0, {0.6f, 0.6f, 0.6f}}, {0.15f, {1.4f, 1.4f, 1.4f}}, {0.4f, {0, 0, 0}}}, 0.4f, false);
  addStates(hitFlash, {{"Hit_1", flash}, {"Hit_2", flash}});

  // The partner: its own body beside the main one, hidden until a section brings it in.
  Node* sub = role->createChild("Sub");
  sub->addComponent<SphereCollider>(r);
  auto* partner = sub->addComponent<SubBall>();
  Node* subBody = sub->createChild("Node");
  addBody(subBody, sub, look.partner, r);
  std::vector<Node*> subTrails = trails(sub, look, look.partner.trail, r, tuning.trailTime);
  partner->goSubNode = subBody;
  ball->goSub = sub;
  ball->allTrailing = mainTrails;
  ball->allTrailing.insert(ball->allTrailing.end(), subTrails.begin(), subTrails.end());
  partner->Init(ball);
  return ball;
}

}  // namespace rb
