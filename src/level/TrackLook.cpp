/*
 * TrackLook::Apply builds one shared palette and three shared emitters, then installs a `decorate`
 * callback that dresses each object the templates make, choosing the Dress function by kind name.
 * Parts whose size changes later listen to signals of their own object and rescale themselves.
 * PopupLook and GuideHandTap are the two pieces that animate per frame: a popup is started by its
 * animator's onPlay, placed in lateUpdate and aged in update, while the hand follows the clock.
 * Apply has to run before the templates are called, or their objects stay undressed.
 */
#include "level/TrackLook.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "level/BaseGameController.h"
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
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleBurst.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "platform/tween/Ease.h"

namespace rb {
namespace {

// One set is shared by the dressed objects, so changing a material or mesh in it changes each
// object that uses it.
struct Palette {
  MaterialPtr through, throughRest, noCross, noCrossRest, pair, pairRest, role, roleRest;
  MaterialPtr hold, holdRest, point, gem, line, startLine, gate, finish, hand, ring;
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
  // The cube is copied first, because moving the vertices of the mesh that Mesh::cube() returns
  // could alter other users of it.
  auto m = std::make_shared<Mesh>(*Mesh::cube());
  for (auto& v : m->vertices) v.position.z += 0.5f;
  m->name = "bar";
  // The vertices were edited in place, so the mesh has to be told.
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
      // Rows 0 to 15 are bright and rows 16 to 31 dim, which makes one light and dark pair per
      // repeat. The line's vertical tiling is therefore the number of pairs along it.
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
  // Kinds without a branch in `shape` get no mesh here, and nodes without a Tile or a model are
  // left as they are.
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
  // The remnant takes the same shape at the same place, so swapping model and remnant after a hit
  // only dims the dot.
  shape(t->goNone, true);
}

void DressLongPress(Node& n, const Palette& p) {
  auto* press = n.getComponent<DotLongPress>();
  if (!press || !press->goModel) return;
  // The z scale of 1 is provisional; the listener below sets the real length once the dot knows
  // where it ends.
  Node* bar = Part(press->goModel, "Bar", p.bar, p.hold, {0, 0.04f, 0}, {0.32f, 0.08f, 1});
  Node* rest =
      press->goNone ? Part(press->goNone, "Bar", p.bar, p.holdRest, {0, 0.04f, 0}, {0.32f, 0.08f, 1}) : nullptr;
  Part(press->goModel, "Head", p.cylinder, p.hold, {0, 0.06f, 0}, {0.8f, 0.12f, 0.8f});
  if (press->goFollow) Part(press->goFollow, "Glow", p.sphere, p.point, {0, 0.25f, 0}, {0.3f, 0.3f, 0.3f});
  // The dot owns the parts it resizes: the listener lives as long as the dot.
  press->keep(press->onLengthSet.add([bar, rest](DotLongPress& d) {
    // The bar starts at the node and runs forward, so its z scale is the distance left to the end:
    // a dot centred at 40 that ends at 46 gets 6.
    const float length = d.endDistence - d.CentreZ();
    bar->setLocalScale({0.32f, 0.08f, length});
    if (rest) rest->setLocalScale({0.32f, 0.08f, length});
  }));
}

void DressLine(Node& n, const Palette& p, bool start) {
  auto* line = n.getComponent<DotLine>();
  if (!line) return;
  Node* band = n.createChild("Band");
  auto* r = band->addComponent<MeshRenderer>(p.bar, start ? p.startLine : p.line);
  band->setLocalPosition({0, 0.01f, 0});
  // The zero length keeps the band flat until the line first reports its ends.
  band->setLocalScale({0.1f, 0.02f, 0});
  // The band is placed relative to the line's own position. With the line at z = 10, its lower end
  // at 12 and its upper end at 17, the band goes to local z = 2 with length 5. Ends that cross
  // would give a negative scale and turn the bar backwards, so the length stops at 0.
  line->keep(line->onChanged.add([band, r](DotLine& l) {
    const Vec3 own = l.GetPosition();
    const Vec3 down = l.DownPosition() - own;
    const float length = l.UpPosition().z - l.DownPosition().z;
    band->setLocalPosition({down.x, 0.01f, down.z});
    band->setLocalScale({0.1f, 0.02f, length > 0 ? length : 0});
    // The tiling differs per line, so it is set through the renderer's own material and not on the
    // palette's shared one.
    r->ownMaterial().setFloat(Material::kTilingY, l.tilling);
  }));
}

void DressGate(Node& n, const Palette& p, bool finish) {
  const MaterialPtr& mat = finish ? p.finish : p.gate;
  const float half = finish ? 2.6f : 2.0f;
  // The finish is drawn on the Model child, so hiding the end item's model hides the gate as well.
  // The start marker has no such child and is drawn on its root.
  Node* at = finish ? n.find("Model") : &n;
  if (!at) at = &n;
  Part(at, "PostL", p.cylinder, mat, {-half, 1.2f, 0}, {0.18f, 2.4f, 0.18f});
  Part(at, "PostR", p.cylinder, mat, {half, 1.2f, 0}, {0.18f, 2.4f, 0.18f});
  // The beam spans both posts with 0.15 to spare at each side: 2 * 2.6 + 0.3 = 5.5 for the finish
  // and 4.3 for the start.
  Part(at, "Beam", p.cube, mat, {0, 2.4f, 0}, {half * 2 + 0.3f, 0.16f, 0.16f});
  if (finish) Part(at, "Band", p.cube, p.finish, {0, 0.02f, 0}, {half * 2, 0.04f, 0.6f});
}

void DressGuide(Node& n, const Palette& p) {
  auto* tap = n.getComponent<DotTap>();
  if (!tap) return;
  Node* ring = nullptr;
  if (tap->goTap) ring = Part(tap->goTap, "Ring", p.cylinder, p.ring, {0, 0.02f, 0}, {0.7f, 0.02f, 0.7f});
  if (!tap->goMod) return;
  // A flat picture turned to the camera reads as a hand from every seat of the camera; the
  // side mirroring of the hint (its x scale) turns it to face the dot.
  Node* hand = Part(tap->goMod, "Hand", p.quad, p.hand, {0.2f, 0.74f, 0}, {0.9f, 0.9f, 1});
  hand->addComponent<LookAtCamera>();
  auto* tapAnim = n.addComponent<GuideHandTap>();
  tapAnim->hand = hand;
  tapAnim->ring = ring;
  // The resting place is stored because the animation offsets from it each frame; adding to the
  // current position would make the hand drift.
  tapAnim->handRest = hand->localPosition();
}

// The judgement popups' colours: the word, its drop shade, and (perfect) the streak badge.
struct Grade {
  Color word, shade;
  float life;
  bool shake;
};

Grade GradeOf(std::string_view kind) {
  if (kind == "Perfect") return {Color(1.f, 0.86f, 0.3f), Color(0.62f, 0.22f, 0.02f, 0.95f), 0.8f, false};
  if (kind == "Great") return {Color(0.42f, 0.86f, 1.f), Color(0.04f, 0.2f, 0.52f, 0.95f), 0.8f, false};
  // Any other kind is treated as a miss, the one grade that shakes, and it stays up longer.
  return {Color(1.f, 0.3f, 0.36f), Color(0.38f, 0.f, 0.08f, 0.95f), 1.9f, true};
}

// Under the level's UI root (10), so the HUD and every screen stay on top.
constexpr int kPopupSortingOrder = 5;

RectTransform* UiRect(Node* n, Vec2 anchor, Vec2 pos, Vec2 size) {
  auto* r = n->addComponent<RectTransform>();
  // With both anchors on one point, sizeDelta is the rectangle's actual size and does not stretch
  // with the parent.
  r->anchorMin = r->anchorMax = anchor;
  r->pivot = {0.5f, 0.5f};
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return r;
}

void DressPopup(Node& n, std::string_view kind) {
  auto* combo = n.getComponent<ComboController>();
  if (!combo) return;
  const Grade g = GradeOf(kind);
  auto* canvas = n.addComponent<Canvas>();
  canvas->sortingOrder = kPopupSortingOrder;
  n.getOrAddComponent<RectTransform>();

  Node* badgeNode = n.createChild("Badge");
  // The badge is anchored to the canvas corner, so its anchoredPosition is a plain canvas
  // position, which is what PopupLook::Place computes. The word, timing and streak hang under it
  // and move, scale and fade with it.
  RectTransform* badge = UiRect(badgeNode, {0, 0}, {}, {440, 220});
  auto* group = badgeNode->addComponent<CanvasGroup>();
  // The popup stays invisible until Pop has run and a place has been found.
  group->alpha = 0;
  group->interactable = false;
  group->blocksRaycasts = false;

  Node* wordNode = badgeNode->createChild("Word");
  UiRect(wordNode, {0.5f, 0.5f}, {0, 34}, {440, 130});
  auto* word = wordNode->addComponent<Text>();
  word->text = std::string(kind);
  word->fontSize = 96;
  word->fontStyle = FontStyle::Bold;
  word->wrap = false;
  word->color = g.word;
  word->shadowColor = g.shade;
  word->shadowOffset = {0, -7};

  if (kind == "Perfect" || kind == "Great") {
    // Early or late, small, beside the word.
    Node* timingNode = badgeNode->createChild("Timing");
    UiRect(timingNode, {0.5f, 0.5f}, {0, 118}, {300, 56});
    auto* timing = timingNode->addComponent<Text>();
    timing->fontSize = 44;
    timing->fontStyle = FontStyle::Bold;
    timing->wrap = false;
    timing->shadowColor = g.shade;
    timing->shadowOffset = {0, -4};
    timingNode->setActive(false);
    // The text is handed to the combo controller empty and inactive; this code sets its style and
    // leaves the content to the controller.
    combo->timingText = timing;
  }
  if (kind == "Perfect") {
    // The streak on a small gold badge under the word.
    Node* pill = badgeNode->createChild("ComboBadge");
    UiRect(pill, {0.5f, 0.5f}, {0, -62}, {150, 66});
    auto* img = pill->addComponent<Image>();
    img->raycastTarget = false;
    img->color = Color(1.f, 0.9f, 0.42f);
    img->gradientBottom = Color(1.f, 0.6f, 0.16f);
    img->cornerRadius = 33;
    img->outlineWidth = 3;
    img->outlineColor = Color(0.62f, 0.22f, 0.02f, 0.9f);
    Node* streakNode = pill->createChild("ComboText");
    UiRect(streakNode, {0.5f, 0.5f}, {0, 1}, {150, 66});
    auto* streak = streakNode->addComponent<Text>();
    streak->text = "X1";
    streak->fontSize = 50;
    streak->fontStyle = FontStyle::Bold;
    streak->wrap = false;
    streak->color = Color(0.22f, 0.07f, 0.2f);
    // The streak badge belongs to "Perfect", so for the other grades nothing is added to comboText
    // here.
    combo->comboText.push_back(streak);
  }

  auto* look = n.addComponent<PopupLook>();
  look->combo = combo;
  look->canvas = canvas;
  look->badge = badge;
  look->group = group;
  look->word = word;
  look->life = g.life;
  look->shake = g.shake;
  // The animator and the look share the popup's node, so the handler cannot outlive the look.
  if (combo->comboAnimator) look->keep(combo->comboAnimator->onPlay.add([look](const std::string&) { look->Pop(); }));
}

ParticleBurst* Emitter(Node* parent, const char* name, Color c, int count) {
  auto* b = parent->createChild(name)->addComponent<ParticleBurst>();
  b->burstCount = count;
  b->startColor = c;
  // Fading to the same colour with zero alpha makes the particles vanish without a shift of hue.
  b->endColor = c.withAlpha(0);
  b->speedMin = 1.5f;
  b->speedMax = 4;
  b->lifetime = 0.5f;
  return b;
}

// An emitter with the node that owns it (the burst's own `lifetime` field hides the lifetime
// token, so liveness is read from its node), fired where a dot stands.
class EmitterBurst final : public EffectBurst {
 public:
  explicit EmitterBurst(ParticleBurst* burst) : burst_(burst), owner_(burst->node()) {}
  void Fire(const Node& at) const override {
    // The owner is checked before burst_ is touched, because burst_ is a bare pointer to a
    // component of that node. Once the node is gone, Fire does nothing.
    Node* owner = owner_.get();
    if (!owner) return;
    // The emitter is shared, so it has to be moved to the dot before it emits; otherwise the burst
    // would appear where the last one was.
    owner->setPosition(at.position());
    burst_->emit();
  }

