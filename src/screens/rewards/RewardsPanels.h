// Registers the result screens' templates with the panel root (the death screen at
// kDeathUIPanel, the settlement at kSettlementUIPanel), before a level scene makes its root.
#pragma once

namespace rb {

void RegisterRewardsPanels();

}  // namespace rb
