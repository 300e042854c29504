// The one gateway to the advert SDKs: it loads rewarded adverts and interstitials ahead,
// retries failed loads with a back-off of 2, 4, 8, 16, 32 and then 64 s for ever, routes the
// SDK's callbacks to the handlers of the last show request, shows the banner, keeps an
// app-open advert for at most 4 hours, and reports advert revenue.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ads/AdSettings.h"
#include "ads/InterstitialADScene.h"
#include "ads/RewardADScene.h"
#include "platform/core/Instance.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scheduler.h"
#include "platform/sdk/AdSdk.h"
#include "profile/ProfilePorts.h"

namespace rb {

// It is also the banner the profile's banner gate drives (ProfilePorts::banner).
class ADUtility : public Behaviour, public InstanceSlot<ADUtility>, public ProfileBanner {
 public:
  using RewardHandler = std::function<void(RewardADScene)>;
  using InterstitialHandler = std::function<void(InterstitialADScene)>;

  static constexpr double kAppOpenMaxAgeSeconds = 4 * 3600.0;
  static constexpr int kMaxBackoffExponent = 6;

  // The UTC clock that dates the app-open advert: seconds since 1970.
  using UtcClock = std::function<double()>;
  static double SystemUtcNow();

  // `sdk` must outlive this object.
  ADUtility(AdSdk* sdk, const AdSettings& settings, UtcClock utcNow = &SystemUtcNow);

  std::string sdkKey;
  std::string rewardedUnitId, interstitialUnitId, bannerUnitId;
  std::string appOpenUnitId;
  std::string AD_UNIT_ID;
  std::string AD_UNIT_ID_Native;  // the native unit, for the native advert views
  std::string productName;

  int rewardedRetryAttempt = 0;
  int interstitialRetryAttempt = 0;

  RewardHandler OnRewardDisplay, OnRewardDisplayFail, OnRewardHide, OnRewardRewarded;
  RewardADScene CurRewardScene = RewardADScene::Unlock_Main_Level;
  InterstitialHandler OnInterstitialDisplay, OnInterstitialDisplayFail, OnInterstitialHide;
  InterstitialADScene CurInterstitialScene = InterstitialADScene::StartUI_Return_Home;

  std::shared_ptr<AppOpenAd> ad;
  bool isShowingAd = false;
  double loadTime = 0;  // UTC seconds since 1970

  void awake() override;
  void onDestroy() override;

  void InitAD();
  bool IsRewardeAdCanShow() const;
  void ShowRewardedAd(RewardADScene scene, RewardHandler onDisplay, RewardHandler onDisplayFilail, RewardHandler onHide,
                      RewardHandler onRewarded);
  bool IsInterstitialCanShow() const;
  void ShowInterstitial(InterstitialADScene scene, InterstitialHandler onDisplay, InterstitialHandler onDisplayFilail,
                        InterstitialHandler onHide);
  void ShowBanner() override;
  void HideBanner() override;

  bool IsOpenAdAvailable() const;
  void LoadOpenAd();
  void ShowAdIfAvailable(std::function<void()> dismiss = {}, std::function<void()> failed = {});
  void OnAppStateChanged(AppState state);

  // Seconds to wait before the next load after `attempt` consecutive failures.
  static double RetryDelay(int attempt);
  // The banner's placement name: the product name, blanks as underscores, + "_Banner_Placement".
  std::string BannerPlacement() const;

  AdSdk* sdk() const { return sdk_; }
  double UtcNow() const { return utcNow_(); }

 private:
  void InitializeRewardedAds();
  void LoadRewardedAd();
  void InitializeInterstitialAds();
  void LoadInterstitial();
  void OnAdRevenuePaidEvent(const AdInfo& info);
  void ScheduleRetry(TaskHandle& handle, int attempt, void (ADUtility::*load)());
  void SetInAD();

  AdSdk* sdk_;
  UtcClock utcNow_;
  bool initStarted_ = false;
  bool mediationReady_ = false;
  TaskHandle rewardedRetry_, interstitialRetry_;
};

}  // namespace rb