 private:
  ParticleBurst* burst_;
  Ref<Node> owner_;
};

// The effect belongs to a behaviour of `at`, so the node outlives every play of it.
void Burst(ElementEffect* effect, const std::shared_ptr<const EffectBurst>& burst, const Node* at) {
  // An object without an effect is skipped. For the others, ElementEffect::Play needs both `burst`
  // and `at` before it fires.
  if (!effect) return;
  effect->burst = burst;
  effect->at = at;
}

// Signed distances (negative inside) in the hand picture's unit square, y up.
float Capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
  const Vec2 pa = p - a, ba = b - a;
  // `h` is the nearest point along the segment, held between its ends. The ends must differ, or
  // this divides by zero. For a = (0, 0), b = (0, 1), r = 0.1 and p = (0.3, 0.5), h is 0.5 and the
  // distance is 0.3 - 0.1 = 0.2.
  const float h = clamp01((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y));
  const Vec2 d = pa - ba * h;
  return std::sqrt(d.x * d.x + d.y * d.y) - r;
}

float RoundBox(Vec2 p, Vec2 centre, Vec2 half, float r) {
  // `half` includes the rounded corner, so the box is first shrunk by r and the radius is taken
  // off again at the end. For half = (0.2, 0.17) and r = 0.1, a point 0.2 to the right of the
  // centre gives qx = 0.1 and qy = -0.07, and so a distance of 0, right on the edge.
  const float qx = std::fabs(p.x - centre.x) - half.x + r, qy = std::fabs(p.y - centre.y) - half.y + r;
  const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

}  // namespace

std::shared_ptr<Texture> TrackLook::HandTexture(int size) {
  auto t = std::make_shared<Texture>();
  t->width = t->height = size;
  t->name = "guide-hand";
  // The pixels start fully transparent and the loop below writes each one once.
  t->rgba.assign(size_t(size) * size * 4, 0);
  // Drawn back to front, each part filled white inside a dark rim, so the folded fingers and
  // the thumb stay apart from the palm and the pointing finger over them.
  using Shape = float (*)(Vec2);
  // The order matters twice: later parts cover earlier ones, and the part at index 0 is the one
  // given the sleeve colour. The lambdas capture nothing, which lets them convert to plain
  // function pointers.
  static const Shape parts[] = {
      [](Vec2 p) {
        return RoundBox(p, {0.57f, 0.13f}, {0.17f, 0.075f}, 0.035f);
      },  // cuff
      [](Vec2 p) {
        return RoundBox(p, {0.57f, 0.36f}, {0.2f, 0.17f}, 0.1f);
      },  // palm
      [](Vec2 p) {
        return Capsule(p, {0.8f, 0.43f}, {0.8f, 0.47f}, 0.058f);
      },  // little finger
      [](Vec2 p) {
        return Capsule(p, {0.7f, 0.45f}, {0.7f, 0.51f}, 0.066f);
      },  // ring finger
      [](Vec2 p) {
        return Capsule(p, {0.585f, 0.46f}, {0.585f, 0.54f}, 0.07f);
      },  // middle finger
      [](Vec2 p) {
        return Capsule(p, {0.4f, 0.29f}, {0.3f, 0.45f}, 0.068f);
      },  // thumb
      [](Vec2 p) {
        return Capsule(p, {0.45f, 0.44f}, {0.45f, 0.84f}, 0.082f);
      },  // index finger
  };
  const Color rim(0.13f, 0.1f, 0.24f), skin(1.f, 1.f, 1.f), sleeve(0.55f, 0.85f, 1.f);
  const float px = 1.f / static_cast<float>(size), rimWidth = 0.028f;
  // Coverage falls from 1 to 0 over a band 1.5 pixels wide centred on the edge, which smooths the
  // outline: 1 at 0.75 pixel inside, 0.5 on the edge and 0 at 0.75 pixel outside.
  auto cover = [px](float d) { return clamp01(0.5f - d / (1.5f * px)); };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Samples are taken at pixel centres, and y is flipped because row 0 holds the top of the
      // picture while the shapes count y upwards.
      const Vec2 p{(static_cast<float>(x) + 0.5f) * px, 1.f - (static_cast<float>(y) + 0.5f) * px};
      // A soft dark halo under the whole hand keeps it readable over the bright lanes.
      float nearest = 1e9f;
      for (Shape part : parts) nearest = std::min(nearest, part(p));
      // The halo lies outside the hand only. It is strongest next to the edge, near 0.4, drops to
      // 0.2 at a distance of 0.03 and is gone at 0.06.
      float r = 0, g = 0, b = 0, a = 0.4f * clamp01(1.f - nearest / 0.06f) * (nearest > 0 ? 1.f : 0.f);
      auto over = [&](Color c, float k) {
        // This lays a colour over what is there, with alpha kept separate from the colour.
        // Coverage 0.5 over alpha 0.4 gives 0.5 + 0.4 * 0.5 = 0.7. The colours are divided by that
        // sum, so a pixel with nothing on it returns early to avoid a division by zero.
        const float na = k + a * (1 - k);
        if (na <= 0) return;
        r = (c.r * k + r * a * (1 - k)) / na;
        g = (c.g * k + g * a * (1 - k)) / na;
        b = (c.b * k + b * a * (1 - k)) / na;
        a = na;
      };
      for (size_t i = 0; i < std::size(parts); ++i) {
        const float d = parts[i](p);
        // The rim colour fills the whole part first. Adding rimWidth to the distance then shrinks
        // the fill by that much, which leaves a dark border around it.
        over(rim, cover(d));
        over(i == 0 ? sleeve : skin, cover(d + rimWidth));
      }
      uint8_t* out = &t->rgba[(size_t(y) * size + x) * 4];
      out[0] = static_cast<uint8_t>(std::lround(255 * r));
      out[1] = static_cast<uint8_t>(std::lround(255 * g));
      out[2] = static_cast<uint8_t>(std::lround(255 * b));
      out[3] = static_cast<uint8_t>(std::lround(255 * a));
    }
  return t;
}

