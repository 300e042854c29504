// A live engine with the ad service and the placement front on a node of the entry scene,
// the scripted advert SDK behind them, and recording doubles in every hook slot.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/ADUtility.h"
#include "ads/AdHooks.h"
#include "ads/AdvertisingVideoController.h"
#include "ads/InterstitialPacing.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AdScriptedSdk.h"

namespace rb::test {

struct RecordingAdHooks final : AdAnalytics, AdRevenueLog, AdBoot, AdHud, AdProfile {
  std::vector<std::string> events;  // "Event:arg:arg"
  void Track_Ads_Click(const std::string& t, const std::string& n, bool) override { events.push_back("Ads_Click:" + t + ":" + n); }
  void Track_Ads_Suc(const std::string& t, const std::string& n, bool) override { events.push_back("Ads_Suc:" + t + ":" + n); }
  void Track_Ads_Return(const std::string& t, const std::string& n, bool) override { events.push_back("Ads_Return:" + t + ":" + n); }
  void Track_Ads_Interstitial_Pre(const std::string& t) override { events.push_back("Ads_Interstitial_Pre:" + t); }
  void Track_Ads_Interstitial(const std::string& t, const std::string& n, bool) override {
    events.push_back("Ads_Interstitial:" + t + ":" + n);
  }
  void Track_Ads_Splash(const std::string& t) override { events.push_back("Ads_Splash:" + t); }
  void Track_Ads_Native() override { events.push_back("Ads_Native"); }
  void UserAdd_RvAdsNum() override { events.push_back("RvAdsNum"); }
  void UserAdd_InterAdsNum() override { events.push_back("InterAdsNum"); }
  void AF_AdRewardAD() override { events.push_back("af_AdRewardAD"); }
  void AF_InsertionADs() override { events.push_back("af_InsertionADs"); }

  bool crashReady = true;
  std::vector<std::pair<std::string, std::vector<AdEventParam>>> logged;
  bool IsReady() const override { return crashReady; }
  void LogEvent(const std::string& name, const std::vector<AdEventParam>& params) override {
    logged.emplace_back(name, params);
  }

  bool inAD = false, dayNew = true, initLoading = false;
  void SetInAD(bool v) override { inAD = v; }
  bool isDayNew() const override { return dayNew; }
  bool IsInitLoading() const override { return initLoading; }

  std::vector<bool> overlay;  // every ShowHideLoad call
  bool insertScreen = false;
  void ShowHideLoad(bool isShow) override { overlay.push_back(isShow); }
  void SetInsertScreen(bool v) override { insertScreen = v; }

  int completed = 2;
  std::string song = "song_a";
  int CompleteLevelNumber() const override { return completed; }
  std::string CurrentMusicPath() const override { return song; }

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
    AdHooks::analytics = &hooks;
    AdHooks::revenueLog = &hooks;
    AdHooks::boot = &hooks;
    AdHooks::hud = &hooks;
    AdHooks::profile = &hooks;
    ADUtility::utcNow = [this] { return utc; };
    engine = std::make_unique<Engine>();
    entry = engine->scenes().loadEntryScene("Entry");
  }
  void TearDown() override {
    engine.reset();
    AdHooks::Clear();
    ADUtility::utcNow = nullptr;
    Clock::install(nullptr);
    InterstitialPacing::Reset();
    Time::reset();
    log::setQuiet(false);
  }
  AdSettings settings() const {
    AdSettings s;
    s.sdkKey = "test-key";
    s.rewardedUnitId = "rv-unit";
    s.interstitialUnitId = "inter-unit";
    s.bannerUnitId = "banner-unit";
    s.AD_UNIT_ID = "open-unit";
    s.productName = "Rail beat Demo";
    return s;
  }
  // The service and the front, started as at boot.
  void start(AdSdk* with = nullptr) {
    Node* n = entry->createNode("Ads");
    service = n->addComponent<ADUtility>(with ? with : &sdk, settings());
    front = n->addComponent<AdvertisingVideoController>();
    service->InitAD();
  }
  void seconds(double s, float dt = 0.05f) { engine->runFixed(static_cast<int>(s / dt + 0.5), dt); }

  AdScriptedSdk sdk;
  RecordingAdHooks hooks;
  ManualClock clock{{2026, 3, 1, 10, 0, 0, 0}};
  double utc = 1.7e9;
  std::unique_ptr<Engine> engine;
  Scene* entry = nullptr;
  ADUtility* service = nullptr;
  AdvertisingVideoController* front = nullptr;
};

}  // namespace rb::test
