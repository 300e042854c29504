/*
 * Connects the profile, advert, level and analytics modules to the objects that serve them,
 * through small adapters whose addresses are put into the modules' global slots. A call goes from
 * a module to its slot, to the adapter there, and on to a static front or the live singleton.
 * Singletons are looked up anew on each call, so the wiring can be built before the entry scene
 * creates them. While one is missing, the adapters do nothing or answer with a neutral value such
 * as 0, false or an empty string. The destructor empties the slots before the adapters are freed.
 */
#include "boot/GameWiring.h"

#include "ads/ADUtility.h"
#include "ads/AdHooks.h"
#include "analytics/AnalyticsPorts.h"
#include "analytics/AnalyticsResourceReporter.h"
#include "analytics/AnalyticsUtility.h"
#include "analytics/AttributionUtility.h"
#include "boot/GameManager.h"
#include "boot/Launch.h"
#include "boot/LoadingUIPanel.h"
#include "boot/SwitchSceneUtility.h"
#include "data/DataCfg.h"
#include "data/ResourceUpdateReporter.h"
#include "level/BaseGameController.h"
#include "level/LevelHud.h"
#include "level/LevelServices.h"
#include "platform/scene/Node.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/CrashReportingSdk.h"
#include "platform/sdk/SdkPorts.h"
#include "profile/GameCacheData.h"
#include "profile/ProfileServices.h"
#include "ui/Utilitys.h"

