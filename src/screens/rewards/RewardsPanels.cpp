/*
 * Hands the panel root a name and a build function for each of six result and reward screens,
 * stored under the root's own key for that panel. No screen is built here, only function addresses
 * are passed on.
 */
#include "screens/rewards/RewardsPanels.h"

#include "screens/rewards/ChallengeLevelUIPanel.h"
#include "screens/rewards/DailyRewardUIPanel.h"
#include "screens/rewards/DeathScreen.h"
#include "screens/rewards/LevelProgressRewardUIPanel.h"
#include "screens/rewards/LoginRewardUIPanel.h"
#include "screens/rewards/SettlementUIPanel.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb {

// SettlementUIPanel::BuildTemplate shows the pattern a build function follows: it gets the panel's
// node, adds the screen's component to it, creates the child nodes and fills the component's
// pointers.
void RegisterRewardsPanels() {
  InternalUIRootUIPanel::RegisterPanelTemplate(InternalUIRootUIPanel::kDeathUIPanel,
                                               {.name = "DeathUIPanel", .build = &DeathScreen::BuildTemplate});
  InternalUIRootUIPanel::RegisterPanelTemplate(
      InternalUIRootUIPanel::kSettlementUIPanel,
      {.name = "SettlementUIPanel", .build = &SettlementUIPanel::BuildTemplate});
  InternalUIRootUIPanel::RegisterPanelTemplate(
      InternalUIRootUIPanel::kLoginRewardUIPanel,
      {.name = "LoginRewardUIPanel", .build = &LoginRewardUIPanel::BuildTemplate});
  InternalUIRootUIPanel::RegisterPanelTemplate(
      InternalUIRootUIPanel::kLevelProgressRewardUIPanel,
      {.name = "LevelProgressRewardUIPanel", .build = &LevelProgressRewardUIPanel::BuildTemplate});
  InternalUIRootUIPanel::RegisterPanelTemplate(
      InternalUIRootUIPanel::kDailyRewardUIPanel,
      {.name = "DailyRewardUIPanel", .build = &DailyRewardUIPanel::BuildTemplate});
  InternalUIRootUIPanel::RegisterPanelTemplate(
      InternalUIRootUIPanel::kChallengeLevelUIPanel,
      {.name = "ChallengeLevelUIPanel", .build = &ChallengeLevelUIPanel::BuildTemplate});
}

}  // namespace rb
