// Registers the board screens' templates with the panel root (the board game at
// kMonopolyUIPanel, the dice game at kPlayDiceUIPanel), before a level scene makes its root.
#pragma once

namespace rb {

void RegisterEventsPanels();

}  // namespace rb
