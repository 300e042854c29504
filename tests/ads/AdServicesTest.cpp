/*
 * Checks how stored settings become ad unit ids and house-advert tuning, and how the desktop
 * services built from them play a rewarded advert. Neither test calls the fixture's start(): the
 * first needs just the two loaders, and the second gets its service and front from
 * CreateDesktopAdServices on the entry scene.
 */
#include "AdTestHooks.h"
#include "ads/AdServices.h"
#include "ads/AdSettings.h"
#include "data/DataCfg.h"
#include "platform/scene/Ui.h"
#include "platform/store/MemorySettingsStore.h"

namespace rb::test {
namespace {

class AdServicesTest : public AdFixture {
 protected:
  void TearDown() override {
    AdFixture::TearDown();
    DataCfg::Reset();
  }
  MemorySettingsStore store;
};

TEST_F(AdServicesTest, UnitIdsComeFromSettingsAndBadHouseTuningIsClamped) {
  store.setString(adkeys::kSdkKey, "key-from-settings");
  store.setString(adkeys::kRewardedUnitId, "rv-from-settings");
  store.setString(adkeys::kAdUnitIdNative, "native-from-settings");
  store.setFloat(adkeys::kFillRate, 3.5f);
  store.setFloat(adkeys::kLoadLatency, -2.f);
  store.setInt(adkeys::kFailFirstLoads, -4);

  const AdSettings s = LoadAdSettings(store);
  EXPECT_EQ(s.sdkKey, "key-from-settings");
  EXPECT_EQ(s.rewardedUnitId, "rv-from-settings");
  EXPECT_EQ(s.AD_UNIT_ID_Native, "native-from-settings");
  EXPECT_EQ(s.interstitialUnitId, "");  // nothing built in
  EXPECT_EQ(s.productName, "Railbeat");

  // Out-of-range values are pulled to the nearest limit: a fill rate of 3.5 becomes 1, a latency
  // of -2 and a count of -4 become 0. The two durations were not stored and keep their defaults.
  const HouseAdConfig c = LoadHouseAdConfig(store);
  EXPECT_FLOAT_EQ(c.fillRate, 1.f);
  EXPECT_FLOAT_EQ(c.loadLatency, 0.f);
  EXPECT_EQ(c.failFirstLoads, 0);
  EXPECT_FLOAT_EQ(c.rewardedSeconds, 5.f);
  EXPECT_FLOAT_EQ(c.interstitialSeconds, 3.f);
}

TEST_F(AdServicesTest, DesktopAdvertsPromoteTheSongsOfTheSongTableAsLoadedLater) {
  store.setFloat(adkeys::kLoadLatency, 0.1f);
  store.setString(adkeys::kRewardedUnitId, "rv-from-settings");
  AdServices ads = CreateDesktopAdServices(*entry, store);
  ASSERT_EQ(ADUtility::Instance, ads.service);
  ASSERT_EQ(AdvertisingVideoController::Instance, ads.front);
  EXPECT_EQ(ads.service->rewardedUnitId, "rv-from-settings");

  // The song table arrives after the service has started, as at boot.
  ads.service->InitAD();
  // Filled in after InitAD, so the advert's title can come out right only if the table is read
  // later than start-up. Song 2 is disabled, which leaves "Neon Rails" as the sole candidate.
  DataCfg::datatable_levels[1] = datatable_level{.id = 1, .musicName = "Neon Rails", .artName = "Synth Crew"};
  DataCfg::datatable_levels[2] = datatable_level{.id = 2, .musicName = "Hidden", .disable = true};
  seconds(0.5);
  ASSERT_TRUE(ads.service->IsRewardeAdCanShow());
  ads.front->PlayAdvertising(RewardADScene::Daily_Reward, {}, {});
  seconds(0.1);
  ASSERT_NE(ads.sdk->currentView(), nullptr);
  EXPECT_EQ(ads.sdk->currentView()->node()->find("Card/Title/Text")->getComponent<Text>()->text, "Neon Rails");
  engine.reset();  // the nodes go before the SDK they point at
}

}  // namespace
}  // namespace rb::test
