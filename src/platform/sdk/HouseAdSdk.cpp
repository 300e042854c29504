/*
 * Plays the part of an advert network with local data: a load succeeds or fails by the configured
 * rules after a delay, and a shown advert is drawn as nodes under the one canvas that attach
 * creates. Rewarded and interstitial adverts run through the same load and show, each with its own
 * Kind record, while app-open and native adverts are handed to the caller as objects. view_ is
 * shared by the full-screen formats, so a second one is refused until the first has closed.
 * Handlers left with a view test a lifetime token before they touch this object.
 */
#include "platform/sdk/HouseAdSdk.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"

namespace rb {

namespace {

// Above every screen of the game, including its notification layer.
constexpr int kAdvertSortingOrder = 1000;

// Paints the picture for a native advert in memory: a vertical gradient from the creative's colour
// to 30% of it, with a white ring in the middle. The texture is opaque RGBA with four bytes to a
// pixel.
std::shared_ptr<Sprite> artSprite(const HouseAdCreative& c) {
  constexpr int kSize = 128;
  auto tex = std::make_shared<Texture>();
  tex->width = tex->height = kSize;
  tex->name = "house_native_" + c.title;
  tex->rgba.resize(static_cast<size_t>(kSize) * kSize * 4);
  const Color accent = Color::hex(c.color);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Dividing by kSize - 1 lets t reach exactly 1 in the last row: row 0 gives 0 and row 127
      // gives 1.
      const float t = static_cast<float>(y) / (kSize - 1);
      Color px = Color::lerp(accent, Color{accent.r * 0.3f, accent.g * 0.3f, accent.b * 0.3f, 1}, t);
      const float dx = static_cast<float>(x) - kSize / 2.f, dy = static_cast<float>(y) - kSize / 2.f;
      const float d = std::sqrt(dx * dx + dy * dy);
      // Distance is taken from (64, 64), so pixel (98, 64) at d = 34 turns white while the centre
      // at d = 0 keeps the gradient.
      if (d > 30 && d < 38) px = Color::white();  // a disc, like a record
      // Rows follow each other without padding: pixel x = 2, y = 1 starts at byte (128 + 2) * 4 =
      // 520.
      uint8_t* p = &tex->rgba[(static_cast<size_t>(y) * kSize + x) * 4];
      p[0] = static_cast<uint8_t>(px.r * 255);
      p[1] = static_cast<uint8_t>(px.g * 255);
      p[2] = static_cast<uint8_t>(px.b * 255);
      p[3] = 255;
    }
  }
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = tex;
  sprite->name = tex->name;
  return sprite;
}

}  // namespace

// An app-open advert that the caller owns. It must live in a shared_ptr, as loadAppOpen creates
// it, because showAppOpen calls shared_from_this to keep it alive while its view is up.
class HouseAdSdk::HouseAppOpen final : public AppOpenAd, public std::enable_shared_from_this<HouseAppOpen> {
 public:
  HouseAppOpen(HouseAdSdk* sdk, HouseAdCreative creative, std::string unitId)
      : sdk_(sdk), alive_(sdk->lifetime()), creative(std::move(creative)), unitId(std::move(unitId)) {}
  // The expiry test comes first and short-circuits, so sdk_ is not dereferenced once the SDK is
  // gone. The handler is copied before the call, so it may replace itself or drop the advert while
  // it runs.
  void show() override {
    if (alive_.expired() || !sdk_->showAppOpen(*this)) {
      AdError e{.code = 1, .message = "the advert cannot be drawn now"};
      if (auto fn = onFailedToShow) fn(e);
    }
  }
  HouseAdSdk* sdk_;
  // Guards sdk_: the raw pointer may be used only while this has not expired.
  std::weak_ptr<const char> alive_;
  HouseAdCreative creative;
  std::string unitId;
  // Set by showAppOpen when a view is really created; one loaded advert can be shown once.
  bool used = false;
};

class HouseAdSdk::HouseNative final : public NativeAd {
 public:
  // Reuses a Button already on the view, or adds one. The click handler captures a copy of the
  // headline, so it does not depend on this advert still existing.
  void registerClickableImage(Node* view) override {
    if (!view) return;
    Button* b = view->getOrAddComponent<Button>();
    std::string title = headline;
    b->keep(b->onClick.add([title] { log::info("house native advert opened: ", title); }));
  }
};

// The seed is read from config_, since the parameter has been moved from by then. This needs
// config_ to stay declared before random_ in the class.
HouseAdSdk::HouseAdSdk(HouseAdConfig config) : config_(std::move(config)), random_(config_.seed) {}

HouseAdSdk::~HouseAdSdk() {
  if (Node* n = root_.get()) n->destroy();
}

