// The lucky draw: two scratch cards, each hiding a prize the player rubs free. A draw costs a
// rewarded video or 2500 gold (or a free draw won earlier); each card pays as soon as 60 % of
// its cover is gone, once. Gold prizes fly to the currency bar, the big amounts first open a
// pop-up that may double them for a video; a role won is selected on closing, a song unlocks
// and the song list opens. The prizes and the pace of the big ones are the profile's rules
// (profile/LuckyDrawRules.h), which also keep a paid draw until both cards have paid.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Signal.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scheduler.h"
#include "platform/tween/Tween.h"
#include "profile/LuckyDrawRules.h"
#include "profile/ProfileTypes.h"

namespace rb {

class Button;
class Node;
class ScratchSurface;
class Text;
class UIAnimation;
namespace kit {
class Tips;
}

// One card: the prize face under a foil cover that the pointer (or the held key's sweep)
// rubs off.
class ScratchCardManager : public Behaviour {
 public:
  ScratchSurface* Card = nullptr;                        // the cover and its erased-fraction meter
  Node* goScratchCard = nullptr;                         // the whole card (face and cover)
  Node* face = nullptr;                                  // the prize under the cover
  Text* head = nullptr;                                  // the prize's icon
  Text* amountText = nullptr;                            // "+{0}", "Limited Role", the song …
  Text* cotentText = nullptr;                            // the caption shown once the card paid
  LandRweardType landRweardType = LandRweardType::None;  // of the paid prize
  bool isEndShow = false;                                // paid and uncovered

  // Prepares the face for `prize`.
  void InitData(const GuagualeReward& prize);
  // A new cover over the face: all covered, scratching allowed, the caption hidden.
  void ResetScratchCard();
  void DisableScratchCard();
  void EnableScratchCard();
  // The card paid: the cover goes, the prize pops and its caption shows.
  void EndAnimator();

  void onDestroy() override { pop_.kill(); }

 private:
  Tween pop_;
};

class LevelProgressRewardUIPanel : public Behaviour {
 public:
  static constexpr float kCloseDelay = 2.f;

  LevelProgressRewardUIPanel() { wantUpdate(); }

  int gold = luckydraw::kPrice;
  std::vector<GuagualeReward> allGuagualeReward;
  GuagualeReward guagualeRewardOne, guagualeRewardTwo;
  bool isStartOne = false, isStartTwo = false;  // the card has not paid yet
  int guagualeNumber = 0;                       // cards paid in this draw
  int freeNumber = 0;                           // free draws owned
  bool isRole = false, isMusic = false;
  std::string roleAssetsSum;  // the role won since opening
  std::string musicWon;       // the song won since opening
  bool isShow = false;        // the big prize pop-up is open
  int goldNumber = 0, goldType = 0, rewardType = 0;
  int scratchNumber = 0;  // draws completed since opening

  std::array<ScratchCardManager*, 2> cards{};
  Node* goLottery = nullptr;  // the view of the two cards
  Node* goBigPrize = nullptr;
  Text* bigPrizeText = nullptr;
  UIAnimation* bigPrizeEntry = nullptr;
  Text* goldText = nullptr;  // the price
  Text* hintText = nullptr;
  Text* freeText = nullptr;
  Text* rolePreview = nullptr;
  Text* musicPreview = nullptr;
  Button* adButton = nullptr;
  Button* goldButton = nullptr;
  Button* freeButton = nullptr;
  Button* closeButton = nullptr;
  Button* doubleRewardButton = nullptr;
  Button* getRewardButton = nullptr;
  kit::Tips* goTips = nullptr;
  kit::Tips* goGoldTips = nullptr;

  void Show();
  void AdButtonClick();
  void GoldButtonClick();
  void FreeButtonClick();
  void CloseButtonClick();
  void DoubleRewardButtonClick();
  void GetRewardButtonClick();
  void RewardOneClick(float progress);
  void RewardTwoClick(float progress);

  // A draw is dealt and not yet paid in full.
  bool IsDrawing() const { return drawing_; }

  void start() override;
  void update() override;
  void onDestroy() override;

  static void BuildTemplate(Node& panel);

 private:
  void ResetData(luckydraw::Price price);
  void PayCard(int card);
  void DrawCompleted();
  void IdleButtons();
  void Previews();
  void CollectBigPrize(int times);
  // The draw's or the double's video; `paid` runs when it pays.
  void PlayVideo(const char* track, std::function<void(LevelProgressRewardUIPanel&)> paid);
  void FlyCard(int card);
  void StartCloseDelay();
  void SetScratching(bool on);

  bool drawing_ = false;
  bool videoOut_ = false;
  std::array<int, 2> smallGold_{};  // gold of each card still to fly
  TaskHandle closeTimer_;
  Tween slide_;
  ConnectionList progress_;
};

}  // namespace rb