namespace rb {

namespace {

// Null before the profile exists and after it is gone, so callers test it before each use.
GameCacheData* profile() { return GameCacheData::Instance; }
// False until the GameManager of the entry scene exists, so whatever asks earlier is told the day
// is not new. The profile, advert, level and analytics adapters all answer from here, which keeps
// their day flags in agreement.
bool dayNew() { return GameManager::Instance && GameManager::Instance->isDayNew; }

// ---- the profile's calls upward ------------------------------------------------------------

struct ProfileAnalyticsFront final : ProfileAnalytics {
  void UserAdd_Coins(int num) override { AnalyticsUtility::UserAdd_Coins(num); }
  void UserAdd_Diamonds(int num) override { AnalyticsUtility::UserAdd_Diamonds(num); }
  void UserAdd_Stars(int num) override { AnalyticsUtility::UserAdd_Stars(num); }
  void Unclock_Suc(const std::string& name, const std::string& cType, int scene, bool isNew) override {
    AnalyticsUtility::Unclock_Suc(name, cType, scene, isNew);
  }
  void Track_Ads_Banner(const std::string& adsType, const std::string& levelname, bool isNew) override {
    AnalyticsUtility::Track_Ads_Banner(adsType, levelname, isNew);
  }
  void Track_Skin_Get(const std::string& role, const std::string& page) override {
    AnalyticsUtility::Track_Skin_Get(role, page);
  }
  void Track_Skin_Use(const std::string& role, const std::string& page, const std::string& cType) override {
    AnalyticsUtility::Track_Skin_Use(role, page, cType);
  }
  void Track_Skin_End() override { AnalyticsUtility::Track_Skin_End(); }
};

struct ProfileAttributionFront final : ProfileAttribution {
  // The profile keeps the milestone counters of these itself; only the sending is ours.
  void SendEvent(const std::string& eventName) override {
    // Goes straight to the attribution SDK's port. With no SDK plugged in the event is dropped,
    // not queued.
    if (auto* sdk = SdkPorts::attribution.get()) sdk->sendEvent(eventName);
  }
};

struct ProfileBannerFront final : ProfileBanner {
  void ShowBanner() override {
    // The banner calls can come while no ADUtility exists; they are then ignored and not
    // remembered for later.
    if (auto* ads = ADUtility::Instance) ads->ShowBanner();
  }
  void HideBanner() override {
    if (auto* ads = ADUtility::Instance) ads->HideBanner();
  }
};

struct NewUserFlag final : ProfileNewUserFlag {
  bool isDayNew() const override { return dayNew(); }
};

// ---- the advert layer's calls upward --------------------------------------------------------

struct AdAnalyticsFront final : AdAnalytics {
  void Track_Ads_Click(const std::string& t, const std::string& n, bool isNew) override {
    AnalyticsUtility::Track_Ads_Click(t, n, isNew);
  }
  void Track_Ads_Suc(const std::string& t, const std::string& n, bool isNew) override {
    AnalyticsUtility::Track_Ads_Suc(t, n, isNew);
  }
  void Track_Ads_Return(const std::string& t, const std::string& n, bool isNew) override {
    AnalyticsUtility::Track_Ads_Return(t, n, isNew);
  }
  void Track_Ads_Interstitial_Pre(const std::string& t) override { AnalyticsUtility::Track_Ads_Interstitial_Pre(t); }
  void Track_Ads_Interstitial(const std::string& t, const std::string& n, bool isNew) override {
    AnalyticsUtility::Track_Ads_Interstitial(t, n, isNew);
  }
  void Track_Ads_Splash(const std::string& t) override { AnalyticsUtility::Track_Ads_Splash(t); }
  void Track_Ads_Native() override { AnalyticsUtility::Track_Ads_Native(); }
  void UserAdd_RvAdsNum() override { AnalyticsUtility::UserAdd_RvAdsNum(); }
  void UserAdd_InterAdsNum() override { AnalyticsUtility::UserAdd_InterAdsNum(); }
  void AF_AdRewardAD() override { AnalyticsUtility::AF_AdRewardAD(); }
  void AF_InsertionADs() override { AnalyticsUtility::AF_InsertionADs(); }
};

struct AdBootFront final : AdBoot {
  void SetInAD(bool inAD) override {
    // Writes the same flag that LevelBootFront::InAD reads, so the advert layer and the level
    // share one answer through Launch. GameRuntime also clears it once no advert view is open.
    if (auto* l = Launch::Instance) l->InAD = inAD;
  }
  bool isDayNew() const override { return dayNew(); }
  bool IsInitLoading() const override { return LoadingUIPanel::Instance && LoadingUIPanel::Instance->IsInitLoading; }
};

struct AdRevenueFront final : AdRevenueLog {
  // Both halves are needed: the crash reporting app must be up and an SDK must be plugged into the
  // port.
  bool IsReady() const override { return CrashReportingUtility::app && SdkPorts::crashReporting.get(); }
  void LogEvent(const std::string& name, const std::vector<AdEventParam>& params) override {
    auto* sdk = SdkPorts::crashReporting.get();
    // Tests the SDK again and does not rely on the caller having asked IsReady first.
    if (!sdk) return;
    AnalyticsProperties props;
    // Each parameter value is a variant. The visitor passes on the alternative it holds, so a
    // number reaches the properties as a number and a string as a string, with no conversion to
    // text here.
    for (const AdEventParam& p : params)
      std::visit([&](const auto& v) { props.set(p.name, v); }, p.value);
    sdk->logEvent(name, props);
  }
};

struct AdProfileFront final : AdProfile {
  // Reports 0 completed levels without a profile, the same answer as for a player who has
  // completed none.
  int CompleteLevelNumber() const override { return profile() ? profile()->CompleteLevelNumber() : 0; }
  // Asks for PlayerPlayMusicID, while the analytics context below asks for KnownPlayMusicID,
  // because analytics events can be sent before a song is known.
  std::string CurrentMusicPath() const override { return profile() ? profile()->PlayerPlayMusicID() : std::string(); }
};

// ---- the level's calls upward ---------------------------------------------------------------

struct LevelBootFront final : LevelBoot {
  // Fetched for each call and not kept, so no adapter is left holding a panel that has been
  // destroyed. When it is null, the loading calls below have no effect.
  static LoadingUIPanel* loading() { return LoadingUIPanel::Instance; }
  bool IsAuto() const override { return Launch::Auto(); }
  int LoginTime() const override { return GameManager::Instance ? GameManager::Instance->loginTime : 0; }
  bool IsDayNew() const override { return dayNew(); }
  bool InAD() const override { return Launch::Instance && Launch::Instance->InAD; }
  void GotoLevel() override {
    if (auto* gm = GameManager::Instance) gm->GotoLevel();
  }
  bool IsInitLoading() const override { return loading() && loading()->IsInitLoading; }
  // Sets the flag on the loading panel itself; AdBootFront::IsInitLoading reads the same one, so a
  // change made by the level is seen by the advert layer at once.
  void SetInitLoading(bool on) override {
    if (loading()) loading()->IsInitLoading = on;
  }
  void LoadingShow() override {
    if (loading()) loading()->Show(false);
  }
  void LoadingProgress(float fraction) override {
    if (loading()) loading()->Progress(fraction);
  }
  void LoadingHide(bool hideBanner) override {
    if (loading()) loading()->Hide(false, hideBanner);
  }
  void LoadingShowFailed(const SongLoadFailure& failure, std::function<void()> retry,
                         std::function<void()> leave) override {
    // Both callbacks are moved into the panel, which then decides when retry or leave runs.
    // Without a panel neither of them is run.
    if (loading()) loading()->ShowFailed(failure, std::move(retry), std::move(leave));
  }
  void LoadingWaitingStart() override {
    if (loading()) loading()->StartWaiting();
  }
  // The level also passes the seconds waited, but the panel takes just whether the wait has timed
  // out.
  void LoadingWaiting(bool timedOut, float /*seconds*/) override {
    if (loading()) loading()->Waiting(timedOut);
  }
  bool IsAppOpenAvailable() const override { return ADUtility::Instance && ADUtility::Instance->IsOpenAdAvailable(); }
  // Exactly one path is taken: without an ADUtility the failed callback runs at once, inside this
  // call, so a caller that waits for an answer can go on. Otherwise both callbacks are handed to
  // the advert layer.
  void ShowAppOpen(std::function<void()> closed, std::function<void()> failed) override {
    ADUtility* ads = ADUtility::Instance;
    if (!ads) {
      // An empty std::function throws when called, hence the test.
      if (failed) failed();
      return;
    }
    // The banner is hidden and the splash event sent before the advert is asked for, so the event
    // counts attempts, including those that end in the failed callback.
    ads->HideBanner();
    AnalyticsUtility::Track_Ads_Splash("AdSplashLogin");
    ads->ShowAdIfAvailable(std::move(closed), std::move(failed));
  }
};

// ---- what the analytics front reads ---------------------------------------------------------

struct GameAnalyticsContext final : AnalyticsContext {
  explicit GameAnalyticsContext(std::string version) : version_(std::move(version)) {}
  // Dereferences without a test. Each method that uses it must check profile() first, as the
  // conditional expressions below do; a new method has to do the same.
  GameCacheData& p() const { return *GameCacheData::Instance; }

