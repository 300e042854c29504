// The desktop advert service: house adverts for the game's own songs and roles, drawn in
// the game window. Loads take a configurable latency and fill rate (and the first few may be
// made to fail), so the game's back-off and failure paths can be watched for real. Adverts
// count down on unscaled time. The application forwards its window going out of sight and
// coming back (minimised or hidden, restored; not a mere focus change) through notifyAppState.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/scene/Object.h"
#include "platform/sdk/AdSdk.h"
#include "platform/sdk/HouseAdView.h"

namespace rb {

struct HouseAdConfig {
  float fillRate = 1.f;     // chance that a load is filled, 0 to 1
  float loadLatency = 0.f;  // seconds of real time a load takes (house adverts are local)
  int failFirstLoads = 0;   // the first N loads of each kind fail whatever the fill rate
  float rewardedSeconds = 5.f;
  float interstitialSeconds = 3.f;
  float appOpenSeconds = 5.f;
  float bannerRefreshSeconds = 30.f;
  double revenuePerImpression = 0.002;  // USD reported per shown advert
  uint64_t seed = 1;
  std::vector<HouseAdCreative> creatives;  // the songs and roles the adverts promote
};

class HouseAdSdk final : public AdSdk, public Object {
 public:
  explicit HouseAdSdk(HouseAdConfig config);
  ~HouseAdSdk() override;

  // Where the adverts are drawn: a canvas above everything is created under `host` (a node
  // of the entry scene, which lives for the whole run). Without a host, shows fail.
  void attach(Node* host);
  Node* root() const { return root_.get(); }
  const HouseAdConfig& config() const { return config_; }
  void setCreatives(std::vector<HouseAdCreative> creatives) { config_.creatives = std::move(creatives); }
  // Asked for title cards whenever the configured list is empty: the song table may load
  // only after the advert service has started.
  void setCreativeSource(std::function<std::vector<HouseAdCreative>()> source) { creativeSource_ = std::move(source); }
  // Forwarded by the application when its window goes to the background or comes back.
  void notifyAppState(AppState s);

  // The advert view on screen, if any (for the application's scripted runs and tests).
  HouseAdView* currentView() const { return view_.get(); }
  Node* bannerNode() const { return banner_.node.get(); }

  std::string platformName() const override { return "Railbeat House Ads"; }

  void setInitializedCallback(std::function<void()> fn) override { onInitialized_ = std::move(fn); }
  void initialize(const std::string& sdkKey) override;
  void setVerboseLogging(bool on) override { verbose_ = on; }

  void setRewardedEvents(AdFullscreenEvents e) override { rewarded_.events = std::move(e); }
  void loadRewarded(const std::string& unitId) override { load(rewarded_, unitId); }
  bool isRewardedReady(const std::string&) const override { return rewarded_.ready; }
  void showRewarded(const std::string& unitId, const std::string& placement) override {
    show(rewarded_, unitId, placement);
  }

  void setInterstitialEvents(AdFullscreenEvents e) override { interstitial_.events = std::move(e); }
  void loadInterstitial(const std::string& unitId) override { load(interstitial_, unitId); }
  bool isInterstitialReady(const std::string&) const override { return interstitial_.ready; }
  void showInterstitial(const std::string& unitId, const std::string& placement) override {
    show(interstitial_, unitId, placement);
  }

  void setBannerRevenueCallback(std::function<void(const AdInfo&)> fn) override { bannerRevenue_ = std::move(fn); }
  void setBannerExtraParameter(const std::string&, const std::string&, const std::string&) override {}
  void createBanner(const std::string& unitId, uint32_t backgroundRgb) override;
  void setBannerPlacement(const std::string&, const std::string& placement) override { banner_.placement = placement; }
  void showBanner(const std::string& unitId) override;
  void hideBanner(const std::string& unitId) override;
  void destroyBanner(const std::string& unitId) override;
  void startBannerAutoRefresh(const std::string& unitId) override;
  void stopBannerAutoRefresh(const std::string& unitId) override;

  void initializeAppOpen(std::function<void()> onComplete) override;
  void loadAppOpen(const std::string& unitId, bool portrait,
                   std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)> done) override;
  void loadNative(const std::string& unitId,
                  std::function<void(std::shared_ptr<NativeAd>, const AdError*)> done) override;
  void setAppStateListener(std::function<void(AppState)> fn) override { appState_ = std::move(fn); }

 private:
  struct Kind {
    AdFormat format;
    AdFullscreenEvents events;
    bool ready = false;
    bool loading = false;
    int loads = 0;
    HouseAdCreative creative;
  };
  struct BannerState {
    Ref<Node> node;
    std::string unitId, placement;
    uint32_t background = 0;
    bool refreshing = false;
    int refreshToken = 0;
  };
  class HouseAppOpen;
  class HouseNative;

  void load(Kind& k, const std::string& unitId);
  void show(Kind& k, const std::string& unitId, const std::string& placement);
  // Runs `fn` after the configured latency of real time (at once without an engine).
  void later(std::function<void()> fn);
  // Decides the outcome of the n-th load (1-based) of one kind.
  bool filled(int nth);
  HouseAdCreative pickCreative();
  AdInfo info(AdFormat format, const std::string& unitId, const std::string& placement) const;
  void fillBanner();
  void scheduleBannerRefresh();
  bool showAppOpen(HouseAppOpen& ad);

  HouseAdConfig config_;
  Random random_;
  Ref<Node> root_;
  Ref<HouseAdView> view_;
  Kind rewarded_{AdFormat::Rewarded}, interstitial_{AdFormat::Interstitial};
  int appOpenLoads_ = 0, nativeLoads_ = 0;
  BannerState banner_;
  bool verbose_ = false;
  std::function<void()> onInitialized_;
  std::function<void(const AdInfo&)> bannerRevenue_;
  std::function<void(AppState)> appState_;
  std::function<std::vector<HouseAdCreative>()> creativeSource_;
};

}  // namespace rb
