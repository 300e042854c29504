// The advert build settings (SDK key, unit ids) and the house advert service's tuning, read
// from a settings store. The key and the unit ids are supplied per deployment; nothing here
// carries a real one.
#pragma once

#include <string>
#include <vector>

#include "data/datatable_level.h"
#include "platform/sdk/HouseAdSdk.h"

namespace rb {

class SettingsStore;

struct AdSettings {
  std::string sdkKey;
  std::string rewardedUnitId, interstitialUnitId, bannerUnitId;
  std::string appOpenUnitId;      // kept with the others; the app-open advert uses AD_UNIT_ID
  std::string AD_UNIT_ID;         // the app-open unit of the second SDK
  std::string AD_UNIT_ID_Native;  // the native unit
  std::string productName = "Railbeat";
};

namespace adkeys {
inline constexpr const char* kSdkKey = "Ads.SdkKey";
inline constexpr const char* kRewardedUnitId = "Ads.RewardedUnitId";
inline constexpr const char* kInterstitialUnitId = "Ads.InterstitialUnitId";
inline constexpr const char* kBannerUnitId = "Ads.BannerUnitId";
inline constexpr const char* kAppOpenUnitId = "Ads.AppOpenUnitId";
inline constexpr const char* kAdUnitId = "Ads.AD_UNIT_ID";
inline constexpr const char* kAdUnitIdNative = "Ads.AD_UNIT_ID_Native";
inline constexpr const char* kProductName = "Ads.ProductName";
inline constexpr const char* kFillRate = "Ads.House.FillRate";
inline constexpr const char* kLoadLatency = "Ads.House.LoadLatency";
inline constexpr const char* kFailFirstLoads = "Ads.House.FailFirstLoads";
inline constexpr const char* kRewardedSeconds = "Ads.House.RewardedSeconds";
inline constexpr const char* kInterstitialSeconds = "Ads.House.InterstitialSeconds";
inline constexpr const char* kAppOpenSeconds = "Ads.House.AppOpenSeconds";
inline constexpr const char* kSeed = "Ads.House.Seed";
}  // namespace adkeys

AdSettings LoadAdSettings(const SettingsStore& store);
// Missing keys keep HouseAdConfig's defaults; out-of-range values are clamped with a warning.
HouseAdConfig LoadHouseAdConfig(const SettingsStore& store);
// Title cards for the game's own songs (enabled songs with a name), in table order.
std::vector<HouseAdCreative> HouseAdCreativesFromSongs(const SongTable& songs);

}  // namespace rb
