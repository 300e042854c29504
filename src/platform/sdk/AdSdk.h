// The advert SDK door: a mediation service (rewarded, interstitial, banner, revenue reports)
// and a second service for the app-open and native adverts, plus the application's
// foreground and background notifications. Everything arrives on the main thread.
// Implementations: HouseAdSdk (adverts drawn in the game window) and AdScriptedSdk (tests).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rb {

class Node;
struct Sprite;

enum class AdFormat { Rewarded, Interstitial, Banner, AppOpen, Native };
const char* adFormatName(AdFormat f);

// What the SDK tells about an advert it loaded or showed.
struct AdInfo {
  std::string adUnitId;
  std::string networkName;  // the network that served it
  std::string placement;
  AdFormat format = AdFormat::Rewarded;
  double revenue = 0;  // USD
};

struct AdError {
  int code = 0;
  std::string message;
};

// Events of the rewarded or interstitial adverts of the mediation service. Unset ones are
// not called. `rewardReceived` belongs to rewarded adverts only.
struct AdFullscreenEvents {
  std::function<void(const AdInfo&)> loaded;
  std::function<void(const AdError&)> loadFailed;
  std::function<void(const AdInfo&)> displayed;
  std::function<void(const AdError&, const AdInfo&)> displayFailed;
  std::function<void(const AdInfo&)> clicked;
  std::function<void(const AdInfo&)> hidden;
  std::function<void(const AdInfo&)> rewardReceived;
  std::function<void(const AdInfo&)> revenuePaid;
};

// A loaded app-open advert. The owner binds the events before calling show().
class AppOpenAd {
 public:
  virtual ~AppOpenAd() = default;
  std::function<void()> onClosed;
  std::function<void(const AdError&)> onFailedToShow;
  std::function<void()> onShown;
  std::function<void()> onImpression;
  std::function<void(const AdInfo&)> onPaid;
  virtual void show() = 0;
};

// A loaded native advert: its texts and images, drawn by the game's own view.
class NativeAd {
 public:
  virtual ~NativeAd() = default;
  std::string headline;
  std::string body;
  std::vector<std::shared_ptr<Sprite>> images;
  // Makes `view` (a node with a rectangle) open the advert when clicked.
  virtual void registerClickableImage(Node* view) = 0;
};

enum class AppState { Foreground, Background };

class AdSdk {
 public:
  virtual ~AdSdk() = default;

  // The mediation platform's own name, reported with every revenue event.
  virtual std::string platformName() const = 0;

  // ---- mediation service
  virtual void setInitializedCallback(std::function<void()> fn) = 0;
  virtual void initialize(const std::string& sdkKey) = 0;
  virtual void setVerboseLogging(bool on) = 0;

  virtual void setRewardedEvents(AdFullscreenEvents events) = 0;
  virtual void loadRewarded(const std::string& unitId) = 0;
  virtual bool isRewardedReady(const std::string& unitId) const = 0;
  virtual void showRewarded(const std::string& unitId, const std::string& placement) = 0;

  virtual void setInterstitialEvents(AdFullscreenEvents events) = 0;
  virtual void loadInterstitial(const std::string& unitId) = 0;
  virtual bool isInterstitialReady(const std::string& unitId) const = 0;
  virtual void showInterstitial(const std::string& unitId, const std::string& placement) = 0;

  // The banner: created at the bottom centre over a background colour (0xRRGGBB).
  virtual void setBannerRevenueCallback(std::function<void(const AdInfo&)> fn) = 0;
  virtual void setBannerExtraParameter(const std::string& unitId, const std::string& key, const std::string& value) = 0;
  virtual void createBanner(const std::string& unitId, uint32_t backgroundRgb) = 0;
  virtual void setBannerPlacement(const std::string& unitId, const std::string& placement) = 0;
  virtual void showBanner(const std::string& unitId) = 0;
  virtual void hideBanner(const std::string& unitId) = 0;
  virtual void destroyBanner(const std::string& unitId) = 0;
  virtual void startBannerAutoRefresh(const std::string& unitId) = 0;
  virtual void stopBannerAutoRefresh(const std::string& unitId) = 0;

  // ---- app-open and native service
  virtual void initializeAppOpen(std::function<void()> onComplete) = 0;
  // Exactly one of ad / error is set in the completion.
  virtual void loadAppOpen(const std::string& unitId, bool portrait,
                           std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)> done) = 0;
  virtual void loadNative(const std::string& unitId,
                          std::function<void(std::shared_ptr<NativeAd>, const AdError*)> done) = 0;

  // ---- application state
  virtual void setAppStateListener(std::function<void(AppState)> fn) = 0;
};

}  // namespace rb
