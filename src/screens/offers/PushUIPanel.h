// The push offer: one prize (gold, a song or a role) drawn by weight from the tuning's list and
// given for one rewarded video; at most five a calendar day and one per player level. The
// reward is written to the profile as soon as the video earns it and paid when the advert
// closes (or on the next start, had the program stopped in between). Closing it at level 3
// leads on to the rate-us request the first time.
#pragma once

#include <optional>
#include <string>

#include "platform/scene/Component.h"
#include "profile/PushOfferRules.h"

namespace rb {

class Button;
class Image;
class Node;
class Text;
class UIAnimation;
namespace kit {
class Tips;
}

class PushUIPanel : public Behaviour {
 public:
  PushUIPanel() { wantUpdate(); }

  std::optional<pushoffer::Offer> pushDatas;  // the drawn offer
  std::string musicInfoItem;                  // the song of a song offer
  std::string roleAssets;                     // the role of a role offer
  std::string imageName;                      // the song icon loaded for it

  Node* goGold = nullptr;
  Text* goldText = nullptr;  // "+{0}"
  Node* goMusic = nullptr;
  Image* musicImage = nullptr;
  Text* musicNameText = nullptr;
  Node* goRole = nullptr;
  Node* roleHead = nullptr;  // the role's colours
  Text* roleNameText = nullptr;
  Button* adButton = nullptr;
  Button* closeButton = nullptr;
  kit::Tips* goTips = nullptr;
  UIAnimation* entry = nullptr;

  // Decides whether this home screen shows an offer, the role trial or the rate-us request.
  void Init();
  void Show();
  void AdButtonClick();
  void CloseButtonClick();
  void Hide();
  bool IsOpen() const;

  void update() override;
  static void BuildTemplate(Node& panel);

 private:
  void PlayVideoRewards();
  void FilailTap();
  void Pay();
  bool videoOut_ = false;  // an advert is being fetched or shown
  bool earned_ = false;    // its reward is on record, to be paid when it closes
};

}  // namespace rb
