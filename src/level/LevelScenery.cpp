#include "level/LevelScenery.h"

#include <cmath>

#include "level/AnimatorStateBridge.h"
#include "level/LevelSceneTuning.h"
#include "level/LookAtCamera.h"
#include "level/MusicEffect.h"
#include "level/StateAnimator.h"
#include "level/ThemeController.h"
#include "platform/core/Random.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"

namespace rb {
namespace {

constexpr int kPieces = 26;
constexpr float kSpacing = 12;
constexpr float kBehind = 24;
constexpr float kTrackLead = 30;   // track before z = 0
constexpr float kTrackTail = 120;  // track past the end marker

Node* box(Node* parent, const char* name, Vec3 pos, Vec3 size, const MaterialPtr& mat) {
  Node* n = parent->createChild(name);
  n->setLocalPosition(pos);
  n->setLocalScale(size);
  n->addComponent<MeshRenderer>(Mesh::cube(), mat);
  return n;
}

Node* quad(Node* parent, const char* name, Vec3 pos, float size, const MaterialPtr& mat, bool billboard) {
  Node* n = parent->createChild(name);
  n->setLocalPosition(pos);
  n->setLocalScale(size);
  n->addComponent<MeshRenderer>(Mesh::quad(), mat);
  if (billboard) n->addComponent<LookAtCamera>();
  return n;
}

// A soft round spot: full at the centre, fading to nothing at the rim (`core` of the radius
// stays solid). Billboards use it so suns, halos and stars read as round lights.
std::shared_ptr<Texture> spot(float core) {
  constexpr int kSize = 128;
  auto t = std::make_shared<Texture>();
  t->width = t->height = kSize;
  t->name = "spot";
  t->rgba.resize(static_cast<size_t>(kSize) * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1;
      const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      float a = r <= core ? 1.f : clamp01(1.f - (r - core) / (1.f - core));
      a = a * a;
      const size_t i = (static_cast<size_t>(y) * kSize + x) * 4;
      t->rgba[i] = t->rgba[i + 1] = t->rgba[i + 2] = 255;
      t->rgba[i + 3] = static_cast<uint8_t>(a * 255.f);
    }
  return t;
}

MaterialPtr spotGlow(Color c, float alpha, float core) {
  auto m = Material::unlit(c.withAlpha(alpha), BlendMode::Additive);
  m->fog = false;
  m->texture = spot(core);
  return m;
}

MaterialPtr glow(Color c, float alpha = 1) {
  auto m = Material::unlit(c.withAlpha(alpha), BlendMode::Additive);
  m->fog = false;
  return m;
}

AnimationClip scaleLoop(float lo, float hi, float period, bool loop) {
  AnimationClip c;
  c.duration = period;
  c.loop = loop;
  c.tracks.push_back({.path = "",
                      .property = AnimProperty::LocalScale,
                      .keys = {{0, {lo, lo, lo}}, {period * 0.5f, {hi, hi, hi}}, {period, {lo, lo, lo}}}});
  return c;
}

// One piece of side decoration in the look's style, both sides of the track.
void buildPiece(Node* piece, const LevelLook& look, float halfWidth, Random& rnd, const MaterialPtr& body,
                const MaterialPtr& accent) {
  for (float side : {-1.f, 1.f}) {
    switch (look.style) {
      case SceneryStyle::Mesas: {
        const float x = side * rnd.range(5.f, 13.f);
        const float h = rnd.range(1.5f, 7.f);
        const float w = rnd.range(1.8f, 4.f);
        box(piece, "Mesa", {x, h * 0.5f - 1.f, rnd.range(-3.f, 3.f)}, {w, h, w}, body);
        box(piece, "Cap", {x, h - 0.95f, 0}, {w * 1.02f, 0.12f, w * 1.02f}, accent)
            ->setLocalPosition({x, h - 0.95f, piece->child(piece->childCount() - 2)->localPosition().z});
        break;
      }
      case SceneryStyle::Arches: {
        box(piece, "Pillar", {side * (halfWidth + 1.3f), 1.6f, 0}, {0.35f, 5.2f, 0.35f}, body);
        if (side > 0) box(piece, "Bar", {0, 4.3f, 0}, {2 * halfWidth + 2.95f, 0.16f, 0.16f}, accent);
        box(piece, "Tower", {side * rnd.range(9.f, 18.f), 3.f, rnd.range(-4.f, 4.f)},
            {rnd.range(1.f, 2.5f), rnd.range(4.f, 14.f), rnd.range(1.f, 2.5f)}, body);
        break;
      }
      case SceneryStyle::Crystals: {
        Node* c = box(piece, "Crystal", {side * rnd.range(3.5f, 10.f), rnd.range(0.f, 2.5f), rnd.range(-4.f, 4.f)},
                      {0.7f, rnd.range(1.6f, 4.f), 0.7f}, rnd.range(0, 3) == 0 ? accent : body);
        c->setLocalEulerAngles({rnd.range(-20.f, 20.f), rnd.range(0.f, 90.f), side * rnd.range(10.f, 35.f)});
        break;
      }
    }
  }
}

}  // namespace

void ScenerySpool::Recycle() {
  if (!followed || pieces.empty()) return;
  const float z = followed->position().z;
  const float row = spacing * static_cast<float>(pieces.size());
  for (Node* p : pieces) {
    if (!p) continue;
    Vec3 pos = p->position();
    if (pos.z < z - behind) {
      // Jump ahead by whole rows, so a long frame or a reset that moved the railway forward
      // still leaves the row evenly spaced.
      const float rows = std::floor((z - behind - pos.z) / row) + 1.f;
      pos.z += rows * row;
      p->setPosition(pos);
    } else if (pos.z > z - behind + row) {
      // The railway went back (a reset or a revive): bring the piece back in range.
      const float rows = std::floor((pos.z - (z - behind)) / row);
      pos.z -= rows * row;
      p->setPosition(pos);
    }
  }
}

void LevelScenery::ApplyAtmosphere(const LevelLook& look) {
  RenderSettings& rs = RenderSettings::current();
  rs.ambient = look.ambient;
  rs.fog = true;
  rs.fogColor = look.sky;
  rs.fogStart = look.fogStart;
  rs.fogEnd = look.fogEnd;
  if (Camera* cam = Camera::main()) cam->backgroundColor = look.sky;
}

LevelSceneryParts LevelScenery::Build(Node* sceneRoot, Node* railway, const LevelLook& look,
                                      const LevelSceneTuning& tuning, float trackLength, AudioSource* music) {
  LevelSceneryParts parts;
  ApplyAtmosphere(look);
  Node* world = sceneRoot->createChild("World");
  parts.world = world;

  Node* sun = world->createChild("Light");
  sun->setLocalEulerAngles(look.lightEuler);
  sun->addComponent<Light>()->color = look.light;

  // The track: a dark surface one ball radius below the runner's centre, glowing edges,
  // faint lane guides and the centre line the dots sit on.
  const float floorY = -tuning.ballRadius;
  const float halfWidth = tuning.distanceX + 0.7f;
  const float length = trackLength + kTrackLead + kTrackTail;
  const float midZ = length * 0.5f - kTrackLead;
  auto trackMat = Material::make(look.track);
  trackMat->emission = look.track.withAlpha(0.6f);
  Node* track = world->createChild("Track");
  box(track, "Surface", {0, floorY - 0.15f, midZ}, {2 * halfWidth, 0.3f, length}, trackMat);
  auto edgeMat = glow(look.edge);
  for (float side : {-1.f, 1.f}) {
    box(track, "Edge", {side * halfWidth, floorY + 0.02f, midZ}, {0.09f, 0.07f, length}, edgeMat);
    box(track, "Lane", {side * tuning.distanceX, floorY + 0.005f, midZ}, {0.05f, 0.01f, length},
        glow(look.lane, 0.35f));
  }
  box(track, "Centre", {0, floorY + 0.005f, midZ}, {0.03f, 0.01f, length}, glow(look.edge, 0.25f));

  // The ground: a dark plane carried by the railway (so it never ends), with long guide lines
  // beside the track; the cross lines ride on the scenery row below.
  auto groundMat = Material::make(Color::lerp(look.sky, look.decoration, 0.4f));
  Node* ground = railway->createChild("Ground");
  box(ground, "Plane", {0, floorY - 1.3f, 60}, {420, 0.2f, 420}, groundMat);
  auto gridMat = glow(look.lane, 0.16f);
  for (int i = 1; i <= 6; ++i)
    for (float side : {-1.f, 1.f})
      box(ground, "GridLine", {side * (halfWidth + 2.5f * static_cast<float>(i)), floorY - 1.18f, 60},
          {0.06f, 0.02f, 420}, gridMat);

  // Side decoration that leapfrogs ahead of the railway.
  auto bodyMat = Material::make(look.decoration);
  // Dim at rest; the music pulse writes "_Emission" and the beats light it up.
  auto accentMat = Material::unlit(look.accent * 0.45f, BlendMode::Additive);
  accentMat->fog = false;
  accentMat->emission = look.accent.withAlpha(0.5f);
  accentMat->setFloat(Material::kEmission, 0);
  parts.accentMaterials.push_back(accentMat);
  Node* rowRoot = world->createChild("Scenery");
  auto* spool = rowRoot->addComponent<ScenerySpool>();
  spool->followed = railway;
  spool->spacing = kSpacing;
  spool->behind = kBehind;
  Random rnd(0x5eed0000u + static_cast<uint32_t>(look.style));
  for (int i = 0; i < kPieces; ++i) {
    Node* piece = rowRoot->createChild("Piece");
    piece->setLocalPosition({0, floorY, static_cast<float>(i) * kSpacing - kBehind + kSpacing});
    buildPiece(piece, look, halfWidth, rnd, bodyMat, accentMat);
    box(piece, "GridCross", {0, -1.18f, 0}, {2 * (halfWidth + 15.f), 0.02f, 0.06f}, gridMat);
    spool->pieces.push_back(piece);
  }
  parts.spool = spool;

  // Carried by the railway: one decoration set per theme index (a horizon billboard with its
  // backdrop animation, and edge glow around the runner), stars, and the hidden sets.
  auto* themes = railway->getComponent<ThemeController>();
  if (!themes) themes = railway->addComponent<ThemeController>();
  parts.themes = themes;
  Node* sets = railway->createChild("ThemeSets");
  for (int i = 0; i < 3; ++i) {
    const Color c = Color::lerp(look.horizon, look.themeColor[static_cast<size_t>(i)], 0.45f);
    Node* set = sets->createChild("Theme" + std::to_string(i));
    Node* horizon = quad(set, "Horizon", {0, 20, 175}, 34, spotGlow(c, 1, 0.55f), true);
    horizon->addComponent<StateAnimator>();
    auto* anim = horizon->addComponent<Animator>();
    AnimationClip breathe = scaleLoop(34, 36, 4, true);
    breathe.idle = true;  // 6 % over two seconds: no step of the idle beat shows
    anim->addState("Normal", std::move(breathe));
    anim->addState("Combo", scaleLoop(35, 41, 0.45f, false));
    anim->addState("Perfect", scaleLoop(37, 40, 1.2f, true));
    horizon->addComponent<AnimatorStateBridge>();
    quad(set, "Halo", {0, 20, 176}, 80, spotGlow(c, 0.4f, 0.f), true);
    themes->allThemes.push_back(set);
    themes->allQuad.push_back(horizon->getComponent<StateAnimator>());

    Node* target = sets->createChild("Glow" + std::to_string(i));
    auto glowMat = glow(look.themeColor[static_cast<size_t>(i)], 0.9f);
    for (float side : {-1.f, 1.f})
      box(target, "EdgeGlow", {side * halfWidth, floorY + 0.05f, 6}, {0.13f, 0.09f, 26}, glowMat);
    themes->allThemesTarget.push_back(target);
    themes->themeColor.push_back(look.themeColor[static_cast<size_t>(i)]);
  }
  Node* perfect = railway->createChild("PerfectGlow");
  box(perfect, "Ring", {0, floorY + 0.02f, 0}, {2 * halfWidth, 0.02f, 0.4f}, glow(look.accent, 0.6f));
  themes->allPerfect.push_back(perfect);
  Node* endTheme = world->createChild("EndTheme");
  endTheme->setLocalPosition({0, floorY, trackLength});
  box(endTheme, "Gate", {0, 3, 0}, {2 * halfWidth + 3, 0.25f, 0.25f}, glow(look.edge));
  themes->goEndTheme.push_back(endTheme);

  Node* stars = railway->createChild("Stars");
  auto starMat = spotGlow(Color::white(), 0.9f, 0.2f);
  Random starRnd(0x57a55u + static_cast<uint32_t>(look.style));
  for (int i = 0; i < 40; ++i)
    quad(stars, "Star", {starRnd.range(-90.f, 90.f), starRnd.range(14.f, 55.f), starRnd.range(70.f, 190.f)},
         starRnd.range(0.6f, 1.6f), starMat, true);

  themes->ResetData();

  auto* pulse = world->addComponent<MusicEffect>();
  pulse->m_anudio = music;
  pulse->m_sampleOffset = tuning.pulseFirstBin;
  pulse->m_sampleRate = tuning.pulseEndBin;
  pulse->m_sample.assign(static_cast<size_t>(tuning.pulseBins), 0.f);
  pulse->m_emissionRate = tuning.pulseEmissionRate;
  pulse->m_blendRate = tuning.pulseBlendRate;
  pulse->m_scaleRate = tuning.pulseScaleRate;
  pulse->m_materialList = parts.accentMaterials;
  parts.pulse = pulse;
  return parts;
}

}  // namespace rb
