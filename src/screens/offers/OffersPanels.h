// Registers the offer screens' templates with the panel root (the push offer at kPushUIPanel,
// the rate-us request with its review card at kRateUsUIPanel), before a level scene makes its
// root.
#pragma once

namespace rb {

void RegisterOffersPanels();

}  // namespace rb
