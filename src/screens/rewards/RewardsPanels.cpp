#include "screens/rewards/RewardsPanels.h"

#include "screens/rewards/DeathScreen.h"
#include "screens/rewards/SettlementUIPanel.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb {

void RegisterRewardsPanels() {
  InternalUIRootUIPanel::RegisterPanelTemplate(InternalUIRootUIPanel::kDeathUIPanel,
                                               {.name = "DeathUIPanel", .build = &DeathScreen::BuildTemplate});
  InternalUIRootUIPanel::RegisterPanelTemplate(
      InternalUIRootUIPanel::kSettlementUIPanel,
      {.name = "SettlementUIPanel", .build = &SettlementUIPanel::BuildTemplate});
}

}  // namespace rb
