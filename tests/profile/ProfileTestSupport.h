// A profile over an in-memory store with a fixed local clock, recording service slots and a
// small song table; everything it installs is removed again when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/DataCfg.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/store/MemorySettingsStore.h"
#include "profile/GameCacheData.h"
#include "profile/ProfileServices.h"

namespace rb::test {

// Every call the profile makes upward, as one readable line each.
struct RecordingServices final : ProfileAnalytics, ProfileAttribution, ProfileBanner, ProfileRoleListener, ProfileNewUserFlag {
  std::vector<std::string> calls;
  bool dayNew = false;

  void UserAdd_Coins(int n) override { calls.push_back("UserAdd_Coins " + std::to_string(n)); }
  void UserAdd_Diamonds(int n) override { calls.push_back("UserAdd_Diamonds " + std::to_string(n)); }
  void UserAdd_Stars(int n) override { calls.push_back("UserAdd_Stars " + std::to_string(n)); }
  void Unclock_Suc(const std::string& name, const std::string& cType, int scene, bool isNew) override {
    calls.push_back("Unclock_Suc " + name + " " + cType + " " + std::to_string(scene) + (isNew ? " new" : " old"));
  }
  void Track_Ads_Banner(const std::string& adsType, const std::string& level, bool isNew) override {
    calls.push_back("Track_Ads_Banner " + adsType + " " + level + (isNew ? " new" : " old"));
  }
  void Track_Skin_Get(const std::string& role, const std::string& page) override { calls.push_back("Track_Skin_Get " + role + " " + page); }
  void Track_Skin_Use(const std::string& role, const std::string& page, const std::string& cType) override {
    calls.push_back("Track_Skin_Use " + role + " " + page + " " + cType);
  }
  void Track_Skin_End() override { calls.push_back("Track_Skin_End"); }
  void SendEvent(const std::string& e) override { calls.push_back("event " + e); }
  void ShowBanner() override { calls.push_back("ShowBanner"); }
  void HideBanner() override { calls.push_back("HideBanner"); }
  void RefreshRole() override { calls.push_back("RefreshRole"); }
  bool isDayNew() const override { return dayNew; }

  void install() {
    ProfileServices::analytics = this;
    ProfileServices::attribution = this;
    ProfileServices::banner = this;
    ProfileServices::roleListener = this;
    ProfileServices::newUser = this;
  }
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
    services.install();
    Random::global().seed(7);
    profile = std::make_unique<GameCacheData>(store);
    profile->Awake();
  }
  ~ProfileTest() override {
    profile.reset();
    ProfileServices::reset();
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
