// The advert SDK of the tests: every load waits for an outcome the test queued (or resolves
// later), every shown advert waits for the test to display, reward, hide or fail it, and
// everything the game asked for is recorded.
#pragma once

#include <deque>
#include <map>

#include "platform/sdk/AdSdk.h"

namespace rb {

class AdScriptedSdk final : public AdSdk {
 public:
  // One full-screen kind (rewarded or interstitial) as the test sees it.
  struct Fullscreen {
    AdFullscreenEvents events;
    std::deque<bool> queued;        // outcomes for the next loads
    int pendingLoads = 0;           // loads waiting for resolve
    std::vector<double> loadTimes;  // unscaled time of each load request
    bool ready = false;
    bool showing = false;
    std::vector<std::string> shows;  // placement of each show request
    std::string unitId;
  };
  struct Banner {
    bool created = false, visible = false, autoRefresh = false;
    uint32_t background = 0;
    std::string placement;
    std::map<std::string, std::string> extras;
    int creations = 0;
  };

  std::string platformName() const override { return "Scripted"; }

  void setInitializedCallback(std::function<void()> fn) override { onInitialized_ = std::move(fn); }
  void initialize(const std::string& sdkKey) override;
  void setVerboseLogging(bool on) override { verbose = on; }

  void setRewardedEvents(AdFullscreenEvents e) override { rewarded.events = std::move(e); }
  void loadRewarded(const std::string& unitId) override { load(rewarded, AdFormat::Rewarded, unitId); }
  bool isRewardedReady(const std::string&) const override { return rewarded.ready; }
  void showRewarded(const std::string& unitId, const std::string& placement) override;

  void setInterstitialEvents(AdFullscreenEvents e) override { interstitial.events = std::move(e); }
  void loadInterstitial(const std::string& unitId) override { load(interstitial, AdFormat::Interstitial, unitId); }
  bool isInterstitialReady(const std::string&) const override { return interstitial.ready; }
  void showInterstitial(const std::string& unitId, const std::string& placement) override;

  void setBannerRevenueCallback(std::function<void(const AdInfo&)> fn) override { bannerRevenue_ = std::move(fn); }
  void setBannerExtraParameter(const std::string&, const std::string& key, const std::string& value) override {
    banner.extras[key] = value;
  }
  void createBanner(const std::string& unitId, uint32_t backgroundRgb) override;
  void setBannerPlacement(const std::string&, const std::string& placement) override { banner.placement = placement; }
  void showBanner(const std::string&) override { banner.visible = banner.created; }
  void hideBanner(const std::string&) override { banner.visible = false; }
  void destroyBanner(const std::string&) override { banner = Banner{.creations = banner.creations}; }
  void startBannerAutoRefresh(const std::string&) override { banner.autoRefresh = true; }
  void stopBannerAutoRefresh(const std::string&) override { banner.autoRefresh = false; }

  void initializeAppOpen(std::function<void()> onComplete) override;
  void loadAppOpen(const std::string& unitId, bool portrait,
                   std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)> done) override;
  void loadNative(const std::string& unitId,
                  std::function<void(std::shared_ptr<NativeAd>, const AdError*)> done) override;
  void setAppStateListener(std::function<void(AppState)> fn) override { appState_ = std::move(fn); }

  // ---- driven by the test
  // Completes the oldest waiting load of that kind. False when none waits.
  bool resolveLoad(AdFormat format, bool ok);
  // Events of the advert on screen (rewarded or interstitial). False when none is showing.
  bool display(AdFormat format);
  bool displayFail(AdFormat format);
  bool reward();
  bool hide(AdFormat format);
  void payRevenue(AdFormat format, double value);
  void changeAppState(AppState s) {
    if (appState_) appState_(s);
  }
  // The last app-open advert handed out, with what happened to it.
  struct ScriptedAppOpen;
  ScriptedAppOpen* lastAppOpen() const { return lastAppOpen_.get(); }
  void shownAppOpen();
  void closeAppOpen();
  void failAppOpen(const std::string& reason);

  // When false, initialize() waits for finishInitialize().
  bool autoInitialize = true;
  void finishInitialize();

  Fullscreen rewarded, interstitial;
  Banner banner;
  bool initialized = false, appOpenInitialized = false, verbose = true;
  std::string sdkKey;
  std::deque<bool> queuedAppOpen, queuedNative;
  int appOpenLoads = 0, appOpenShows = 0, nativeLoads = 0;
  std::vector<std::string> appOpenUnits, nativeUnits;
  std::vector<Node*> nativeClickViews;

  struct ScriptedAppOpen final : AppOpenAd {
    explicit ScriptedAppOpen(AdScriptedSdk* sdk) : sdk_(sdk) {}
    void show() override;
    int shows = 0;

   private:
    AdScriptedSdk* sdk_;
  };

 private:
  struct ScriptedNative final : NativeAd {
    explicit ScriptedNative(AdScriptedSdk* sdk) : sdk_(sdk) {}
    void registerClickableImage(Node* view) override { sdk_->nativeClickViews.push_back(view); }

   private:
    AdScriptedSdk* sdk_;
  };
  void load(Fullscreen& f, AdFormat format, const std::string& unitId);
  void complete(Fullscreen& f, AdFormat format, bool ok);
  Fullscreen& of(AdFormat format) { return format == AdFormat::Interstitial ? interstitial : rewarded; }
  AdInfo info(const Fullscreen& f, AdFormat format) const;

  std::function<void()> onInitialized_;
  std::function<void(const AdInfo&)> bannerRevenue_;
  std::function<void(AppState)> appState_;
  std::shared_ptr<ScriptedAppOpen> lastAppOpen_;
  std::deque<std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)>> pendingAppOpen_;
  std::deque<std::function<void(std::shared_ptr<NativeAd>, const AdError*)>> pendingNative_;
  void finishAppOpen(std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)> done, bool ok);
  void finishNative(std::function<void(std::shared_ptr<NativeAd>, const AdError*)> done, bool ok);
  std::string lastPlacement_;
};

}  // namespace rb
