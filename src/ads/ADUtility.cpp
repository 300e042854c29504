/*
 * Runs the life cycle of the game's adverts on top of one AdSdk. InitAD subscribes to the SDK and
 * starts it; the initialized callback then sets mediationReady_, registers the fullscreen events
 * and requests the first loads. Rewarded adverts and interstitials then run as loops: a load
 * result resets or raises the retry count, and a hide or a display failure requests the next load.
 * Show calls store the scene and handlers, which the event lambdas read back when the SDK reports.
 * The app-open advert is kept apart in ad, dated by loadTime.
 */
#include "ads/ADUtility.h"

#include <chrono>
#include <cmath>

#include "ads/AdPorts.h"
#include "analytics/AnalyticsUtility.h"
#include "analytics/AttributionUtility.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/sdk/SdkPorts.h"

namespace rb {

// A null sdk is accepted: InitAD then logs an error and the readiness checks answer false. An
// empty utcNow falls back to the system clock, so UtcNow can call utcNow_ without a check.
ADUtility::ADUtility(AdSdk* sdk, const AdSettings& s, UtcClock utcNow)
    : sdkKey(s.sdkKey),
      rewardedUnitId(s.rewardedUnitId),
      interstitialUnitId(s.interstitialUnitId),
      bannerUnitId(s.bannerUnitId),
      appOpenUnitId(s.appOpenUnitId),
      AD_UNIT_ID(s.AD_UNIT_ID),
      AD_UNIT_ID_Native(s.AD_UNIT_ID_Native),
      productName(s.productName),
      sdk_(sdk),
      utcNow_(utcNow ? std::move(utcNow) : UtcClock(&SystemUtcNow)) {}

void ADUtility::awake() { claimInstance(); }
void ADUtility::onDestroy() { releaseInstance(); }

double ADUtility::SystemUtcNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double ADUtility::RetryDelay(int attempt) {
  // The exponent is held between 0 and kMaxBackoffExponent: attempt 1 gives 2 s, attempt 3 gives 8
  // s, and attempt 9 is cut to 6 and gives 64 s.
  const int e = attempt < kMaxBackoffExponent ? (attempt < 0 ? 0 : attempt) : kMaxBackoffExponent;
  return std::ldexp(1.0, e);
}

std::string ADUtility::BannerPlacement() const {
  std::string name = productName;
  // A product name of "My Game" becomes "My_Game_Banner_Placement".
  for (char& c : name)
    if (c == ' ') c = '_';
  return name + "_Banner_Placement";
}

void ADUtility::InitAD() {
  if (!sdk_) {
    log::error("ad service: no advert SDK; adverts are off");
    return;
  }
  if (initStarted_) return;  // a second start would subscribe everything twice
  initStarted_ = true;
  // The SDK outlives this object, so its callbacks capture a Ref and test it before use; a
  // captured this could dangle after the node is destroyed.
  Ref<ADUtility> self(this);
  sdk_->initializeAppOpen([self] {
    if (auto* u = self.get()) u->LoadOpenAd();
  });
  sdk_->setAppStateListener([self](AppState s) {
    if (auto* u = self.get()) u->OnAppStateChanged(s);
  });
  // Registered before initialize below, so a callback that fires from inside that call still finds
  // its handler.
  sdk_->setInitializedCallback([self] {
    auto* u = self.get();
    // A repeated callback stops here; otherwise the events would be registered again and extra
    // loads requested.
    if (!u || u->mediationReady_) return;
    u->mediationReady_ = true;
    u->InitializeRewardedAds();
    u->InitializeInterstitialAds();
    u->sdk_->setBannerRevenueCallback([self](const AdInfo& info) {
      if (auto* v = self.get()) v->OnAdRevenuePaidEvent(info);
    });
  });
  sdk_->initialize(sdkKey);
  sdk_->setVerboseLogging(false);
  sdk_->setBannerExtraParameter(bannerUnitId, "allow_pause_auto_refresh_immediately", "true");
  // Auto-refresh stays off until ShowBanner starts it.
  sdk_->stopBannerAutoRefresh(bannerUnitId);
}

void ADUtility::ScheduleRetry(TaskHandle& handle, int attempt, void (ADUtility::*load)()) {
  const double delay = RetryDelay(attempt);
  // Cancelling first leaves at most one pending retry per handle. It also happens when there is no
  // engine, in which case no new retry is queued.
  handle.cancel();
  if (!Engine::exists()) return;
  // Real time: a paused level must not stall the loading of adverts.
  handle = Engine::current().scheduler().after(
      this, delay, [this, load] { (this->*load)(); }, TimeMode::Unscaled);
}

void ADUtility::SetInAD() { AdPorts::setInAD(true); }

// ---------------------------------------------------------------- rewarded

void ADUtility::InitializeRewardedAds() {
  Ref<ADUtility> self(this);
  AdFullscreenEvents e;
  e.loaded = [self](const AdInfo&) {
    if (auto* u = self.get()) u->rewardedRetryAttempt = 0;
  };
  e.loadFailed = [self](const AdError& err) {
    auto* u = self.get();
    if (!u) return;
    // The count goes up before the delay is worked out, so the first failure waits 2 s and the
    // second 4 s. A successful load sets it back to 0.
    ++u->rewardedRetryAttempt;
    log::info("rewarded advert failed to load (", err.message, "); retry in ", RetryDelay(u->rewardedRetryAttempt),
              " s");
    u->ScheduleRetry(u->rewardedRetry_, u->rewardedRetryAttempt, &ADUtility::LoadRewardedAd);
  };
  e.displayed = [self](const AdInfo&) {
    auto* u = self.get();
    if (!u) return;
    // The handler is copied before the call because it may start another show, which replaces
    // OnRewardDisplay while it is still running. The other events do the same.
    if (auto fn = u->OnRewardDisplay) fn(u->CurRewardScene);
  };
  e.displayFailed = [self](const AdError&, const AdInfo&) {
    auto* u = self.get();
    if (!u) return;
    if (auto fn = u->OnRewardDisplayFail) fn(u->CurRewardScene);
    // The handler may have destroyed this object, so the Ref is read again before the reload.
    if ((u = self.get())) u->LoadRewardedAd();
  };
  e.hidden = [self](const AdInfo&) {
    auto* u = self.get();
    if (!u) return;
    if (auto fn = u->OnRewardHide) fn(u->CurRewardScene);
    if ((u = self.get())) u->LoadRewardedAd();
  };
  e.rewardReceived = [self](const AdInfo&) {
    auto* u = self.get();
    if (!u) return;
    if (auto fn = u->OnRewardRewarded) fn(u->CurRewardScene);
    AnalyticsUtility::UserAdd_RvAdsNum();
  };
  e.revenuePaid = [self](const AdInfo& info) {
    if (auto* u = self.get()) u->OnAdRevenuePaidEvent(info);
  };
  // The events are in place before the first load, so its result cannot arrive without a handler.
  sdk_->setRewardedEvents(std::move(e));
  LoadRewardedAd();
}

// There is no null check because the callers are the initialized callback, the SDK's events and
// the retry they schedule, all of which need an SDK.
void ADUtility::LoadRewardedAd() { sdk_->loadRewarded(rewardedUnitId); }

bool ADUtility::IsRewardeAdCanShow() const { return sdk_ && mediationReady_ && sdk_->isRewardedReady(rewardedUnitId); }

// Stores the scene and handlers before calling the SDK, since events may arrive during the call.
// They stay in place until the next request overwrites them. Readiness is not tested here;
// PlayAdvertising asks IsRewardeAdCanShow first.
void ADUtility::ShowRewardedAd(RewardADScene scene, RewardHandler onDisplay, RewardHandler onDisplayFilail,
                               RewardHandler onHide, RewardHandler onRewarded) {
  SetInAD();
  CurRewardScene = scene;
  OnRewardDisplay = std::move(onDisplay);
  OnRewardDisplayFail = std::move(onDisplayFilail);
  OnRewardHide = std::move(onHide);
  OnRewardRewarded = std::move(onRewarded);
  if (sdk_) sdk_->showRewarded(rewardedUnitId, std::string(ToString(scene)));
}

// ---------------------------------------------------------------- interstitial

void ADUtility::InitializeInterstitialAds() {
  Ref<ADUtility> self(this);
  AdFullscreenEvents e;
  e.loaded = [self](const AdInfo&) {
    if (auto* u = self.get()) u->interstitialRetryAttempt = 0;
  };
  e.loadFailed = [self](const AdError& err) {
    auto* u = self.get();
    if (!u) return;
    ++u->interstitialRetryAttempt;
    log::info("interstitial failed to load (", err.message, "); retry in ", RetryDelay(u->interstitialRetryAttempt),
              " s");
    u->ScheduleRetry(u->interstitialRetry_, u->interstitialRetryAttempt, &ADUtility::LoadInterstitial);
  };
  e.displayed = [self](const AdInfo&) {
    auto* u = self.get();
    if (!u) return;
    if (auto fn = u->OnInterstitialDisplay) fn(u->CurInterstitialScene);
  };
  // Here the reload comes before the handler.
  e.displayFailed = [self](const AdError&, const AdInfo&) {
    auto* u = self.get();
    if (!u) return;
    u->LoadInterstitial();
    // The handler runs last, so nothing touches u after a handler that may have destroyed the
    // service.
    if (auto fn = u->OnInterstitialDisplayFail) fn(u->CurInterstitialScene);
  };
  e.hidden = [self](const AdInfo&) {
    auto* u = self.get();
    if (!u) return;
    u->LoadInterstitial();
    if (auto fn = u->OnInterstitialHide) fn(u->CurInterstitialScene);
  };
  e.revenuePaid = [self](const AdInfo& info) {
    if (auto* u = self.get()) u->OnAdRevenuePaidEvent(info);
  };
  sdk_->setInterstitialEvents(std::move(e));
  LoadInterstitial();
}

void ADUtility::LoadInterstitial() { sdk_->loadInterstitial(interstitialUnitId); }

bool ADUtility::IsInterstitialCanShow() const {
  return sdk_ && mediationReady_ && sdk_->isInterstitialReady(interstitialUnitId);
}

// Tests readiness itself, and runs no handler when no advert is ready. A caller whose flow must
// continue has to ask IsInterstitialCanShow first, as PlayInsetScreenAdvertising does.
void ADUtility::ShowInterstitial(InterstitialADScene scene, InterstitialHandler onDisplay,
                                 InterstitialHandler onDisplayFilail, InterstitialHandler onHide) {
  SetInAD();
  CurInterstitialScene = scene;
  OnInterstitialDisplay = std::move(onDisplay);
  OnInterstitialDisplayFail = std::move(onDisplayFilail);
  OnInterstitialHide = std::move(onHide);
  if (IsInterstitialCanShow()) sdk_->showInterstitial(interstitialUnitId, std::string(ToString(scene)));
}

// ---------------------------------------------------------------- banner

void ADUtility::ShowBanner() {
  if (!sdk_) return;
  // The banner is created anew for each show because HideBanner destroys it; the placement is set
  // before it becomes visible.
  sdk_->createBanner(bannerUnitId, 0x000000);
  sdk_->setBannerPlacement(bannerUnitId, BannerPlacement());
  sdk_->showBanner(bannerUnitId);
  sdk_->startBannerAutoRefresh(bannerUnitId);
}

void ADUtility::HideBanner() {
  if (!sdk_) return;
  sdk_->stopBannerAutoRefresh(bannerUnitId);
  sdk_->hideBanner(bannerUnitId);
  sdk_->destroyBanner(bannerUnitId);
}

// ---------------------------------------------------------------- app-open

bool ADUtility::IsOpenAdAvailable() const { return ad != nullptr && UtcNow() - loadTime < kAppOpenMaxAgeSeconds; }

void ADUtility::LoadOpenAd() {
  // An advert still in date is kept. One loaded at second 1000 counts as available until just
  // before 15400 (1000 + 14400); from then on this call requests a replacement.
  if (!sdk_ || IsOpenAdAvailable()) return;
  Ref<ADUtility> self(this);
  sdk_->loadAppOpen(AD_UNIT_ID, true, [self](std::shared_ptr<AppOpenAd> loaded, const AdError* err) {
    auto* u = self.get();
    if (!u) return;
    // A failed load leaves ad and loadTime as they were and, unlike the other two formats,
    // schedules no retry. The error pointer may be null, hence the "unknown" text.
    if (!loaded) {
      log::warn("Failed to load the ad. (reason: ", err ? err->message : std::string("unknown"), ")");
      return;
    }
    u->ad = std::move(loaded);
    u->loadTime = u->UtcNow();
  });
}

void ADUtility::ShowAdIfAvailable(std::function<void()> dismiss, std::function<void()> failed) {
  // Returns without calling dismiss or failed, so a caller waiting on either must check
  // availability beforehand.
  if (!IsOpenAdAvailable() || isShowingAd) return;
  Ref<ADUtility> self(this);
  // Each handler keeps the advert alive while it runs, since it drops the service's reference.
  ad->onClosed = [self, dismiss] {
    auto* u = self.get();
    if (!u) return;
    // Emptying ad is also what lets LoadOpenAd below request a new one; the advert just closed may
    // be under 4 hours old and would otherwise count as available.
    auto keep = std::move(u->ad);
    u->isShowingAd = false;
    u->LoadOpenAd();
    if (dismiss) dismiss();
  };
  ad->onFailedToShow = [self, failed](const AdError& err) {
    auto* u = self.get();
    if (!u) return;
    log::warn("Failed to present the ad (reason: ", err.message, ")");
    auto keep = std::move(u->ad);
    u->LoadOpenAd();
    if (failed) failed();
  };
  ad->onShown = [self] {
    if (auto* u = self.get()) u->isShowingAd = true;
  };
  ad->onImpression = [] { log::debug("app-open advert impression"); };
  ad->onPaid = [](const AdInfo& info) { log::debug("app-open advert paid ", info.revenue, " USD"); };
  // A local reference keeps the advert alive until show() returns, even if a handler empties ad
  // during the call.
  auto showing = ad;
  showing->show();
}

void ADUtility::OnAppStateChanged(AppState state) {
  if (state != AppState::Foreground) return;
  // The cold start belongs to the level controller, which waits for the advert itself.
  if (AdPorts::isInitLoading()) return;
  // ShowAdIfAvailable makes the same test, but it is needed here too so that the splash event is
  // tracked only when a show follows.
  if (IsOpenAdAvailable() && !isShowingAd) {
    AnalyticsUtility::Track_Ads_Splash("AdSplashBack");
    ShowAdIfAvailable();
  }
}

// ---------------------------------------------------------------- revenue

void ADUtility::OnAdRevenuePaidEvent(const AdInfo& info) {
  // The crash-reporting SDK takes the revenue once its dependency check has passed.
  CrashReportingSdk* crash = SdkPorts::crashReporting.get();
  // Revenue reported before the crash-reporting SDK and its app exist is dropped, not queued.
  if (!crash || !CrashReportingUtility::app) return;
  AnalyticsProperties p;
  p.set("ad_platform", sdk_ ? sdk_->platformName() : std::string());
  p.set("ad_source", info.networkName);
  p.set("ad_unit_name", info.adUnitId);
  p.set("ad_format", std::string(adFormatName(info.format)));
  p.set("value", info.revenue);
  p.set("currency", "USD");
  crash->logEvent("ad_impression", p);
}

}  // namespace rb