  bool isDayNew() const override { return dayNew(); }
  // Needs the GameManager as well as the profile, because the day flag comes from the former. The
  // other getters test just the profile, so they can answer while this is still false.
  bool ProfileReady() const override { return GameCacheData::Instance && GameManager::Instance; }
  std::string AppVersion() const override { return version_; }

  // Events sent during start-up name no song until the profile knows one.
  std::string PlayerPlayMusicID() const override { return profile() ? p().KnownPlayMusicID() : std::string(); }
  std::string playLevelType() const override { return profile() ? p().playLevelType : std::string(); }
  void SetPlayLevelType(const std::string& inType) override {
    if (profile()) p().playLevelType = inType;
  }
  int GetLevelStartSum(const std::string& name) const override { return profile() ? p().GetLevelStartSum(name) : 0; }
  int GamePattern() const override { return profile() ? p().GamePattern : 0; }
  int ChallengeLevelPattern() const override { return profile() ? p().ChallengeLevelPattern() : 0; }
  int GetThreeStarNumber() const override { return profile() ? p().GetThreeStarNumber() : 0; }
  // A static function of GameCacheData, so it needs no profile and has no fallback.
  float GetStarCrownPercentage(int index) const override { return GameCacheData::GetStarCrownPercentage(index); }
  // Falls back to the current time, so a duration measured from it comes out near zero and not as
  // a huge span from an empty date.
  LocalDateTime levelInTime() const override { return profile() ? p().levelInTime : Clock::now(); }
  std::string LastNameID() const override { return profile() ? p().LastNameID() : std::string(); }
  bool GetLevelInDailyFirstTime() override { return profile() && p().GetLevelInDailyFirstTime(); }
  // The profile's integer marks become flags here: any value other than 0 counts as true.
  // GetPlayLevel, GetLevelsIn, GetNewUserLevelsWin and GetLevelsWin follow the same rule.
  bool GetFristIn(const std::string& name) const override { return profile() && p().GetFristIn(name) != 0; }
  void SetFristIn(const std::string& name) override {
    if (profile()) p().SetFristIn(name);
  }
  int GameLevelInSumNumber() const override { return profile() ? p().GameLevelInSumNumber() : 0; }
  void SetGameLevelInSumNumber(int value) override {
    if (profile()) p().SetGameLevelInSumNumber(value);
  }
  void SetMusicName(const std::string& name) override {
    if (profile()) p().SetMusicName(name);
  }
  void SetLevelQuitValue(int type) override {
    if (profile()) p().levelQuitvalue = type;
  }
  void AddLoginDayNumber() override {
    // Reads the count and writes it back one higher, so each call adds a day: 3 becomes 4. Nothing
    // here checks whether the day was already counted, so the caller must call it once per login
    // day.
    if (profile()) p().SetLoginDayNumber(p().LoginDayNumber() + 1);
  }
  int CumulativeNumber() const override { return profile() ? p().CumulativeNumber() : 0; }
  bool GetPlayLevel(const std::string& name) const override { return profile() && p().GetPlayLevel(name) != 0; }
  bool GetLevelsIn(const std::string& name) const override { return profile() && p().GetLevelsIn(name) != 0; }
  bool GetNewUserLevelsWin(const std::string& name) const override {
    return profile() && p().GetNewUserLevelsWin(name) != 0;
  }
  void SetNewUserLevelsWin(const std::string& name) override {
    if (profile()) p().SetNewUserLevelsWin(name, 1);
  }
  bool GetLevelsWin(const std::string& name) const override { return profile() && p().GetLevelsWin(name) != 0; }
  void SetLevelsWin(const std::string& name) override {
    if (profile()) p().SetLevelsWin(name, 1);
  }