// ---- the judgement popups

float PopupLook::ScaleAt(float t) {
  // The word grows from 0.45 to 1.18 in the first 0.1 s and settles to 1 by 0.2 s. The end values
  // of neighbouring stages match, so the size does not jump.
  if (t < 0) return 0;
  if (t < 0.1f) return lerp(0.45f, 1.18f, evaluateEase(Ease::OutQuad, t / 0.1f));
  if (t < 0.2f) return lerp(1.18f, 1.f, evaluateEase(Ease::InOutSine, (t - 0.1f) / 0.1f));
  return 1;
}

float PopupLook::RiseAt(float t, float life) { return 80.f * evaluateEase(Ease::OutCubic, clamp01(t / life)); }

float PopupLook::AlphaAt(float t, float life) {
  if (t < 0) return 0;
  // The popup is opaque for the first 60% of its life and then fades evenly. With a life of 0.8
  // the fade starts at 0.48, and at 0.64 the alpha is 0.5.
  const float fadeFrom = 0.6f * life;
  return t < fadeFrom ? 1.f : clamp01(1.f - (t - fadeFrom) / (life - fadeFrom));
}

void PopupLook::Pop() {
  // A second Pop during a running one restarts the age and the placement.
  age_ = 0;
  placePending_ = true;
  // Hidden until it is placed, after this frame's camera move.
  if (group) group->alpha = 0;
}

