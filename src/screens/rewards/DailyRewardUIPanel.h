// The card reward of every fifth player level: nine cards face down; the first one the player
// turns is free, each further one costs a rewarded video. A turned card flips over to its
// prize (gold, a song or a role) and pays it; gold flies to the currency bar.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Scheduler.h"
#include "platform/tween/Tween.h"
#include "profile/CardRewardRules.h"
#include "profile/ProfileTypes.h"

namespace rb {

class Button;
class DailyRewardUIPanel;
class Node;
class Text;
class UIAnimation;
namespace kit {
class Tips;
}

// One card of the nine.
class NewRewardItem : public Behaviour {
 public:
  NewRewardItem() { wantUpdate(); }

  bool hasData = false;  // rewardData is assigned
  RewardData rewardData;
  cardreward::Resolved prize;  // what the face shows and the card pays
  bool isUnlock = true;        // may be turned now
  bool isReward = false;       // turned
  std::string musicName;
  std::string roleAssets;
  DailyRewardUIPanel* dailyRewardUIPanel = nullptr;

  Node* goBack = nullptr;   // the face-down side
  Node* goFront = nullptr;  // the prize side
  Text* goldNumberText = nullptr;
  Text* headImage = nullptr;  // the gold picture
  Node* goMusic = nullptr;
  Text* musicHead = nullptr;
  Text* roleHead = nullptr;
  Button* rewardButton = nullptr;

  void Init(DailyRewardUIPanel* panel);
  void SetRewardData(const RewardData& data);
  void RewardButtonClick();
  // "DailyReward_Tips": the card invites a turn; "DailyReward_Normal": it rests.
  void ShowAnimator();
  void HideAnimator();
  bool IsReward() const { return isReward; }
  bool IsUnlock() const { return isUnlock; }
  bool IsFlipping() const { return flip_.isActive(); }

  void update() override;
  void onDestroy() override { flip_.kill(); }

 private:
  void ShowFace();
  void Pay();
  Tween flip_;
  bool tips_ = false;
  float tipsTime_ = 0;
};

class DailyRewardUIPanel : public Behaviour {
 public:
  DailyRewardUIPanel() { wantUpdate(); }

  std::vector<NewRewardItem*> goList;
  int playNumber = cardreward::kCards;
  int rewardNumber = 0;
  bool isStart = true;
  cardreward::Pools pools;
  std::set<std::string> shownPrizes;  // roles and songs on the faces of this deal

  Button* adButton = nullptr;
  Button* closeButton = nullptr;
  Text* numberText = nullptr;  // "X{0}" cards left
  Node* goWaiting = nullptr;   // "Pick a card"
  Node* goAllDone = nullptr;
  kit::Tips* goTips = nullptr;
  UIAnimation* entry = nullptr;

  void Show();
  // After a card was turned: counts it, deals the others after the first, and offers the next
  // card for a video. Answers the cards turned.
  int UpdateRewardNumber();
  std::optional<RewardData> FirstRewradData();
  std::optional<RewardData> GameFirstRewradData();
  RewardData LastRewardData();
  void AdButtonClick();
  void CloseButtonClick();

  void update() override;
  void onDestroy() override { offer_.cancel(); }

  static void BuildTemplate(Node& panel);

 private:
  void PlayVideoRewards();
  void FilailTap();
  TaskHandle offer_;
  bool videoOut_ = false;
};

}  // namespace rb
