/*
 * Turns stored settings into the two structs the advert layer is built from, and songs into house
 * advert cards. Each house tuning value is read with the struct's own default as fallback and then
 * limited to its range, so callers get usable numbers from a partly filled store.
 */
#include "ads/AdSettings.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace rb {

namespace {

// Returns a value inside lo to hi unchanged and without a log line; a fill rate of 1.5 comes back
// as 1 with a warning.
float clampSetting(const char* key, float v, float lo, float hi) {
  if (v >= lo && v <= hi) return v;
  const float c = std::clamp(v, lo, hi);
  log::warn("advert setting ", key, " = ", v, " is out of range; using ", c);
  return c;
}

}  // namespace

AdSettings LoadAdSettings(const SettingsStore& store) {
  AdSettings s;
  s.sdkKey = store.getString(adkeys::kSdkKey);
  s.rewardedUnitId = store.getString(adkeys::kRewardedUnitId);
  s.interstitialUnitId = store.getString(adkeys::kInterstitialUnitId);
  s.bannerUnitId = store.getString(adkeys::kBannerUnitId);
  s.appOpenUnitId = store.getString(adkeys::kAppOpenUnitId);
  s.AD_UNIT_ID = store.getString(adkeys::kAdUnitId);
  s.AD_UNIT_ID_Native = store.getString(adkeys::kAdUnitIdNative);
  s.productName = store.getString(adkeys::kProductName, s.productName);
  return s;
}

HouseAdConfig LoadHouseAdConfig(const SettingsStore& store) {
  HouseAdConfig c;
  c.fillRate = clampSetting(adkeys::kFillRate, store.getFloat(adkeys::kFillRate, c.fillRate), 0.f, 1.f);
  c.loadLatency = clampSetting(adkeys::kLoadLatency, store.getFloat(adkeys::kLoadLatency, c.loadLatency), 0.f, 60.f);
  // A negative count becomes 0 without a warning, as this does not go through clampSetting.
  c.failFirstLoads = std::max(0, store.getInt(adkeys::kFailFirstLoads, c.failFirstLoads));
  c.rewardedSeconds =
      clampSetting(adkeys::kRewardedSeconds, store.getFloat(adkeys::kRewardedSeconds, c.rewardedSeconds), 0.f, 120.f);
  c.interstitialSeconds = clampSetting(adkeys::kInterstitialSeconds,
                                       store.getFloat(adkeys::kInterstitialSeconds, c.interstitialSeconds), 0.f, 120.f);
  c.appOpenSeconds =
      clampSetting(adkeys::kAppOpenSeconds, store.getFloat(adkeys::kAppOpenSeconds, c.appOpenSeconds), 0.f, 120.f);
  // The store holds an int, so a negative seed wraps on conversion: -1 becomes the largest
  // uint64_t.
  c.seed = static_cast<uint64_t>(store.getInt(adkeys::kSeed, static_cast<int>(c.seed)));
  return c;
}

std::vector<HouseAdCreative> HouseAdCreativesFromSongs(const SongTable& songs) {
  static constexpr uint32_t kPalette[] = {0x3a7bd5, 0xe0457b, 0x12b886, 0xf08c00, 0x7048e8, 0x1098ad};
  std::vector<HouseAdCreative> out;
  for (const auto& [id, song] : songs) {
    // Disabled and unnamed songs give no card, so the result can be empty.
    if (song.disable || song.musicName.empty()) continue;
    // The colour depends on the id alone, so a song keeps it when the table changes: ids 8 and -8
    // both give 8 % 6 = 2, the third palette entry.
    out.push_back({.title = song.musicName,
                   .subtitle = song.artName,
                   .color = kPalette[static_cast<size_t>(id < 0 ? -id : id) % std::size(kPalette)]});
  }
  return out;
}

}  // namespace rb
