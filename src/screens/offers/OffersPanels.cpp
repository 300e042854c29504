/*
 * Hands the panel root a name and a static build function under each of two panel keys; this code
 * creates no nodes itself, it only passes on the function pointers.
 */
#include "screens/offers/OffersPanels.h"

#include "screens/offers/PushUIPanel.h"
#include "screens/offers/RateUsUIPanel.h"
#include "ui/InternalUIRootUIPanel.h"

namespace rb {

void RegisterOffersPanels() {
  InternalUIRootUIPanel::RegisterPanelTemplate(InternalUIRootUIPanel::kPushUIPanel,
                                               {.name = "PushUIPanel", .build = &PushUIPanel::BuildTemplate});
  InternalUIRootUIPanel::RegisterPanelTemplate(InternalUIRootUIPanel::kRateUsUIPanel,
                                               {.name = "RateUsUIPanel", .build = &RateUsUIPanel::BuildTemplate});
}

}  // namespace rb
