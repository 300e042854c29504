// A live engine with the ad service and the placement front on a node of the entry scene, the
// scripted advert SDK behind them, a profile over an in-memory store, and recording doubles
// behind every port and door the advert layer calls: the analytics and attribution SDKs under
// the real analytics front, the crash-reporting SDK, the HUD and the boot's flags.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/ADUtility.h"
#include "ads/AdPorts.h"
#include "ads/AdvertisingVideoController.h"
#include "ads/InterstitialPacing.h"
#include "analytics/AnalyticsPorts.h"
#include "analytics/AnalyticsUtility.h"
#include "analytics/AttributionUtility.h"
#include "data/DataCfg.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AdScriptedSdk.h"
#include "platform/sdk/SdkPorts.h"
#include "platform/store/MemorySettingsStore.h"
#include "profile/GameCacheData.h"

namespace rb::test {

// What the advert layer sends and sets, as one line per report ("Event:adsType:name").
struct RecordingAdHooks final : AnalyticsSdk, AttributionSdk, AdHud, AnalyticsContext {
  std::vector<std::string> events;

  // ---- the analytics SDK under the real analytics front
  void track(std::string_view event, const AnalyticsProperties& props) override {
    auto str = [&](const char* key) {
      const AnalyticsValue* v = props.find(key);
      return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string();
    };
    std::string line(event);
    if (event == "Ads_Click" || event == "Ads_Suc" || event == "Ads_Return" || event == "Ads_Interstitial")
      line += ":" + str("AdsType") + ":" + str("Name");
    else if (event == "Ads_Interstitial_Pre" || event == "Ads_Splash")
      line += ":" + str("AdsType");
    events.push_back(line);
  }
  void userAdd(const AnalyticsProperties& props) override {
    for (const auto& item : props) events.push_back(item.first);
  }
  void userSet(const AnalyticsProperties&) override {}
  void userSetOnce(const AnalyticsProperties&) override {}
  void setDynamicSuperProperties(const AnalyticsCommonProperties*) override {}
  void flush() override {}
  AnalyticsDevicePresets presetProperties() const override { return {}; }
  void enableAutoTrack(int) override {}
  std::string distinctId() const override { return "ads-test"; }

  // ---- the attribution SDK: the milestone itself (its numbered follow-ups are tested with the
  // milestone counters)
  void sendEvent(std::string_view name) override {
    if (name == "af_AdRewardAD" || name == "af_InsertionADs") events.emplace_back(name);
  }
  void setIsDebug(bool) override {}
  void initSDK(std::string_view, std::string_view, AttributionConversionReceiver*) override {}
  void startSDK() override {}
  void setCustomerUserId(std::string_view) override {}
  void log(std::string_view, std::string_view) override {}
  void removeReceiver(AttributionConversionReceiver*) override {}

  // ---- what the analytics front reads
  bool isDayNew() const override { return dayNew; }
  std::string PlayerPlayMusicID() const override { return "song_a"; }

  // ---- the HUD
  std::vector<bool> overlay;  // every ShowHideLoad call
  bool insertScreen = false;
  void ShowHideLoad(bool isShow) override { overlay.push_back(isShow); }
  void SetInsertScreen(bool v) override { insertScreen = v; }

  // ---- the boot's flags
  bool inAD = false, dayNew = true, initLoading = false, debug = false;

  int count(const std::string& prefix) const {
    int n = 0;
    for (auto& e : events)
      if (e.rfind(prefix, 0) == 0) ++n;
    return n;
  }
};

class AdFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    Time::reset();
    Clock::install(&clock);
    InterstitialPacing::Reset();
    AnalyticsUtility::Reset();
    plugs.push_back(SdkPorts::analytics.plug(hooks));
    plugs.push_back(SdkPorts::attribution.plug(hooks));
    plugs.push_back(SdkPorts::crashReporting.plug(crash));
    plugs.push_back(AnalyticsPorts::context.plug(hooks));
    plugs.push_back(AnalyticsPorts::store.plug(analyticsStore));
    plugs.push_back(AdPorts::hud.plug([this]() -> AdHud* { return &hooks; }));
    plugs.push_back(AdPorts::setInAD.plug([this](bool v) { hooks.inAD = v; }));
    plugs.push_back(AdPorts::isDayNew.plug([this] { return hooks.dayNew; }));
    plugs.push_back(AdPorts::isInitLoading.plug([this] { return hooks.initLoading; }));
    plugs.push_back(AdPorts::isDebug.plug([this] { return hooks.debug; }));
    setCompleted(2);
    engine = std::make_unique<Engine>();
    entry = engine->scenes().loadEntryScene("Entry");
  }
  void TearDown() override {
    engine.reset();
    profile.reset();
    plugs.clear();
    DataCfg::Reset();
    AnalyticsUtility::Reset();
    Clock::install(nullptr);
    InterstitialPacing::Reset();
    Time::reset();
    log::setQuiet(false);
  }
  // A fresh profile whose first `n` songs have a best score (the pacing rule reads that count).
  void setCompleted(int n) {
    profile.reset();
    profileStore = std::make_unique<MemorySettingsStore>();
    profile = std::make_unique<GameCacheData>(*profileStore);
    profile->Awake();
    DataCfg::datatable_levels.clear();
    for (int id = 1; id <= 3; ++id) {
      datatable_level row;
      row.id = id;
      row.group = 1;
      row.musicPath = std::string("song_") + static_cast<char>('a' + id - 1);
      DataCfg::datatable_levels[id] = row;
    }
    profile->InitData();
    profile->SetPlayerPlayMusicID("song_a");
    for (int id = 1; id <= n; ++id) profile->SetMaxScore(DataCfg::datatable_levels[id].musicPath, 100);
  }
  AdSettings settings() const {
    AdSettings s;
    s.sdkKey = "test-key";
    s.rewardedUnitId = "rv-unit";
    s.interstitialUnitId = "inter-unit";
    s.bannerUnitId = "banner-unit";
    s.AD_UNIT_ID = "open-unit";
    s.AD_UNIT_ID_Native = "native-unit";
    s.productName = "Rail beat Demo";
    return s;
  }
  // The service and the front, started as at boot.
  void start(AdSdk* with = nullptr) {
    Node* n = entry->createNode("Ads");
    service = n->addComponent<ADUtility>(with ? with : &sdk, settings(), [this] { return utc; });
    front = n->addComponent<AdvertisingVideoController>();
    service->InitAD();
  }
  void seconds(double s, float dt = 0.05f) { engine->runFixed(static_cast<int>(s / dt + 0.5), dt); }

  AdScriptedSdk sdk;
  RecordingAdHooks hooks;
  RecordingCrashReportingSdk crash;
  MemorySettingsStore analyticsStore;
  std::vector<PortPlug> plugs;
  ManualClock clock{{2026, 3, 1, 10, 0, 0, 0}};
  double utc = 1.7e9;
  std::unique_ptr<MemorySettingsStore> profileStore;
  std::unique_ptr<GameCacheData> profile;
  std::unique_ptr<Engine> engine;
  Scene* entry = nullptr;
  ADUtility* service = nullptr;
  AdvertisingVideoController* front = nullptr;
};

}  // namespace rb::test
