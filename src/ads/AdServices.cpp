/*
 * Builds the desktop advert objects in dependency order: the SDK comes first because the service
 * keeps a raw pointer to it.
 */
#include "ads/AdServices.h"

#include "ads/AdSettings.h"
#include "data/DataCfg.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace rb {

AdServices CreateDesktopAdServices(Scene& entry, const SettingsStore& settings) {
  AdServices out;
  out.sdk = std::make_unique<HouseAdSdk>(LoadHouseAdConfig(settings));
  // The song table is read when this lambda runs, so songs added after this call are included.
  out.sdk->setCreativeSource([] { return HouseAdCreativesFromSongs(DataCfg::datatable_levels); });
  out.sdk->attach(entry.createNode("HouseAdOverlay"));
  Node* n = entry.createNode("ADUtility");
  out.service = n->addComponent<ADUtility>(out.sdk.get(), LoadAdSettings(settings));
  out.front = n->addComponent<AdvertisingVideoController>();
  return out;
}

}  // namespace rb
