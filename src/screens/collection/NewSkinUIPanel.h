// The skin-progress screen (Normal layer), shown after a settlement while a play-unlocked role is
// on its way: the role stands in its showcase (the scene of its SettlementId, drawn by a camera
// of its own into the picture in the middle of the screen) and fills in from grey to its
// colours by fifths, one per result. Below five steps a video adds one more; at five the role
// is offered for a final video, or left waiting on the roles screen ("No thanks").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Material.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/scene/Scheduler.h"
#include "profile/ProfileTypes.h"

namespace rb {

class Button;
class Camera;
class Image;
class Node;
class Text;
struct Texture;
namespace kit {
class Tips;
}

class NewSkinUIPanel : public Behaviour {
 public:
  static constexpr int kShowcases = 3;
  static constexpr float kStepTime = 0.5f;  // one fifth filled in

  // The materials of one showcase.
  struct NewSkinMaterial {
    std::vector<MaterialPtr> allMaterial;
  };

  RoleAssets roleAssets;
  std::string musicID;
  std::vector<Node*> settlementLsit;  // the showcases, by SettlementId − 1
  std::vector<NewSkinMaterial> settlementMaterial;
  std::vector<MaterialPtr> roleMaterial;  // those of the showcase shown
  Button* unLock = nullptr;
  Button* noThanks = nullptr;
  Button* adButton = nullptr;
  Button* nextLevelButton = nullptr;
  Image* roleImage = nullptr;  // the showcase's picture
  Image* roleProgressImage = nullptr;
  Text* roleProgressText = nullptr;
  Text* cotentText = nullptr;
  Node* goSkill = nullptr;
  kit::Tips* goTapAd = nullptr;
  kit::Tips* goTapUnLock = nullptr;
  Text* titleText = nullptr;

  NewSkinUIPanel() { wantUpdate(); }

  void Show(const RoleAssets& role);
  bool IsOpen() const;
  // The "_Lerp" value the showcase is drawn with now.
  float Lerp() const { return lerp_; }

  void AdButtonClick();
  void UnLockClick();
  void NoThanksClick();
  void NextLevelButtonClick();
  void AdRewards(const std::string& role);
  void UnlockRewards(const std::string& role);

  // "{0}%" of the progress × 20.
  static std::string ProgressText(int progress);

  static void BuildTemplate(Node& panel);
  void update() override;
  void onDestroy() override;

 private:
  void BuildShowcases();
  void SetLerp(float v);
  void SwapToUnlock();
  void Leave();

  Ref<Node> showcaseRoot_;  // in the scene, far below the track
  Ref<Node> roleModel_;     // the role's body in the shown showcase
  Camera* camera_ = nullptr;
  std::shared_ptr<Texture> picture_;
  float lerp_ = 0;
  TaskHandle step_, leave_;
  bool leaving_ = false;
};

}  // namespace rb