// Removes the previous canvas before making a new one. A null host only detaches: root_ stays
// empty, and showing a loaded advert then fails with "no window to draw in".
void HouseAdSdk::attach(Node* host) {
  if (Node* old = root_.get()) old->destroy();
  root_.reset();
  if (!host) return;
  Node* n = host->createChild("HouseAds");
  n->addComponent<RectTransform>();
  auto* canvas = n->addComponent<Canvas>();
  canvas->sortingOrder = kAdvertSortingOrder;
  root_ = n;
}

void HouseAdSdk::notifyAppState(AppState s) {
  if (appState_) appState_(s);
}

// Without an engine fn has already run when this returns, so callers must bring their state up to
// date before calling.
void HouseAdSdk::later(std::function<void()> fn) {
  if (!Engine::exists()) {
    fn();
    return;
  }
  // A negative latency counts as zero.
  const double delay = config_.loadLatency > 0 ? config_.loadLatency : 0.0;
  Engine::current().scheduler().after(this, delay, std::move(fn), TimeMode::Unscaled);
}

// With failFirstLoads = 2, loads 1 and 2 fail and load 3 is the first to depend on fillRate. Rates
// of 1 and above or 0 and below are settled without drawing from random_, which leaves its
// sequence to pickCreative.
bool HouseAdSdk::filled(int nth) {
  if (nth <= config_.failFirstLoads) return false;
  if (config_.fillRate >= 1.f) return true;
  if (config_.fillRate <= 0.f) return false;
  return random_.value() < config_.fillRate;
}

// The configured list wins, then the source's list, then one built-in card, so there is always
// something to draw. fromSource is declared outside the branch because list may point to it until
// the return.
HouseAdCreative HouseAdSdk::pickCreative() {
  std::vector<HouseAdCreative> fromSource;
  const std::vector<HouseAdCreative>* list = &config_.creatives;
  if (list->empty() && creativeSource_) {
    fromSource = creativeSource_();
    list = &fromSource;
  }
  if (list->empty()) return {.title = "Railbeat", .subtitle = "Tap to the beat", .color = 0x3a7bd5};
  const int i = random_.range(0, static_cast<int>(list->size()));
  return (*list)[static_cast<size_t>(i)];
}

// The configured revenue is filled in for every event, including loads and failed shows, so its
// presence alone does not mean an impression took place.
AdInfo HouseAdSdk::info(AdFormat format, const std::string& unitId, const std::string& placement) const {
  return {.adUnitId = unitId,
          .networkName = "House",
          .placement = placement,
          .format = format,
          .revenue = config_.revenuePerImpression};
}

void HouseAdSdk::initialize(const std::string& sdkKey) {
  if (sdkKey.empty()) log::warn("house adverts: no SDK key is configured; serving house adverts anyway");
  // The callback is looked up when the delayed work runs, not when it is queued.
  later([this] {
    if (onInitialized_) onInitialized_();
  });
}

// Moves one Kind from idle to loading, then to ready or back to idle. A request during loading is
// dropped, so the load in progress reports once. Capturing k by reference works because the
// records passed in are members of this object.
void HouseAdSdk::load(Kind& k, const std::string& unitId) {
  if (k.loading) return;
  // An advert already in stock is announced again without counting a load or choosing another
  // creative. ready is tested once more inside the callback, as a show may have used the advert up
  // in the meantime.
  if (k.ready) {
    later([this, &k, unitId] {
      if (k.ready && k.events.loaded) k.events.loaded(info(k.format, unitId, {}));
    });
    return;
  }
  k.loading = true;
  const int nth = ++k.loads;
  later([this, &k, unitId, nth] {
    // Cleared before either event fires, so a handler may ask for the next load straight away.
    k.loading = false;
    if (filled(nth)) {
      // Set before the loaded event, so its handler can already show the advert.
      k.ready = true;
      k.creative = pickCreative();
      if (verbose_) log::debug("house adverts: ", adFormatName(k.format), " loaded: ", k.creative.title);
      if (k.events.loaded) k.events.loaded(info(k.format, unitId, {}));
    } else {
      if (verbose_) log::debug("house adverts: ", adFormatName(k.format), " not filled");
      if (k.events.loadFailed) k.events.loadFailed(AdError{.code = 204, .message = "No fill"});
    }
  });
}

