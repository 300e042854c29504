// The rate-us request, once per installation at player level 3: five stars (five preselected);
// Not now closes it; Submit with 3 stars or fewer just closes it, with 4 or 5 it runs the
// platform's review flow and then shows the reward part: 1000 gold to collect, flying from the
// reward icon to the currency bar. A review flow that fails still leads to the reward.
#pragma once

#include <array>

#include "platform/scene/Component.h"

namespace rb {

class Button;
class Node;
class Text;
class ReviewCardUIPanel;
class UIAnimation;

class RateUsUIPanel : public Behaviour {
 public:
  static constexpr int kRewardGold = 1000;

  RateUsUIPanel() { wantUpdate(); }

  int starNumber = 5;
  std::array<Text*, 5> starList{};  // the star objects, lit up to starNumber
  std::array<Button*, 5> starButtons{};
  Node* goRate = nullptr;    // the stars with Submit and Not now
  Node* goReward = nullptr;  // the reward part
  Text* rewardText = nullptr;
  Node* rewardIcon = nullptr;
  Button* notNowButton = nullptr;
  Button* submitButton = nullptr;
  Button* getButton = nullptr;
  Node* goWaiting = nullptr;  // while the review flow runs
  ReviewCardUIPanel* reviewCard = nullptr;
  UIAnimation* entry = nullptr;

  void Show();
  void ButtonClick(int value);
  void NotNowButtonClick();
  void SubmitButtonClick();
  void GetButtonClick();
  bool IsOpen() const;
  bool IsReviewing() const { return reviewing_; }

  void update() override;
  static void BuildTemplate(Node& panel);

 private:
  void ShowReward();
  void Hide();
  void LightStars();
  bool reviewing_ = false;
};

}  // namespace rb
