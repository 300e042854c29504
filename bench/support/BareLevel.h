// A level scene on its own, as the level benchmarks run it: the screens above the level stand
// in the panel root as bare panels, and the level's ports lead to no start-up layer and no
// screens, with an analytics front that knows nothing and sends nowhere.
#pragma once

#include <vector>

#include "analytics/AnalyticsPorts.h"
#include "data/DataPorts.h"
#include "level/BaseGameController.h"
#include "level/LevelPorts.h"
#include "platform/core/Port.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/store/MemorySettingsStore.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb::bench {

class BareDeathScreen : public Behaviour, public DeathUIPanel {
 public:
  void Show(const GameData&, int) override {}
};

class BareLevel {
 public:
  BareLevel() {
    using Root = InternalUIRootUIPanel;
    Root::RegisterPanelTemplate(Root::kDeathUIPanel,
                                {"DeathUIPanel", [](Node& n) { n.addComponent<BareDeathScreen>(); }});
    for (int index : {int(Root::kStopUIPanel), int(Root::kInternalStartUIPanel), int(Root::kSettlementUIPanel),
                      int(Root::kTokensUIPanel)})
      Root::RegisterPanelTemplate(index, {"Screen", [](Node&) {}});
    plugs_.push_back(LevelPorts::boot.plug(boot_));
    plugs_.push_back(LevelPorts::showHome.plug([](const datatable_level&) {}));
    plugs_.push_back(LevelPorts::shutHomeBackground.plug([] {}));
    plugs_.push_back(LevelPorts::showPause.plug([](const GameData&, bool) {}));
    plugs_.push_back(LevelPorts::showSettlement.plug([](const GameData&) {}));
    plugs_.push_back(AnalyticsPorts::context.plug(context_));
    plugs_.push_back(AnalyticsPorts::store.plug(store_));
    plugs_.push_back(DataPorts::resourceUpdate.plug(downloads_));
  }
  ~BareLevel() { InternalUIRootUIPanel::ClearPanelTemplates(); }
  BareLevel(const BareLevel&) = delete;
  BareLevel& operator=(const BareLevel&) = delete;

 private:
  LevelBoot boot_;
  AnalyticsContext context_;
  MemorySettingsStore store_;
  ResourceUpdateReporter downloads_;
  std::vector<PortPlug> plugs_;
};

}  // namespace rb::bench
