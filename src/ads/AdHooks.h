// What the advert layer needs from the modules above it, declared here so the arrow keeps
// pointing down: boot (Launch, GameManager, the loading screen), the level HUD, the profile,
// analytics with attribution, and the crash-reporting event log. Each is a static slot that
// the application fills when it wires the game together; an empty slot is skipped, so the
// advert layer runs (and is tested) on its own.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace rb {

// The analytics front and the attribution milestones for advert events.
class AdAnalytics {
 public:
  virtual ~AdAnalytics() = default;
  virtual void Track_Ads_Click(const std::string& adsType, const std::string& name, bool isNew) = 0;
  virtual void Track_Ads_Suc(const std::string& adsType, const std::string& name, bool isNew) = 0;
  virtual void Track_Ads_Return(const std::string& adsType, const std::string& name, bool isNew) = 0;
  virtual void Track_Ads_Interstitial_Pre(const std::string& adsType) = 0;
  virtual void Track_Ads_Interstitial(const std::string& adsType, const std::string& name, bool isNew) = 0;
  virtual void Track_Ads_Splash(const std::string& adsType) = 0;
  virtual void Track_Ads_Native() = 0;
  virtual void UserAdd_RvAdsNum() = 0;
  virtual void UserAdd_InterAdsNum() = 0;
  // The attribution events "af_AdRewardAD" and "af_InsertionADs" with their milestone counters.
  virtual void AF_AdRewardAD() = 0;
  virtual void AF_InsertionADs() = 0;
};

struct AdEventParam {
  std::string name;
  std::variant<std::string, double> value;
};

// The crash-reporting SDK's event log; ready once its dependency check has passed.
class AdRevenueLog {
 public:
  virtual ~AdRevenueLog() = default;
  virtual bool IsReady() const = 0;
  virtual void LogEvent(const std::string& name, const std::vector<AdEventParam>& params) = 0;
};

// Launch, GameManager and the loading screen.
class AdBoot {
 public:
  virtual ~AdBoot() = default;
  // Launch.InAD: an advert is in front.
  virtual void SetInAD(bool inAD) = 0;
  // GameManager.isDayNew.
  virtual bool isDayNew() const = 0;
  // LoadingUIPanel.IsInitLoading: the loading screen is in its start-up state.
  virtual bool IsInitLoading() const = 0;
};

// The level HUD.
class AdHud {
 public:
  virtual ~AdHud() = default;
  // The advert loading overlay on or off.
  virtual void ShowHideLoad(bool isShow) = 0;
  // The HUD's isInsertScreen flag: an interstitial is on screen.
  virtual void SetInsertScreen(bool isInsertScreen) = 0;
};

// The profile, as the pacing rule and the interstitial events read it.
class AdProfile {
 public:
  virtual ~AdProfile() = default;
  // Songs of the song table with a best score above 0.
  virtual int CompleteLevelNumber() const = 0;
  // The current song's musicPath.
  virtual std::string CurrentMusicPath() const = 0;
};

struct AdHooks {
  static inline AdAnalytics* analytics = nullptr;
  static inline AdRevenueLog* revenueLog = nullptr;
  static inline AdBoot* boot = nullptr;
  static inline AdHud* hud = nullptr;
  static inline AdProfile* profile = nullptr;
  // Launch.isDebug: rewarded adverts grant at once, interstitials are skipped.
  static inline bool isDebug = false;

  static void Clear() {
    analytics = nullptr;
    revenueLog = nullptr;
    boot = nullptr;
    hud = nullptr;
    profile = nullptr;
    isDebug = false;
  }
  static bool IsDayNew() { return boot && boot->isDayNew(); }
};

}  // namespace rb
