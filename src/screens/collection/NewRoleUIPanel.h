// The roles screen (Normal layer), opened from the home screen: a carousel of the roles the
// player may see, with the highlighted role's body standing on the track in the scene behind
// (the runner steps aside meanwhile), and the buttons of that role: use, unlock for gold (the
// gold offer opens when gold is short), unlock by videos (with the count watched), the running
// trial's role, or its in-use mark. Every change of selection rebuilds the runner.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Signal.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "profile/ProfileTypes.h"

namespace rb {

class Button;
class Image;
class Node;
class Text;
class UIViewPager;
namespace kit {
class Tips;
}

class NewRoleUIPanel : public Behaviour {
 public:
  // One carousel cell's data.
  struct ItemData {
    std::string Id;  // the role's Name
    std::string Head;
    bool IsUnlock = false;
    AttributeType attributeType = AttributeType::None;
    int hp = 0;
    float coinPercent = 0;
  };

  std::vector<RoleAssets> allRoleList;  // the roles offered, by number
  std::vector<ItemData> items;
  RoleAssets roleAssets;  // the highlighted role
  bool hasRole = false;   // whether roleAssets holds one
  Ref<Node> goRole;       // the preview on the track, the panel's own

  Button* closeButton = nullptr;
  Button* useButton = nullptr;
  Button* goldUnlockButton = nullptr;
  Text* goldText = nullptr;
  Button* adUnlockButton = nullptr;
  Text* adNumber = nullptr;
  Node* goInUseButton = nullptr;
  Button* goTrial = nullptr;
  Text* goTrialText = nullptr;
  kit::Tips* goAdTap = nullptr;
  kit::Tips* goGoldTips = nullptr;
  UIViewPager* scrollView = nullptr;
  Node* goParent = nullptr;  // the carousel's cells
  Text* roleNameText = nullptr;
  Text* attributeText = nullptr;

  NewRoleUIPanel() { wantUpdate(); }

  // Opens over the home screen (whose controls step aside).
  void Show();
  void CloseButton();
  bool IsOpen() const;
  // The home screen's trial countdown, copied onto the trial button; hidden when it ends.
  void SetTrialText(const std::string& text);
  void SetTrialTextHide();

  void OnSelectionChanged(int index);
  void UseButtonClick();
  void GoldUnlockButtonClick();
  void AdUnlockButtonClick();
  void TrialButtonClick();
  // A video for the highlighted role watched to its end, or not shown.
  void PlayVideoRewards(const std::string& role);
  void FilailTap();

  // "X{0}" of the price; "USE" below two videos, else "{0}/{1}" watched of needed.
  static std::string GoldText(int price);
  static std::string AdNumberText(int watched, int needed);
  // The attribute line: "HP : {0}", "Crystal Bonus +{0}%" or "".
  static std::string AttributeText(const RoleAssets& role);

  static void BuildTemplate(Node& panel);

  void update() override;
  void onDestroy() override;

 private:
  struct Cell {
    Node* root = nullptr;
    Image* card = nullptr;
    Node* check = nullptr;
    Node* lock = nullptr;
    Node* inUse = nullptr;
  };
  void ShowData();
  void RoleSwitch();
  void DestroyPreview();
  void BuildCells();
  void UpdateCheck();
  int SelectedIndex() const;
  void Unlock(const std::string& page);

  std::vector<Cell> cells_;
  ConnectionList cellListeners_;
};

}  // namespace rb
