/*
 * Gives the panel root a name and a build function for the board screen and for the dice screen,
 * each under its own index, without building either one here.
 */
#include "screens/events/EventsPanels.h"

#include "screens/events/BoardUIPanel.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb {

void RegisterEventsPanels() {
  InternalUIRootUIPanel::RegisterPanelTemplate(InternalUIRootUIPanel::kMonopolyUIPanel,
                                               {.name = "MonopolyUIPanel", .build = &MonopolyUIPanel::BuildTemplate});
  InternalUIRootUIPanel::RegisterPanelTemplate(InternalUIRootUIPanel::kPlayDiceUIPanel,
                                               {.name = "PlayDiceUIPanel", .build = &PlayDiceUIPanel::BuildTemplate});
}

}  // namespace rb
