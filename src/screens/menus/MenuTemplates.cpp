/*
 * Fills the panel root's table of templates, pairing an index with a name and a function that
 * builds the panel on a node it is given. The currency bar's entry carries a further function that
 * starts the bar and hangs the pause key on the UI root. From then on that key polls the keyboard
 * itself and presses the HUD's stop button for the player.
 */
#include "screens/menus/MenuTemplates.h"

#include "level/BaseGameController.h"
#include "level/InternalUIController.h"
#include "platform/core/Input.h"
#include "platform/scene/Node.h"
#include "platform/scene/Ui.h"
#include "screens/common/GoldUIPanel.h"
#include "screens/common/ScreenServices.h"
#include "screens/common/TokensUIPanel.h"
#include "screens/menus/InternalStartPlayUIPanel.h"
#include "screens/menus/SetUIPanel.h"
#include "screens/menus/StopUIPanel.h"
#include "ui/Focus.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb {

namespace {

// Escape pauses a running level (a resume's count-in too), as the HUD's stop button does,
// whenever that button is there to press (not during the guide song) and no other screen is
// up, nor an advert over the game.
// Lives on the UI root.
class PauseKey : public Behaviour {
 public:
  PauseKey() { wantUpdate(); }
  void update() override {
    if (!Input::keyPressed(Key::Escape)) return;
    auto* root = node()->getComponent<InternalUIRootUIPanel>();
    if (!root || !root->HasPanel(Root::kInternalUIController)) return;
    InternalUIController* hud = root->GetInternalUIController();
    BaseGameController* ctrl = BaseGameController::theCtrl;
    if (!hud || !hud->node()->activeInHierarchy() || !hud->stopButton ||
        !hud->stopButton->node()->activeInHierarchy() || !ctrl || !ctrl->Running ||
        !(ctrl->Playing || ctrl->CountingIn()))
      return;
    // The claim on the key comes last: the earlier tests return first, so an Escape that cannot
    // pause the level is left unclaimed for others.
    if (!root->GetAllInternalUIPanelIsShow() || !focus::TakeFrameKey(node())) return;
    hud->StopButtonClick();
  }

 private:
  using Root = InternalUIRootUIPanel;
};

}  // namespace

void RegisterMenuTemplates() {
  using Root = InternalUIRootUIPanel;
  Root::RegisterPanelTemplate(Root::kInternalStartUIPanel, {"InternalStartPlayUIPanel", [](Node& n) {
                                                              InternalStartPlayUIPanel::BuildTemplate(n);
                                                            }});
  Root::RegisterPanelTemplate(Root::kStopUIPanel, {"StopUIPanel", [](Node& n) { StopUIPanel::BuildTemplate(n); }});
  Root::RegisterPanelTemplate(Root::kSetUIPanel, {"SetUIPanel", [](Node& n) { SetUIPanel::BuildTemplate(n); }});
  Root::RegisterPanelTemplate(Root::kTokensUIPanel, {"TokensUIPanel", [](Node& n) { TokensUIPanel::BuildTemplate(n); },
                                                     [](Node& n) {
                                                       if (auto* bar = n.getComponent<TokensUIPanel>()) bar->Init();
                                                       // The bar must already sit below the root here, or
                                                       // no root is found and Escape gets no handler.
                                                       // Adding only when absent keeps a single PauseKey
                                                       // per root, so one press is not handled twice.
                                                       if (auto* root = n.getComponentInParent<Root>())
                                                         root->node()->getOrAddComponent<PauseKey>();
                                                     }});
  Root::RegisterPanelTemplate(Root::kGoldUIPanel, {"GoldUIPanel", [](Node& n) { GoldUIPanel::BuildTemplate(n); }});
}

}  // namespace rb
