// The role trial offer (Normal layer): the trial role shown large with its bonus and the length
// of the trial. Closing it starts the trial: the role is lent (not owned) for the tuning's
// minutes, the home screen counts them down, and the role in use before comes back at the end.
#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace rb {

class Button;
class Node;
class Text;
class UIAnimation;

class NewRoleOnTrialUIPanel : public Behaviour {
 public:
  Button* closeButton = nullptr;
  Button* tryButton = nullptr;  // says what closing does
  Text* roleNameText = nullptr;
  Text* attributeText = nullptr;
  Text* timeText = nullptr;
  Node* goHead = nullptr;  // the role's colours
  UIAnimation* entry = nullptr;

  NewRoleOnTrialUIPanel() { wantUpdate(); }

  void Init();
  void CloseButtonClick();
  bool IsOpen() const;

  // "Free for {0} minutes" of the trial length.
  static std::string TimeText(float minutes);

  static void BuildTemplate(Node& panel);
  void update() override;
};

}  // namespace rb
