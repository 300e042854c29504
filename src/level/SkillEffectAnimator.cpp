/*
 * Create turns a world position into a canvas-space start, picks one of three variants by screen
 * side and flies that icon along a three-point curve to the badge. Take supplies the effect root,
 * from goPool when it can and otherwise from goItem or BuildDefault. When the tween completes,
 * RecoveryPool returns the root through the shared Instance, so the animator must hold that slot
 * by then, and onArrive runs after that.
 */
#include "level/SkillEffectAnimator.h"

#include "platform/core/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleBurst.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"

namespace rb {

// With no Instance the effect is switched off but joins no pool.
void SkillEffectItemRoot::RecoveryPool() {
  node()->setActive(false);
  if (auto* anim = SkillEffectAnimator::Instance) anim->goPool.push_back(this);
}

void SkillEffectAnimator::awake() { claimInstance(); }

void SkillEffectAnimator::onDestroy() { releaseInstance(); }

int SkillEffectAnimator::VariantFor(float screenX, int screenWidth) {
  // Integer division drops the half pixel: a width of 1081 gives 540, so x = 540 is variant 1 and
  // x = 540.5 is variant 2.
  const float half = static_cast<float>(screenWidth / 2);
  if (screenX < half) return 0;
  if (screenX > half) return 2;
  return 1;
}

// Take removes an effect from goPool for its flight, so effects in the air are not destroyed here
// and join the emptied pool when they land.
void SkillEffectAnimator::InitPool() {
  for (SkillEffectItemRoot* r : goPool)
    if (r && r->node()) r->node()->destroy();
  goPool.clear();
}

SkillEffectItemRoot* SkillEffectAnimator::BuildDefault(Node* parent) {
  Node* rootNode = parent->createChild("SkillEffect");
  rootNode->addComponent<RectTransform>();
  auto* root = rootNode->addComponent<SkillEffectItemRoot>();
  // There is one entry, so in this look only themeType 1 is coloured; for other values Create
  // leaves the icon's colour as it is.
  root->skillEffectColors = {{Color::hex(0xffd54a), Color::hex(0xff7ad9), Color::hex(0xffe9a0), Color::hex(0xffb3ec)}};
  static const char* kNames[3] = {"Left", "Centre", "Right"};
  for (int i = 0; i < 3; ++i) {
    Node* v = rootNode->createChild(kNames[i]);
    auto* rect = v->addComponent<RectTransform>();
    rect->setAnchors({0, 0}, {0, 0});
    rect->sizeDelta = {72, 72};
    auto* item = v->addComponent<SkillEffectItem>();
    item->goItem = v->addComponent<Image>();
    item->goItem->cornerRadius = 36;
    item->goItem->raycastTarget = false;
    item->speed = 0.55f + 0.05f * static_cast<float>(i);
    root->goAll[i] = item;
  }
  return root;
}

SkillEffectItemRoot* SkillEffectAnimator::Take() {
  while (!goPool.empty()) {
    // The oldest entry goes first, and entries that fail the check below are dropped from the pool
    // on the way.
    SkillEffectItemRoot* r = goPool.front();
    goPool.erase(goPool.begin());
    if (r && r->node() && r->isAlive()) return r;
  }
  SkillEffectItemRoot* r = goItem ? goItem(node()) : BuildDefault(node());
  if (r && r->node()) {
    r->node()->setLocalScale(1.f);
    if (auto* rect = r->node()->rectTransform()) rect->anchoredPosition = {};
  }
  return r;
}

void SkillEffectAnimator::Create(Vec3 pos, int themeType) {
  // This runs before canvasTransform and endTran are read below, since the look-up receives the
  // animator and can fill them.
  if (isStart) {
    if (findLinks) findLinks(*this);
    isStart = false;
  }
  Camera* cam = Camera::main();
  const Vec3 screen = cam ? cam->worldToScreenPoint(pos) : Vec3{Screen::width() * 0.5f, Screen::height() * 0.5f, 1};
  const Vec2 s = canvasTransform ? canvasTransform->screenToCanvas({screen.x, screen.y}) : Vec2{screen.x, screen.y};
  const Vec2 e = endTran ? endTran->canvasPosition() : s;
  const int variant = VariantFor(screen.x, Screen::width());
  lastStart = s;
  lastEnd = e;
  lastVariant = variant;

  SkillEffectItemRoot* root = Take();
  if (!root) return;
  root->node()->setActive(true);
  // A reused root may still have the variant of its last flight switched on.
  for (SkillEffectItem* v : root->goAll)
    if (v) v->node()->setActive(false);
  SkillEffectItem* item = root->goAll[variant];
  if (!item) {
    root->RecoveryPool();
    return;
  }
  item->node()->setActive(true);

  const int idx = themeIdx ? themeIdx() : 1;
  if (themeType >= 1 && themeType <= static_cast<int>(root->skillEffectColors.size())) {
    const SkillEffectColor& c = root->skillEffectColors[static_cast<size_t>(themeType - 1)];
    const bool climax = idx == 2;
    if (item->goItem) item->goItem->color = climax ? c.climaxColor : c.defaultColor;
    if (item->goParticleSystem) item->goParticleSystem->startColor = climax ? c.climaxColorPS : c.defaultColorPS;
  }

  const int r1 = random.range(-120, 121);
  const int r2 = random.range(-120, 1);
  const int r3 = random.range(0, 2) == 1 ? random.range(100, 160) : random.range(-160, -100);
  const Vec3 p0{s.x + static_cast<float>(r1), s.y + static_cast<float>(r2), 0};
  // The middle point is the halfway point pushed sideways, which bends the path. With p0 = (520,
  // 840), e = (100, 1800) and r3 = 120 it is (430, 1320).
  const Vec3 p1{(e.x + p0.x) / 2 + static_cast<float>(r3), (e.y + p0.y) / 2, 0};
  const Vec3 p2{e.x, e.y, 0};
  RectTransform* rect = item->node()->rectTransform();
  if (rect) rect->anchoredPosition = {p0.x, p0.y};
  std::vector<Vec3> points{p0, p1, p2};
  item->path.kill();
  item->path = tween::value(0, 1,
                            [rect, points](float t) {
                              if (!rect) return;
                              const Vec3 p = tween::evaluatePath(points, PathType::CatmullRom, 10, t);
                              rect->anchoredPosition = {p.x, p.y};
                            },
                            {.duration = item->speed,
                             .ease = root->easeType,
                             .timeMode = TimeMode::Unscaled,
                             .link = item,
                             .onComplete = [this, root] {
                               // The root is pooled before the HUD is told, so a flight started
                               // from onArrive can already draw on it.
                               root->RecoveryPool();
                               if (onArrive) onArrive();
                             }});
}

}  // namespace rb
