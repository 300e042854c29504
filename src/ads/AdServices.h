// The desktop advert setup in one call, for the application's wiring: the house advert SDK
// drawing in the window, and the ad service and the placement front on one node of the
// entry scene. Start-up still calls ADUtility::InitAD at its own step.
#pragma once

#include <memory>

#include "ads/ADUtility.h"
#include "ads/AdvertisingVideoController.h"
#include "platform/sdk/HouseAdSdk.h"

namespace rb {

class Scene;
class SettingsStore;

struct AdServices {
  std::unique_ptr<HouseAdSdk> sdk;  // must outlive the nodes below (keep it until the engine is gone)
  ADUtility* service = nullptr;
  AdvertisingVideoController* front = nullptr;
};

// Reads the advert settings from `settings`; the adverts promote the songs of the song table
// as it stands when each advert loads.
AdServices CreateDesktopAdServices(Scene& entry, const SettingsStore& settings);

}  // namespace rb
