#include "screens/menus/MenuTemplates.h"

#include "platform/scene/Node.h"
#include "screens/menus/GoldUIPanel.h"
#include "screens/menus/InternalStartPlayUIPanel.h"
#include "screens/menus/SetUIPanel.h"
#include "screens/menus/StopUIPanel.h"
#include "screens/menus/TokensUIPanel.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb {

void RegisterMenuTemplates() {
  using Root = InternalUIRootUIPanel;
  Root::RegisterPanelTemplate(Root::kInternalStartUIPanel,
                              {"InternalStartPlayUIPanel", [](Node& n) { InternalStartPlayUIPanel::BuildTemplate(n); }});
  Root::RegisterPanelTemplate(Root::kStopUIPanel, {"StopUIPanel", [](Node& n) { StopUIPanel::BuildTemplate(n); }});
  Root::RegisterPanelTemplate(Root::kSetUIPanel, {"SetUIPanel", [](Node& n) { SetUIPanel::BuildTemplate(n); }});
  Root::RegisterPanelTemplate(Root::kTokensUIPanel,
                              {"TokensUIPanel", [](Node& n) { TokensUIPanel::BuildTemplate(n); },
                               [](Node& n) {
                                 if (auto* bar = n.getComponent<TokensUIPanel>()) bar->Init();
                               }});
  Root::RegisterPanelTemplate(Root::kGoldUIPanel, {"GoldUIPanel", [](Node& n) { GoldUIPanel::BuildTemplate(n); }});
}

}  // namespace rb
