/*
 * Gives the menu screens the profile, the day flag, the debug switch, the level's HUD and canvas
 * points for UI nodes. HUD calls go through Hud(), which returns the installed hook or else one
 * shared adapter forwarding to whatever LevelHud() finds. The lookup is repeated on each call, so
 * callers must test every result for null.
 */
#include "screens/menus/MenuCommon.h"

#include "boot/GameManager.h"
#include "boot/Launch.h"
#include "level/InternalUIController.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "profile/GameCacheData.h"
#include "screens/menus/MenuHooks.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb::menus {

GameCacheData* Profile() { return GameCacheData::Instance; }

bool IsDayNew() { return GameManager::Instance && GameManager::Instance->isDayNew; }

bool IsDebug() { return Launch::IsDebug(); }

std::string CurrentSongId() { return Profile() ? Profile()->PlayerPlayMusicID() : std::string(); }

namespace {

// The level's HUD under the menus' view of it.
class ControllerHud final : public MenuHud {
 public:
  // Not owned. Hud() sets it before handing the adapter out, and the methods below use it without
  // a null test.
  InternalUIController* hud = nullptr;
  void SetIsStop(bool isStop) override { hud->isStop = isStop; }
  bool IsStop() const override { return hud->isStop; }
  void InternalUIStartAnimator() override { hud->InternalUIStartAnimator(); }
  void InternalUIStartAnimatorStart() override { hud->InternalUIStartAnimatorStart(); }
  void InternalUIStartAnimatorDeath(const GameData& gameData, bool isShow) override {
    hud->InternalUIStartAnimatorDeath(gameData, isShow);
  }
  void StartShowHide(bool isShow) override { hud->StartShowHide(isShow); }
  void StopButtonHide(bool isShow) override { hud->StopButtonHide(isShow); }
  void SetEnergy(int energy, bool isEnergy) override {
    hud->energy = energy;
    hud->isEnergy = isEnergy;
  }
  int Energy() const override { return hud->energy; }
  bool IsEnergy() const override { return hud->isEnergy; }
  int Duration() const override { return hud->duration; }
};

}  // namespace

InternalUIController* LevelHud() {
  InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance;
  // Only a HUD the level has already made: asking for it here must not build one.
  if (!root || !root->HasPanel(InternalUIRootUIPanel::kInternalUIController)) return nullptr;
  return root->GetInternalUIController();
}

MenuHud* Hud() {
  if (MenuHooks::hud) return MenuHooks::hud;
  static ControllerHud adapter;
  // Every caller shares this one adapter, so fetch it afresh instead of keeping it: a later call
  // that finds no HUD sets its pointer to null.
  adapter.hud = LevelHud();
  return adapter.hud ? &adapter : nullptr;
}

// A null node gives (0, 0, 0), which a caller can't tell from the bottom-left corner.
Vec3 CanvasPoint(const Node* n) {
  if (!n) return {};
  if (RectTransform* r = n->rectTransform()) {
    Vec2 p = r->canvasPosition();
    return {p.x, p.y, 0};
  }
  // Without a RectTransform the node's own position is returned, z included.
  return n->position();
}

}  // namespace rb::menus
