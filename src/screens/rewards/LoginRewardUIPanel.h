// The seven-day login reward: the week's track of seven days, today's day to claim (once per
// calendar day), gold doubled for a rewarded video, the claimed day flipping over to its
// check mark and the gold flying to the currency bar. After a claim the screen closes into the
// board or dice game, or into the home screen's choice of a push offer or the challenge.
#pragma once

#include <array>
#include <functional>

#include "platform/scene/Component.h"
#include "platform/scene/Scheduler.h"
#include "platform/tween/Tween.h"
#include "profile/LoginRewardRules.h"
#include "profile/ProfileTypes.h"

namespace rb {

class Button;
class GameCacheData;
class Node;
class Text;
class UIAnimation;
namespace kit {
class Tips;
}

// One day of the track: its day number, its prize, and whether it is claimed or today's.
class LoginRewardItem : public Behaviour {
 public:
  LoginRewardItem() { wantUpdate(); }

  Node* goFace = nullptr;       // what flips
  Node* goHighlight = nullptr;  // today's glow
  Node* goClaimed = nullptr;    // the check mark over a claimed day
  Text* dayText = nullptr;
  Text* iconText = nullptr;
  Text* amountText = nullptr;
  Text* nameText = nullptr;
  bool isLarge = false;

  // Shows `slot` as day `index` (0 to 6).
  void Init(const LandReward& slot, int index);
  void SetState(bool claimed, bool current);
  // The claim: the card flips over to its claimed side with a pop; `done` runs once it landed.
  void PlayClaim(std::function<void()> done);
  bool claimed() const { return claimed_; }
  bool isFlipping() const { return flip_.isActive(); }

  void update() override;
  void onDestroy() override { flip_.kill(); }

 private:
  Tween flip_;
  bool claimed_ = false;
  bool current_ = false;
  float pulse_ = 0;
};

class LoginRewardUIPanel : public Behaviour {
 public:
  LoginRewardUIPanel() { wantUpdate(); }

  bool isReward = false;  // a claim is possible now
  bool isAuto = false;    // opened by the home screen rather than by its button
  LoginBonus loginBonus;
  LoginRewardItem* loginRewardItem = nullptr;  // the day to claim
  std::array<LoginRewardItem*, 7> alItem{};    // the seventh is the large gold or role card
  LoginRewardItem* sevenDayGold = nullptr;
  LoginRewardItem* sevenDayRole = nullptr;

  Button* rewardButton = nullptr;
  Button* doubleRewardButton = nullptr;
  Button* closeButton = nullptr;
  Text* weekText = nullptr;
  kit::Tips* goTips = nullptr;
  UIAnimation* entry = nullptr;

  void Show(bool isAuto);
  void RewardButtonClick();
  void DoubleRewardButtonClick();
  void CloseButtonClick();
  // A claim was paid and its card is flipping or its gold flying: the screen closes after.
  bool IsHandingOver() const { return handingOver_; }

  // Where a claim leads (decides the active board first when none is decided yet).
  enum class AfterClaimScreen { Monopoly, PlayDice, PushOrChallenge };
  static AfterClaimScreen MonopolyPlayDiceInit(GameCacheData& profile, bool isAuto, bool isShowMonopoly);

  void update() override;
  void onDestroy() override;

  static void BuildTemplate(Node& panel);

 private:
  void Claim(int multiple);
  void PlayVideoRewards();
  void FilailTap();
  void AfterClaim();
  void Hide();
  void SetButtons();

  LoginRewardState state_;
  bool videoOut_ = false;
  bool handingOver_ = false;
  TaskHandle close_;
};

}  // namespace rb