void PopupLook::update() {
  // While a placement is pending the age stands still, so the first frame shown is the start of
  // the animation. A negative age means there is nothing to animate.
  if (age_ < 0 || placePending_) return;
  age_ += Time::deltaTime();
  Apply();
}

void PopupLook::lateUpdate() {
  if (!placePending_) return;
  placePending_ = false;
  // Place decides visible_ and anchor, which Apply reads, so it has to run first.
  Place();
  Apply();
}

void PopupLook::Place() {
  Camera* cam = combo ? combo->worldCamera.get() : nullptr;
  if (!cam) cam = Camera::main();
  // The early returns below leave this false, and Apply then keeps the popup hidden until the next
  // Pop places it again.
  visible_ = false;
  if (!cam || !canvas || !badge) return;
  // The position is taken once per pop, so the popup stays put on the screen while the track moves
  // on.
  const Vec3 screen = cam->worldToScreenPoint(node()->position());
  if (screen.z <= 0) return;  // behind the camera
  const float scale = canvas->scaleFactor();
  const Vec2 size = canvas->canvasSize();
  // The whole word stays on the screen however close to an edge the hit was.
  const Vec2 half = badge->sizeDelta * 0.5f;
  // Screen pixels are divided by the canvas scale and then held half a badge away from the edges.
  // The badge is 440 wide, so on a canvas 1080 wide x stays within 220 to 860. On a canvas 400
  // wide both limits become 200 and the badge is centred. The inner min and max keep the lower
  // limit from passing the upper one, which std::clamp requires.
  anchor = {std::clamp(screen.x / scale, std::min(half.x, size.x * 0.5f), std::max(size.x - half.x, size.x * 0.5f)),
            std::clamp(screen.y / scale, std::min(half.y, size.y * 0.5f), std::max(size.y - half.y, size.y * 0.5f))};
  visible_ = true;
}

