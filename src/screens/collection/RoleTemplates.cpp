/*
 * Ties three role screens to their slots in the panel root. Each entry pairs a panel id with a
 * name and a function that passes a node to that class's BuildTemplate, so another role screen
 * needs an entry of its own here.
 */
#include "screens/collection/RoleTemplates.h"

#include "platform/scene/Node.h"
#include "screens/collection/NewRoleOnTrialUIPanel.h"
#include "screens/collection/NewRoleUIPanel.h"
#include "screens/collection/NewSkinUIPanel.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb {

void RegisterRoleTemplates() {
  using Root = InternalUIRootUIPanel;
  Root::RegisterPanelTemplate(Root::kNewRoleUIPanel,
                              {"NewRoleUIPanel", [](Node& n) { NewRoleUIPanel::BuildTemplate(n); }});
  Root::RegisterPanelTemplate(Root::kNewRoleOnTrialUIPanel,
                              {"NewRoleOnTrialUIPanel", [](Node& n) { NewRoleOnTrialUIPanel::BuildTemplate(n); }});
  Root::RegisterPanelTemplate(Root::kNewSkinUIPanel,
                              {"NewSkinUIPanel", [](Node& n) { NewSkinUIPanel::BuildTemplate(n); }});
}

}  // namespace rb
