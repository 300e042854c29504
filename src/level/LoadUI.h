// The advert overlay of the level's UI root (panel kLoadUI, Notification layer): a dim cover
// with a spinner, shown in front of every screen while a rewarded video is fetched. The HUD's
// ShowHideLoad drives it.
#pragma once

#include "platform/scene/Component.h"

namespace rb {

class Node;

class LoadUI : public Behaviour {
 public:
  // Builds the overlay under `panel` (the panel root's template for it).
  static void Build(Node& panel);

  Node* goLoading = nullptr;

  void awake() override { wantUpdate(); }
  void update() override;
  void Show();
  void Hide();
  void TimerHide(float seconds);
  void ShowInFront(bool isShow);

 private:
  float spin_ = 0;
};

}  // namespace rb