void PopupLook::Apply() {
  if (!group || !badge) return;
  if (!visible_) {
    group->alpha = 0;
    return;
  }
  const float t = age_;
  // The shake swings up to 16 canvas units to either side and dies out evenly by 0.4 s.
  const float shudder = shake ? 16.f * std::sin(t * 55.f) * clamp01(1.f - t / 0.4f) : 0.f;
  // The offset is added to the stored anchor each time, so shake and rise do not build up from
  // frame to frame.
  badge->anchoredPosition = anchor + Vec2{shudder, RiseAt(t, life)};
  badge->node()->setLocalScale(ScaleAt(t));
  group->alpha = AlphaAt(t, life);
}

// ---- the tutorial hand

void GuideHandTap::update() {
  if (BaseGameController::WaitsBehindMenu() && !Time::idleStep()) return;
  // One tap a second: a quick dip and a slower rise, the ring swelling as the finger lands.
  const float phase = static_cast<float>(std::fmod(Time::time(), 1.0));
  // The press goes from 0 to 1 by phase 0.25, returns to 0 by 0.7 and rests until the next second.
  // Both branches give 1 at 0.25, so the hand does not jump there.
  const float press = phase < 0.25f ? evaluateEase(Ease::OutQuad, phase / 0.25f)
                                    : 1.f - evaluateEase(Ease::InOutSine, clamp01((phase - 0.25f) / 0.45f));
  if (hand) hand->setLocalPosition(handRest - Vec3{0, 0.16f * press, 0});
  // Width and depth grow together, from 0.7 to 0.95 at full press, which keeps the ring round.
  if (ring) ring->setLocalScale({0.7f + 0.25f * press, 0.02f, 0.7f + 0.25f * press});
}