  int SieveNumber() const override { return profile() ? p().SieveNumber() : 0; }
  int MonopolyCellCount() const override { return profile() ? static_cast<int>(p().monopolyDatas.size()) : 0; }
  int SievePlayDiceNumber() const override { return profile() ? p().SievePlayDiceNumber() : 0; }
  int PlayDiceCellCount() const override { return profile() ? static_cast<int>(p().playDiceDatas.size()) : 0; }

  std::string GetSelectedRole() const override { return profile() ? p().GetSelectedRole() : std::string(); }
  int UnlockedRoleCount() const override {
    if (!profile()) return 0;
    int n = 0;
    // Adds 1 for each role whose unlock value is exactly 1; other nonzero values do not count,
    // unlike in the flag getters above.
    for (const RoleAssets& r : p().Roles) n += p().GetRoleUnlock(r.Name) == 1;
    return n;
  }
  int GetRoleUnlockType(const std::string& role) const override {
    // GetRoleInfo may give null for a name it does not know, so a missing profile and an unknown
    // role both end in 0.
    const RoleAssets* r = profile() ? p().GetRoleInfo(role) : nullptr;
    return r ? static_cast<int>(r->UnlockType) : 0;
  }
  bool IsTrialRole(const std::string& role) const override {
    // True when a trial is running, marked by 1, and the name is that of the role on trial. The
    // name alone is not enough.
    return profile() && p().NewRoleOnTrialData() == 1 && role == p().onTrialName;
  }