// Draws the loaded advert, or reports through displayFailed why it cannot. The reasons are tested
// in a fixed order, so a missing load is named even when there is no canvas either.
void HouseAdSdk::show(Kind& k, const std::string& unitId, const std::string& placement) {
  const AdInfo i = info(k.format, unitId, placement);
  if (!k.ready || !root_ || view_) {
    const char* why = !k.ready ? "no advert is loaded"
                      : !root_ ? "no window to draw in"
                               : "another advert is on screen";
    AdError e{.code = -23, .message = why};
    auto fail = [this, &k, e, i] {
      if (k.events.displayFailed) k.events.displayFailed(e, i);
    };
    // With an engine the failure arrives on the next frame, so the caller's handler does not run
    // inside its own show call.
    if (Engine::exists())
      Engine::current().scheduler().nextFrame(this, fail);
    else
      fail();
    return;
  }
  // The advert is spent only past the checks above: one refused because another is on screen stays
  // ready for a later show.
  k.ready = false;
  Node* n = root_->createChild(std::string("Advert_") + adFormatName(k.format));
  n->addComponent<RectTransform>()->stretch();
  const bool isRewarded = k.format == AdFormat::Rewarded;
  auto* view = n->addComponent<HouseAdView>(isRewarded ? HouseAdKind::Rewarded : HouseAdKind::Interstitial, k.creative,
                                            isRewarded ? config_.rewardedSeconds : config_.interstitialSeconds);
  view_ = view;
  std::weak_ptr<const char> alive = lifetime();
  // The view fires onShown from start, not from awake, which is why these handlers can be attached
  // after addComponent.
  view->onShown = [this, alive, &k, i] {
    if (alive.expired()) return;
    if (k.events.displayed) k.events.displayed(i);
    if (k.events.revenuePaid) k.events.revenuePaid(i);
  };
  view->onRewarded = [this, alive, &k, i] {
    if (!alive.expired() && k.events.rewardReceived) k.events.rewardReceived(i);
  };
  view->onClosed = [this, alive, &k, i] {
    if (alive.expired()) return;
    // Reset before the hidden event, so its handler may show another advert at once.
    view_.reset();
    if (k.events.hidden) k.events.hidden(i);
  };
}

// ---------------------------------------------------------------- banner

void HouseAdSdk::createBanner(const std::string& unitId, uint32_t backgroundRgb) {
  // There is one banner whatever the unit id. Destroying the old one also ends its auto-refresh,
  // so refreshing must be started again after this call.
  destroyBanner(unitId);
  banner_.unitId = unitId;
  banner_.background = backgroundRgb;
  // Without a canvas only the id and colour are kept. attach does not build the banner later, so
  // createBanner has to be called again.
  if (!root_) return;
  Node* n = houseads::rectNode(root_.get(), "Banner", 0, 0, 1, 0, 0, 85, 0, 170);
  auto* bg = n->addComponent<Image>();
  bg->color = Color::hex(backgroundRgb);
  // Starts hidden; showBanner makes it visible and reports the first impression.
  n->setActive(false);
  n->setAsFirstSibling();  // under any full-screen advert
  banner_.node = n;
  fillBanner();
}

// Rebuilds only the "Content" child, so the strip keeps its background and visibility when the
// creative changes.
void HouseAdSdk::fillBanner() {
  Node* n = banner_.node.get();
  if (!n) return;
  if (Node* old = n->find("Content")) old->destroy();
  const HouseAdCreative c = pickCreative();
  // Stretched over the strip with a negative size: 20 px stay free left and right, 10 px above and
  // below.
  Node* content = houseads::rectNode(n, "Content", 0, 0, 1, 1, 0, 0, -40, -20);
  Node* chip = houseads::rectNode(content, "Chip", 0, 0.5f, 0, 0.5f, 60, 0, 100, 100);
  auto* chipImage = chip->addComponent<Image>();
  chipImage->color = Color::hex(c.color);
  chipImage->cornerRadius = 24;
  chipImage->raycastTarget = false;
  houseads::label(chip, "Note", "\xE2\x99\xAA", 64, true);
  // Between the chip (140 px from the left) and the badge (110 px from the right).
  Node* textBox = houseads::rectNode(content, "Title", 0, 0, 1, 1, 15, 0, -250, 0);
  Text* t =
      houseads::label(textBox, "Text", c.title + "  \xC2\xB7  " + c.subtitle + "  \xE2\x80\x94  play now", 44, true);
  t->alignment = TextAnchor::MiddleLeft;
  t->wrap = false;
  Node* badge = houseads::rectNode(content, "Badge", 1, 0.5f, 1, 0.5f, -40, 0, 80, 50);
  auto* badgeImage = badge->addComponent<Image>();
  badgeImage->color = Color::hex(0xffd54a);
  badgeImage->cornerRadius = 12;
  badgeImage->raycastTarget = false;
  houseads::label(badge, "Text", "AD", 30, true)->color = Color::hex(0x1b1b1b);
}

void HouseAdSdk::showBanner(const std::string& unitId) {
  Node* n = banner_.node.get();
  if (!n) return;
  const bool wasVisible = n->activeSelf();
  n->setActive(true);
  // Revenue is tied to the change from hidden to visible; repeated calls on a visible banner
  // report nothing more.
  if (!wasVisible && bannerRevenue_) bannerRevenue_(info(AdFormat::Banner, unitId, banner_.placement));
}

