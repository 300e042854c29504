// The pickup flight: an icon that flies from a collected pickup's screen position to the
// HUD's skill badge along a curved path, then tells the HUD it arrived. Effects are pooled.
// The animator sits on a UI node that fills the canvas, so an effect's anchored position is a
// canvas position.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Instance.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/scene/Component.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace rb {

class Node;
class Image;
class ParticleBurst;
class RectTransform;
class Canvas;

struct SkillEffectColor {
  Color defaultColor = Color::white();
  Color climaxColor = Color::white();
  Color defaultColorPS = Color::white();
  Color climaxColorPS = Color::white();
};

class SkillEffectItem : public Behaviour {
 public:
  Image* goItem = nullptr;
  float speed = 0.6f;  // flight seconds
  ParticleBurst* goParticleSystem = nullptr;
  Tween path;
};

class SkillEffectItemRoot : public Behaviour {
 public:
  SkillEffectItem* goAll[3] = {nullptr, nullptr, nullptr};  // left, centre, right
  std::vector<SkillEffectColor> skillEffectColors;          // per effect type, 1-based
  Ease easeType = Ease::InOutSine;
  // Deactivates the effect and hands it back to the pool.
  void RecoveryPool();
};

class SkillEffectAnimator : public Behaviour, public InstanceSlot<SkillEffectAnimator> {
 public:
  void awake() override;
  void onDestroy() override;

  // Starts a flight from the world position `pos` (a pickup) for effect type `themeType`.
  void Create(Vec3 pos, int themeType);
  // Destroys every pooled effect and empties the pool.
  void InitPool();
  // The variant for a pickup at screen x: 0 left of the centre, 2 right of it, 1 on it.
  static int VariantFor(float screenX, int screenWidth);

  // Builds one effect root under the animator (the template); a built-in look when unset.
  std::function<SkillEffectItemRoot*(Node* parent)> goItem;
  std::vector<SkillEffectItemRoot*> goPool;
  RectTransform* endTran = nullptr;   // the HUD's skill badge
  Canvas* canvasTransform = nullptr;  // the UI root
  bool isStart = true;
  // The HUD's SkillAnimator(), run when an icon arrives.
  std::function<void()> onArrive;
  // Look-up of the links on first use (the HUD provides them).
  std::function<void(SkillEffectAnimator&)> findLinks;
  // The session's theme number deciding the colours (2 climax, otherwise default).
  std::function<int()> themeIdx;
  Random random{20231};

  // Where the last flight began and ended (canvas space).
  Vec2 lastStart{}, lastEnd{};
  int lastVariant = -1;

 private:
  SkillEffectItemRoot* Take();
  SkillEffectItemRoot* BuildDefault(Node* parent);
};

}  // namespace rb