  // The session getters from here on read the running level's controller and not the profile. With
  // no controller, progress and counts are 0.
  bool HasSessionController() const override { return BaseGameController::theCtrl != nullptr; }
  float Progress() const override {
    return BaseGameController::theCtrl ? BaseGameController::theCtrl->currentGameData.Progress : 0.f;
  }
  int IfiniteCount() const override {
    return BaseGameController::theCtrl ? BaseGameController::theCtrl->currentGameData.IfiniteCount : 0;
  }
  // Tests the controller before its HUD. HudEnergy and HudDuration rely on this to make their
  // dereferences valid.
  bool HasHud() const override { return BaseGameController::theCtrl && BaseGameController::theCtrl->hud; }
  int HudEnergy() const override { return HasHud() ? BaseGameController::theCtrl->hud->Energy() : 0; }
  int HudDuration() const override { return HasHud() ? BaseGameController::theCtrl->hud->Duration() : 0; }

 private:
  std::string version_;
};

}  // namespace

// Owns the adapters in one heap block, so the addresses given to the slots stay the same for the
// life of the GameWiring. Just the context needs an argument, the version it reports.
struct GameWiring::Adapters {
  explicit Adapters(std::string version) : context(std::move(version)) {}
  ProfileAnalyticsFront profileAnalytics;
  ProfileAttributionFront profileAttribution;
  ProfileBannerFront profileBanner;
  NewUserFlag newUser;
  AdAnalyticsFront adAnalytics;
  AdBootFront adBoot;
  AdProfileFront adProfile;
  AdRevenueFront adRevenue;
  GameAnalyticsContext context;
  AnalyticsResourceReporter resourceReports;
  LevelBootFront levelBoot;
};

// Fills the slots with plain pointers into the Adapters block, which the slots do not own. The
// slots are global, so there must be one GameWiring at a time: a second would overwrite the first
// one's entries, and destroying either would clear them for both.
GameWiring::GameWiring(std::string appVersion) : adapters_(std::make_unique<Adapters>(std::move(appVersion))) {
  Adapters& a = *adapters_;
  ProfileServices::analytics = &a.profileAnalytics;
  ProfileServices::attribution = &a.profileAttribution;
  ProfileServices::banner = &a.profileBanner;
  ProfileServices::newUser = &a.newUser;
  AdHooks::analytics = &a.adAnalytics;
  AdHooks::boot = &a.adBoot;
  AdHooks::profile = &a.adProfile;
  AdHooks::revenueLog = &a.adRevenue;
  // This port hands back a plug, which is kept in plugs_ for as long as the context should stay
  // connected.
  plugs_.push_back(AnalyticsPorts::context.plug(a.context));
  ResourceUpdateReporter::Instance = &a.resourceReports;
  LevelBoot::Instance = &a.levelBoot;
  // Captures nothing, so it does not depend on this object; it lets the UI code add the scene
  // switcher to a node without knowing its type.
  Utilitys::attachSceneSwitcher = [](Node& load) { load.addComponent<SwitchSceneUtility>(); };
}

// The body runs before the members are destroyed, so every slot filled by the constructor is
// emptied while the adapters still exist. GameRuntime destroys the wiring ahead of the profile, so
// the profile's own teardown finds these hooks already cleared.
GameWiring::~GameWiring() {
  ProfileServices::reset();
  AdHooks::Clear();
  plugs_.clear();
  ResourceUpdateReporter::Instance = nullptr;
  LevelBoot::Instance = nullptr;
  Utilitys::attachSceneSwitcher = nullptr;
  Launch::describeScreens = nullptr;
}

}  // namespace rb