TrackLook* TrackLook::Apply(TemplateTypeController& templates, const LevelLook& look, Node* parent) {
  Node* root = parent->createChild("TrackLook");
  auto* self = root->addComponent<TrackLook>();
  const Color through(0.25f, 0.9f, 1.f), noCross(1.f, 0.55f, 0.15f), pair(1.f, 0.84f, 0.3f), role(0.72f, 0.4f, 1.f);
  const Color hold(0.3f, 1.f, 0.62f), gem(1.f, 0.38f, 0.72f);
  // The callback below holds a share of the palette, so it stays alive for as long as the
  // templates can still dress objects.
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
  p->hand = Material::unlit(Color(1, 1, 1, 1), BlendMode::Transparent);
  p->hand->texture = HandTexture();
  p->hand->fog = false;
  p->ring = Material::unlit(Color(1, 1, 1, 0.5f), BlendMode::Additive);
  p->cube = Mesh::cube();
  p->sphere = Mesh::sphere(16);
  p->cylinder = Mesh::cylinder(20);
  p->quad = Mesh::quad();
  p->bar = UnitBar();

  // The emitters hang under the TrackLook node. When that node goes, the bursts held by existing
  // dots find no owner and stay silent.
  self->hitBurst = Emitter(root, "HitBurst", through, 18);
  self->pointBurst = Emitter(root, "PointBurst", hold, 8);
  self->pickBurst = Emitter(root, "PickBurst", gem, 14);
  std::shared_ptr<const EffectBurst> hit = std::make_shared<EmitterBurst>(self->hitBurst),
                                     point = std::make_shared<EmitterBurst>(self->pointBurst),
                                     pick = std::make_shared<EmitterBurst>(self->pickBurst);

  // This replaces any decorator set before. The bursts are captured as shared pointers, so the
  // objects of one kind use the same one.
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
      DressPopup(n, kind);
    } else {
      // The remaining kinds are the tap dots. A new template kind also ends up here unless it gets
      // a branch above, and DressDot draws nothing for a name it does not know.
      DressDot(n, kind, *p);
      if (auto* tap = n.getComponent<TapDot>()) Burst(tap->goEffect, hit, &n);
    }
  };
  return self;
}

}  // namespace rb
