// The death and revive screen (the level's DeathUIPanel): offered when the runner dies and a
// revive is still allowed. During the first levels the revive is free; later it costs a
// rewarded video under a countdown that the player may speed up. Declining (possible once the
// countdown has run out) ends the run: back home for a retry, to the challenge panel, or, for
// an endless run past its first loop, to the settlement. Counts on unscaled time, since the
// level is stopped behind it.
#pragma once

#include <string>

#include "level/GameData.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scheduler.h"

namespace rb {

class Button;
class Image;
class Node;
class Text;
class UIAnimation;
namespace kit {
class Tips;
}

class DeathScreen : public Behaviour, public DeathUIPanel {
 public:
  enum class Offer { Free, Video };

  DeathScreen() { wantUpdate(); }

  float sumTime = 3;
  float countdownTime = 0;
  bool isStop = true;
  float aa = -1;
  GameData gameData;
  int typeNumber = 0;
  std::string reviveType;
  int starCrownCount = 0;
  Offer offer = Offer::Video;
  int ticks = 0;  // tick sounds played since the panel was made

  Button* continueButton = nullptr;
  Node* goContinue = nullptr;
  Node* goGuide = nullptr;
  Button* goGuideButton = nullptr;
  Button* accelerateButton = nullptr;
  Node* goNoThanks = nullptr;
  Button* noThanksButton = nullptr;
  Text* countdownText = nullptr;
  Image* fillAmountImage = nullptr;
  Text* diamondSumText = nullptr;
  Text* progressText = nullptr;
  kit::Tips* goTips = nullptr;
  kit::Tips* goDiamondTips = nullptr;
  kit::Tips* goContinueTips = nullptr;
  UIAnimation* entry = nullptr;

  void Show(const GameData& gameData, int typeNumber) override;
  void NoThanksClick();
  void Over();
  void AccelerateButtonClick();
  void PlayVideoResurrection();
  void GuideButtonCilck();
  void Hide();

  // The decline button's 0.3 s wait after the countdown ran out is under way.
  bool IsNoThanksPending() const { return noThanksTimer_.active(); }

  void update() override;

  // Builds the screen into a panel node made by the UI root.
  static void BuildTemplate(Node& panel);

 private:
  void RewardCallback();
  void GameOver();
  void PlayVideo(const std::string& scene);
  void Resume();
  void Tick();
  void Keys();

  bool firstShown_ = false;
  long long tickFrame_ = -1;
  TaskHandle noThanksTimer_;
};

}  // namespace rb
