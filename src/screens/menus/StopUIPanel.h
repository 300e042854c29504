// The pause screen (Normal layer), opened by the HUD's stop button or when the application
// loses focus: resume, or leave the level after a confirmation. Leaving is reported as a failed
// run; an endless run past its first loop goes to the settlement screen instead.
#pragma once

#include "ads/InterstitialADScene.h"
#include "level/GameData.h"
#include "platform/scene/Component.h"

namespace rb {

class Button;
class Node;
class UIAnimation;

class StopUIPanel : public Behaviour {
 public:
  Node* goStopWindow = nullptr;
  Node* goPromptWindow = nullptr;
  Button* quitButton = nullptr;
  Button* resumrButton = nullptr;
  Button* noButton = nullptr;
  Button* yesButton = nullptr;
  GameData gameData;
  int starCrownCount = 0;
  InterstitialADScene interstitialADScene = InterstitialADScene::Stop_Return_Settle;
  UIAnimation* stopEntry = nullptr;
  UIAnimation* promptEntry = nullptr;

  StopUIPanel() { wantUpdate(); }

  // isForce: opened by focus loss, which can only be resumed.
  void Show(const GameData& gameData, bool isForce);
  void Hide();
  void QuitButtonCilck();
  void ResumrButtonCilck() { Hide(); }
  void NoButtonCilck();
  void YesButtonCilck() { PlayVideo(); }
  void PlayVideo();
  void Yes();
  static int Star(float value);

  static void BuildTemplate(Node& panel);

  void update() override;

 private:
};

}  // namespace rb
