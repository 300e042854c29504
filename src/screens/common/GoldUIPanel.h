// The gold offer (Notification layer): a fixed amount of gold for a rewarded video, at most
// five times a calendar day. The count is reset on the first opening of a later day.
#pragma once

#include "platform/scene/Component.h"

namespace rb {

class Button;
class Node;
class Text;
class UIAnimation;
namespace kit {
class Tips;
}

class GoldUIPanel : public Behaviour {
 public:
  static constexpr int kDailyVideos = 5;

  Text* goldText = nullptr;
  Button* getButton = nullptr;
  Button* closeButton = nullptr;
  kit::Tips* goTips = nullptr;
  Node* goRed = nullptr;
  Text* redText = nullptr;
  Node* startVec = nullptr;      // where the coin flight starts
  Node* goBG = nullptr;          // the window
  UIAnimation* entry = nullptr;  // the window's pop-in

  GoldUIPanel() { wantUpdate(); }

  // Opens the offer; an automatic opening (isAuto) does nothing once today's videos are used.
  void Init(bool isAuto);
  void Show();
  void Hide();
  void GetButtonClick();
  void CloseButton() { Hide(); }
  void PlayVideoRewards();
  void FilailTips();

  static void BuildTemplate(Node& panel);

  void update() override;

 private:
};

}  // namespace rb
