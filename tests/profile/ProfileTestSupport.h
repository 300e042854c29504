// A profile over an in-memory store with a fixed local clock, recording services plugged into
// its ports and a small song table; every plug goes again when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analytics/AnalyticsPorts.h"
#include "data/DataCfg.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/sdk/SdkPorts.h"
#include "platform/store/MemorySettingsStore.h"
#include "profile/GameCacheData.h"
#include "profile/ProfilePorts.h"

namespace rb::test {

// Every call the profile makes outward, as one readable line each, in the order made: its
// analytics (through the real analytics front into a recording SDK, written as the front's
// method and its arguments), its attribution events, and its ports (banner, role change).
struct RecordingServices final : AnalyticsSdk, AttributionSdk, ProfileBanner {
  std::vector<std::string> calls;
  bool dayNew = false;

  // ---- the analytics SDK
  void track(std::string_view event, const AnalyticsProperties& props) override {
    auto str = [&](const char* key) {
      const AnalyticsValue* v = props.find(key);
      return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string();
    };
    auto num = [&](const char* key) {
      const AnalyticsValue* v = props.find(key);
      return v && std::holds_alternative<int>(*v) ? std::to_string(std::get<int>(*v)) : std::string();
    };
    auto isNew = [&] {
      const AnalyticsValue* v = props.find("IsNew");
      return v && std::holds_alternative<bool>(*v) && std::get<bool>(*v) ? " new" : " old";
    };
    if (event == "Unclock_Suc") {
      calls.push_back("Unclock_Suc " + str("Name") + " " + str("CType") + " " + num("Scene") + isNew());
    } else if (event == "Ads_Banner") {
      calls.push_back("Track_Ads_Banner " + str("AdsType") + " " + str("Name") + isNew());
    } else if (event == "Skin_Get") {
      calls.push_back("Track_Skin_Get " + str("Skin") + " " + str("Page"));
    } else if (event == "Skin_Use") {
      calls.push_back("Track_Skin_Use " + str("Skin") + " " + str("Page") + " " + str("CType"));
    } else if (event == "Skin_End") {
      calls.push_back("Track_Skin_End");
    } else {
      calls.push_back("Track " + std::string(event));
    }
  }
  void userAdd(const AnalyticsProperties& props) override {
    for (const auto& [key, value] : props)
      calls.push_back("UserAdd_" + key + " " +
                      (std::holds_alternative<int>(value) ? std::to_string(std::get<int>(value)) : "?"));
  }
  void userSet(const AnalyticsProperties&) override {}
  void userSetOnce(const AnalyticsProperties&) override {}
  void setDynamicSuperProperties(const AnalyticsCommonProperties*) override {}
  void flush() override {}
  AnalyticsDevicePresets presetProperties() const override { return {}; }
  void enableAutoTrack(int) override {}
  std::string distinctId() const override { return "profile-test"; }

  // ---- the attribution SDK
  void setIsDebug(bool) override {}
  void initSDK(std::string_view, std::string_view, AttributionConversionReceiver*) override {}
  void startSDK() override {}
  void setCustomerUserId(std::string_view) override {}
  void sendEvent(std::string_view name) override { calls.push_back("event " + std::string(name)); }
  void log(std::string_view, std::string_view) override {}
  void removeReceiver(AttributionConversionReceiver*) override {}

  // ---- the profile's ports
  void ShowBanner() override { calls.push_back("ShowBanner"); }
  void HideBanner() override { calls.push_back("HideBanner"); }

  void plug() {
    plugs.push_back(SdkPorts::analytics.plug(*this));
    plugs.push_back(SdkPorts::attribution.plug(*this));
    plugs.push_back(AnalyticsPorts::context.plug(context));
    plugs.push_back(AnalyticsPorts::store.plug(analyticsStore));
    plugs.push_back(ProfilePorts::banner.plug(*this));
    plugs.push_back(ProfilePorts::roleChanged.plug([this] { calls.push_back("RefreshRole"); }));
    plugs.push_back(ProfilePorts::isDayNew.plug([this] { return dayNew; }));
  }

  AnalyticsContext context;  // the analytics front reads nothing the profile tests look at
  MemorySettingsStore analyticsStore;
  std::vector<PortPlug> plugs;
};

inline datatable_level song(int id, std::string path, int gold = 0, int ad = 0, int group = 1) {
  datatable_level r;
  r.id = id;
  r.group = group;
  r.musicPath = std::move(path);
  r.gold = gold;
  r.ad = ad;
  return r;
}

inline RoleAssets role(std::string name, RoleUnlockType type, int adNumber = 0) {
  RoleAssets r;
  r.Name = std::move(name);
  r.Main = "Runner" + r.Name;
  r.UnlockType = type;
  r.AdNumber = adNumber;
  return r;
}

class ProfileTest : public ::testing::Test {
 protected:
  ProfileTest() {
    log::setQuiet(true);
    Clock::install(&clock);
    services.plug();
    Random::global().seed(7);
    profile = std::make_unique<GameCacheData>(store);
    profile->Awake();
  }
  ~ProfileTest() override {
    profile.reset();
    services.plugs.clear();
    Clock::install(nullptr);
    DataCfg::Reset();
    log::setQuiet(false);
  }

  // Installs `rows` as the song table and rebuilds the catalogue.
  void useSongs(const std::vector<datatable_level>& rows) {
    DataCfg::datatable_levels.clear();
    for (const datatable_level& r : rows) DataCfg::datatable_levels[r.id] = r;
    profile->InitData();
  }
  void useRoles(std::vector<RoleAssets> roles) {
    ProfileTuning t = *profile;
    t.Roles = std::move(roles);
    profile->ApplyTuning(t);
  }

  ManualClock clock{LocalDateTime{2026, 3, 5, 12, 0, 0, 0}};
  MemorySettingsStore store;
  RecordingServices services;
  std::unique_ptr<GameCacheData> profile;
};

}  // namespace rb::test
