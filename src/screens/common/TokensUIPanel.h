// The currency bar (Permanent layer): the player's gold, a button that opens the gold offer,
// a red dot while video gold is still available today, and the coin flight every reward
// screen uses to bring gold into the bar. Points are canvas pixels from the bottom-left corner
// (screens::CanvasPoint gives a node's); every tween runs on unscaled time.
#pragma once

#include <functional>

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace rb {

class Button;
class Node;
class Text;
class TokensUIPanel;

// The component on each flying coin.
class GoldMoveAnimator : public Behaviour {
 public:
  // Bursts to vecOne, flies to vecTwo; coin 0 starts the bar's count-up when it lands, coin
  // countVlaue − 1 runs `action`. Draws its timings from `random`.
  void TokensGoldAnimator(Vec3 vecOne, Vec3 vecTwo, int number, TokensUIPanel* tokensUIPanel, int countVlaue,
                          std::function<void()> action, Random& random);
  int number = 0;
  bool landed = false;

 private:
  void Arrive(TokensUIPanel* tokens, int count, const std::function<void()>& action);
  Tween move_;
};

class TokensUIPanel : public Behaviour {
 public:
  static constexpr float kCountUpSeconds = 0.3f;

  Text* coinsText = nullptr;
  Button* coinsButton = nullptr;
  Node* goRad = nullptr;
  Node* goldIcon = nullptr;
  Node* tokenParent = nullptr;
  // Builds one coin (carrying a GoldMoveAnimator) under the given parent.
  std::function<Node*(Node* parent)> goMoveGold;
  int countVlaue = 10;
  Random random{0x601d};

  // Once, from the UI root's Init.
  void Init();
  void ShowHide(bool isShow);
  void NewShowHide(bool isShow);
  void CurrencyData();
  // Counts the shown number up (or down) to the current gold / to `number` over 0.3 s.
  void UpDateCurrencyData();
  void UpDateCurrencyData(int number);
  void RedPointShowHide(bool isShow);
  void CoinsButtonClick();
  void GoldAnimator(Vec3 startVec, std::function<void()> action = {});
  void SettlementGoldAnimator(Vec3 startVec, std::function<void()> action = {}) {
    GoldAnimator(startVec, std::move(action));
  }
  void ChallengeLevelGoldAnimator(Vec3 startVec, std::function<void()> action = {}) {
    GoldAnimator(startVec, std::move(action));
  }

  // The number the bar shows now.
  int ShownGold() const;
  bool IsCounting() const { return count_.isActive(); }

  // Builds the bar into a panel node made by the UI root.
  static void BuildTemplate(Node& panel);

  void onDestroy() override;

 private:
  Tween count_;
};

}  // namespace rb
