#include "screens/rewards/RewardsPanels.h"

#include "screens/menus/MenuHooks.h"
#include "screens/rewards/DeathScreen.h"
#include "screens/rewards/SettlementUIPanel.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb {

void RegisterRewardsPanels() {
  InternalUIRootUIPanel::RegisterPanelTemplate(InternalUIRootUIPanel::kDeathUIPanel,
                                               {.name = "DeathUIPanel", .build = &DeathScreen::BuildTemplate});
  InternalUIRootUIPanel::RegisterPanelTemplate(InternalUIRootUIPanel::kSettlementUIPanel,
                                               {.name = "SettlementUIPanel", .build = &SettlementUIPanel::BuildTemplate});
  // The pause screen's confirmation and the level's finish reach the settlement through the
  // menus' slot.
  if (!MenuHooks::showSettlement)
    MenuHooks::showSettlement = [](const GameData& gameData) {
      if (InternalUIRootUIPanel* root = InternalUIRootUIPanel::Instance)
        if (SettlementUIPanel* settlement = root->GetSettlementUIPanel()) settlement->Show(gameData);
    };
}

}  // namespace rb
