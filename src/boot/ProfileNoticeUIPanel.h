// The card that tells the player, once, that their saved progress could not be used: a damaged
// profile kept aside and replaced by a fresh one, or a profile this copy of the game cannot use
// (a newer build's, one held elsewhere, a folder where the file should be) so the session runs
// without saving. It waits for start-up to hand over, so it lands over the home screen rather
// than under the loading screen, and goes for good when dismissed.
#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace rb {

class Button;
class Node;
class Scene;
class Text;
class UIAnimation;

class ProfileNoticeUIPanel : public Behaviour {
 public:
  // Builds the card on its own canvas of `scene` (the entry scene), below the loading screen
  // and above the level's screens, hidden until start-up is over.
  static ProfileNoticeUIPanel* Create(Scene& scene, std::string message);

  Node* goNotice = nullptr;  // the scrim and the card
  Text* messageText = nullptr;
  Button* okButton = nullptr;

  void awake() override { wantUpdate(); }
  void update() override;
  void OkButtonClick();

  bool isShown() const;

 private:
  bool pending_ = true;
  UIAnimation* entry_ = nullptr;
};

}  // namespace rb