void HouseAdSdk::hideBanner(const std::string&) {
  if (Node* n = banner_.node.get()) n->setActive(false);
}

void HouseAdSdk::destroyBanner(const std::string&) {
  if (Node* n = banner_.node.get()) n->destroy();
  banner_.node.reset();
  banner_.refreshing = false;
  // Makes a refresh timer that is still pending do nothing when it fires.
  ++banner_.refreshToken;
}

void HouseAdSdk::startBannerAutoRefresh(const std::string&) {
  if (banner_.refreshing) return;
  banner_.refreshing = true;
  scheduleBannerRefresh();
}

// The flag alone would not be enough: after a stop and a quick start it is true again, and the old
// timer would carry on beside the new one. A timer holding token 0 gives up once the token is 1.
void HouseAdSdk::stopBannerAutoRefresh(const std::string&) {
  banner_.refreshing = false;
  ++banner_.refreshToken;
}

// Each timer runs once and queues its successor. An interval of zero or less, or no engine, means
// no refresh at all.
void HouseAdSdk::scheduleBannerRefresh() {
  if (!Engine::exists() || config_.bannerRefreshSeconds <= 0) return;
  const int token = banner_.refreshToken;
  Engine::current().scheduler().after(
      this, config_.bannerRefreshSeconds,
      [this, token] {
        if (token != banner_.refreshToken || !banner_.refreshing) return;
        fillBanner();
        // A hidden banner still gets a new creative, but no impression is reported for it.
        if (Node* n = banner_.node.get(); n && n->activeSelf() && bannerRevenue_)
          bannerRevenue_(info(AdFormat::Banner, banner_.unitId, banner_.placement));
        scheduleBannerRefresh();
      },
      TimeMode::Unscaled);
}

// ---------------------------------------------------------------- app-open and native

void HouseAdSdk::initializeAppOpen(std::function<void()> onComplete) {
  later([fn = std::move(onComplete)] {
    if (fn) fn();
  });
}

// Each call yields its own advert, with no ready or loading state, so loads may overlap. The error
// passed to done is a local object, valid only during that call.
void HouseAdSdk::loadAppOpen(const std::string& unitId, bool,
                             std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)> done) {
  const int nth = ++appOpenLoads_;
  later([this, unitId, nth, done = std::move(done)] {
    if (!done) return;
    if (!filled(nth)) {
      AdError e{.code = 3, .message = "No fill"};
      done(nullptr, &e);
      return;
    }
    done(std::make_shared<HouseAppOpen>(this, pickCreative(), unitId), nullptr);
  });
}

// Returns false without marking the advert used when there is no canvas or another view is up, so
// the same advert can be tried again.
bool HouseAdSdk::showAppOpen(HouseAppOpen& ad) {
  if (!root_ || view_ || ad.used) return false;
  ad.used = true;
  Node* n = root_->createChild("Advert_APP_OPEN");
  n->addComponent<RectTransform>()->stretch();
  auto* view = n->addComponent<HouseAdView>(HouseAdKind::AppOpen, ad.creative, config_.appOpenSeconds);
  view_ = view;
  // Held by the view's handlers, this keeps the advert alive even if the caller lets go of it
  // while it is on screen.
  std::shared_ptr<HouseAppOpen> self = ad.shared_from_this();
  const AdInfo i = info(AdFormat::AppOpen, ad.unitId, {});
  view->onShown = [self, i] {
    // Copies: a handler may drop the last reference to the advert.
    if (auto fn = self->onShown) fn();
    if (auto fn = self->onImpression) fn();
    if (auto fn = self->onPaid) fn(i);
  };
  std::weak_ptr<const char> alive = lifetime();
  view->onClosed = [this, alive, self] {
    // Only the SDK's own state depends on the token; the advert's onClosed is called even after
    // the SDK has gone.
    if (!alive.expired()) view_.reset();
    if (auto fn = self->onClosed) fn();
  };
  return true;
}

// Counts its loads apart from the other formats, so failFirstLoads applies to native adverts on
// their own.
void HouseAdSdk::loadNative(const std::string&, std::function<void(std::shared_ptr<NativeAd>, const AdError*)> done) {
  const int nth = ++nativeLoads_;
  later([this, nth, done = std::move(done)] {
    if (!done) return;
    if (!filled(nth)) {
      AdError e{.code = 3, .message = "No fill"};
      done(nullptr, &e);
      return;
    }
    auto ad = std::make_shared<HouseNative>();
    const HouseAdCreative c = pickCreative();
    ad->headline = c.title;
    ad->body = c.subtitle;
    ad->images.push_back(artSprite(c));
    done(ad, nullptr);
  });
}

}  // namespace rb
