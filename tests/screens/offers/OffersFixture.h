// A live engine with a 1080 × 1920 canvas, a profile over an in-memory store with three songs
// and three roles, the panel root with the offer screens, the advert front over the real ad
// service and the scripted advert SDK (started by the test that wants videos), and the game's
// wiring of the screens over the recording analytics SDK. The home screen's buttons, its song
// icons and the role trial offer are recorded; there is no currency bar, so coins land at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ads/ADUtility.h"
#include "ads/AdSettings.h"
#include "ads/AdvertisingVideoController.h"
#include "boot/Launch.h"
#include "data/DataCfg.h"
#include "notifications/AndroidNotificationSender.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/sdk/AdScriptedSdk.h"
#include "platform/store/MemorySettingsStore.h"
#include "profile/GameCacheData.h"
#include "screens/ScreenAnalytics.h"
#include "screens/ScreenWiring.h"
#include "screens/offers/OffersPanels.h"
#include "screens/offers/OffersPorts.h"
#include "screens/offers/PushUIPanel.h"
#include "screens/offers/RateUsUIPanel.h"
#include "ui/InternalUIRootUIPanel.h"
#include "ui/UiFixture.h"

namespace rb::test {

class OffersFixture : public UiFixture {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    Clock::install(&clock);
    Random::global().seed(7);
    UiFixture::SetUp();
    for (int id = 1; id <= 3; ++id) {
      datatable_level r;
      r.id = id;
      r.group = 1;
      r.musicPath = "song_" + std::to_string(id);
      r.musicName = "Song " + std::to_string(id);
      DataCfg::datatable_levels[id] = r;
    }
    profile = std::make_unique<GameCacheData>(store);
    profile->Awake();
    ProfileTuning t = *profile;
    t.Roles.clear();
    for (const char* name : {"1", "4", "7"}) {
      RoleAssets r;
      r.Name = name;
      r.Main = std::string("Runner") + name;
      r.UnlockType = std::string(name) == "1" ? RoleUnlockType::None : RoleUnlockType::Advertising;
      t.Roles.push_back(r);
    }
    t.onTrialName = "7";
    t.pushDatas = {{.id = 1, .landRweardType = LandRweardType::Diamond, .goldNumber = 700, .probability = 1}};
    profile->ApplyTuning(t);
    profile->InitData();
    profile->SetPlayerPlayMusicID("song_2");
    profile->SetSelectedRole("1");
    profile->SetRoleUnlock("1", 1);

    wiring = std::make_unique<ScreenWiring>(servicesStore, false);
    for (const PortBase* port : std::initializer_list<const PortBase*>{
             &OffersPorts::offerRoleTrial, &OffersPorts::playSongButtonAnimation, &OffersPorts::playRoleButtonAnimation,
             &OffersPorts::loadSongIcon, &OffersPorts::releaseSongIcon})
      wiring->Unplug(*port);
    plugs.push_back(OffersPorts::offerRoleTrial.plug([this] { home.push_back("RoleTrial"); }));
    plugs.push_back(OffersPorts::playSongButtonAnimation.plug([this] { home.push_back("MusicAnimator"); }));
    plugs.push_back(OffersPorts::playRoleButtonAnimation.plug([this] { home.push_back("RoleAnimator"); }));
    plugs.push_back(OffersPorts::loadSongIcon.plug(
        [this](const std::string& name, Image* image) { home.push_back("IconImage " + name + (image ? "" : " -")); }));
    plugs.push_back(
        OffersPorts::releaseSongIcon.plug([this](const std::string& name) { home.push_back("ReleaseIcon " + name); }));

    RegisterOffersPanels();
    root = InternalUIRootUIPanel::Create(canvasNode);
    ads = entry->createNode("Ads")->addComponent<AdvertisingVideoController>();
    frames(1);
  }
  void TearDown() override {
    UiFixture::TearDown();
    AndroidNotificationSender::Reset();
    InternalUIRootUIPanel::ClearPanelTemplates();
    plugs.clear();
    wiring.reset();
    profile.reset();
    DataCfg::Reset();
    Clock::install(nullptr);
    log::setQuiet(false);
  }
  // The real ad service over the scripted SDK, with one rewarded video loaded.
  void startAds() {
    AdSettings settings;
    settings.sdkKey = "key";
    settings.rewardedUnitId = "rv";
    settings.interstitialUnitId = "inter";
    settings.bannerUnitId = "banner";
    sdk.rewarded.queued = {true, true};
    ADUtility* service = entry->createNode("AdService")->addComponent<ADUtility>(&sdk, settings, [] { return 1.7e9; });
    service->InitAD();
    wiring->UseAdService(*service);
    frames(2);
  }
  void setDebug(bool on) {
    if (!launch) launch = entry->createNode("Launch")->addComponent<Launch>();
    launch->isDebug = on;
  }
  void useOffers(std::vector<PushDatas> list) {
    ProfileTuning t = *profile;
    t.pushDatas = std::move(list);
    profile->ApplyTuning(t);
  }
  PushUIPanel* push() { return root->GetPushUIPanel<PushUIPanel>(); }
  RateUsUIPanel* rateUs() { return root->GetRateUsUIPanel<RateUsUIPanel>(); }
  bool rateUsOpen() { return root->HasPanel(InternalUIRootUIPanel::kRateUsUIPanel) && rateUs()->IsOpen(); }
  int gold() const { return profile->PlayerGold(); }

  ManualClock clock{LocalDateTime{2026, 3, 5, 12, 0, 0, 0}};
  ScreenAnalytics analytics;
  MemorySettingsStore store;
  std::unique_ptr<GameCacheData> profile;
  MemorySettingsStore servicesStore;
  std::unique_ptr<ScreenWiring> wiring;
  std::vector<PortPlug> plugs;
  std::vector<std::string> home;  // what the offers asked of the home screen
  InternalUIRootUIPanel* root = nullptr;
  AdvertisingVideoController* ads = nullptr;
  Launch* launch = nullptr;
  AdScriptedSdk sdk;
};

}  // namespace rb::test
