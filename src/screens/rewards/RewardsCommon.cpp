#include "screens/rewards/RewardsCommon.h"

#include "level/InternalUIController.h"
#include "level/ProgressScoreUIPanel.h"
#include "platform/scene/Node.h"
#include "profile/GameCacheData.h"
#include "screens/menus/InternalStartPlayUIPanel.h"
#include "screens/menus/TokensUIPanel.h"
#include "screens/rewards/RewardsHooks.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb::rewards {

float SoundVolume() { return Profile() ? static_cast<float>(Profile()->SoundSwitch()) : 1.f; }

void PlaySound(std::string_view cue) {
  if (RewardsHooks::playSound) RewardsHooks::playSound(cue, SoundVolume());
}

namespace {

// The level's HUD under the result screens' view of it.
class ControllerHud final : public RewardsHud {
 public:
  InternalUIController* hud = nullptr;
  void SetIsStay(bool isStay) override { hud->isStay = isStay; }
  void SetIsStop(bool isStop) override { hud->isStop = isStop; }
  void Hide() override { hud->Hide(); }
  void HideProgressScore() override {
    if (hud->progressScoreUIPanel) hud->progressScoreUIPanel->Hide();
  }
  void ResetProgressScore() override {
    if (hud->progressScoreUIPanel) hud->progressScoreUIPanel->InitHide();
  }
  void HpHide() override {
    if (hud->goHp) hud->goHp->setActive(false);
  }
  void ShutBG() override { hud->ShutBG(); }
  int Energy() const override { return hud->energy; }
  bool IsEnergy() const override { return hud->isEnergy; }
  int Duration() const override { return hud->duration; }
};

}  // namespace

RewardsHud* Hud() {
  if (RewardsHooks::hud) return RewardsHooks::hud;
  static ControllerHud adapter;
  adapter.hud = menus::LevelHud();
  return adapter.hud ? &adapter : nullptr;
}

void ShowTokens(bool isShow) {
  if (RewardsHooks::showTokens) {
    RewardsHooks::showTokens(isShow);
    return;
  }
  // The root makes the bar when it starts; a root without one has no bar to show.
  InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance;
  if (root && root->HasPanel(InternalUIRootUIPanel::kTokensUIPanel))
    if (TokensUIPanel* tokens = root->GetTokensUIPanel()) tokens->ShowHide(isShow);
}

void SettlementGoldAnimator(Vec3 start, std::function<void()> landed) {
  if (RewardsHooks::settlementGoldAnimator) {
    RewardsHooks::settlementGoldAnimator(start, std::move(landed));
    return;
  }
  InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance;
  TokensUIPanel* tokens = root && root->HasPanel(InternalUIRootUIPanel::kTokensUIPanel) ? root->GetTokensUIPanel() : nullptr;
  if (tokens && tokens->node()->activeInHierarchy()) {
    tokens->SettlementGoldAnimator(start, std::move(landed));
    return;
  }
  if (landed) landed();
}

void InitDeath(const datatable_level& row, const GameData& gameData, bool isResurrection) {
  if (RewardsHooks::initDeath) {
    RewardsHooks::initDeath(row, gameData, isResurrection);
    return;
  }
  if (InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance)
    if (InternalStartPlayUIPanel* home = root->GetInternalStartUIPanel())
      home->InitDeath(row, gameData, isResurrection);
}

}  // namespace rb::rewards
