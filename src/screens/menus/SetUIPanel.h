// The settings screen (Notification layer): sound, vibration and daily reminders, each an
// on/off switch over a profile key (1 = off), and a debug switch hidden in the screen's
// corner that flips the content catalogue's debug flag on every twentieth tap.
#pragma once

#include <array>

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace rb {

class Button;
class Image;
class Node;
class UIAnimation;

class SetUIPanel : public Behaviour {
 public:
  static constexpr int kDebugTaps = 20;

  // Index 0 is shown while the stored value is 0 (on), index 1 while it is 1 (off).
  using SwitchList = std::array<Node*, 2>;
  Button* voiceButton = nullptr;
  SwitchList goVoiceList{};
  Button* shockButton = nullptr;
  SwitchList goShockList{};
  Button* postButton = nullptr;
  SwitchList goPostList{};
  Button* hideButton = nullptr;
  Button* aaDebugButton = nullptr;
  int aaDebugClickCount = 0;
  UIAnimation* entry = nullptr;

  SetUIPanel() { wantUpdate(); }

  void Show();
  void Hide();
  void VoiceButtonClick();
  void ShockButtonClick();
  void PostButtonClick();
  void OnAADebugClick();
  void VoiceUIShow();
  void ShockUIShow();
  void PostUIShow();

  static void BuildTemplate(Node& panel);

  void update() override;
  void onDestroy() override { debugFlash_.kill(); }

 private:
  Tween debugFlash_;
};

}  // namespace rb
