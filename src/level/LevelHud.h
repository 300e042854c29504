// The in-level HUD as the track rules see it: the score, the health marker, the stop button,
// the coin counter, the skill pickup flight and the invincibility countdown. The HUD panel
// implements it; a level without a HUD (a test, a headless tool) simply has none.
#pragma once

#include "platform/core/Math.h"

namespace rb {

class LevelHud {
 public:
  virtual ~LevelHud() = default;
  virtual void SetScoresUI(int score, bool isStart) = 0;
  // number < 0 reports a miss; hp is the health left; type is the death type or -1.
  virtual void SetPlayerHPUI(int number, int hp, int type) = 0;
  virtual void StopButtonHide(bool isShow) = 0;
  virtual void SetCoinsNumber(int value) = 0;
  // A picked pickable's skill effect starts its flight from this world position.
  virtual void CreateSkillEffect(Vec3 position) = 0;
  virtual void ShowInvincibleTime(float time) = 0;
  // What the level reports read back: the health left ("Energy") and the whole seconds played.
  virtual int Energy() const { return 0; }
  virtual int Duration() const { return 0; }
};

}  // namespace rb
