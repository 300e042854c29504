/*
 * Plays an advert network in memory: a load takes the front of its queue of outcomes and completes
 * inside the call, or is parked until resolveLoad settles it. Rewarded and interstitial adverts
 * share one state machine: a successful load sets ready, a show trades ready for showing, and hide
 * or displayFail clears showing. App-open and native loads park the caller's completion and later
 * hand it an advert or an error. Callbacks run on the caller's stack, after the state they report
 * has been changed.
 */
#include "platform/sdk/AdScriptedSdk.h"

#include "platform/core/Time.h"
#include "platform/scene/Ui.h"

namespace rb {

void AdScriptedSdk::initialize(const std::string& key) {
  sdkKey = key;
  // With autoInitialize on, the callback fires inside this call, so one set afterwards is not
  // told.
  if (autoInitialize) finishInitialize();
}

void AdScriptedSdk::finishInitialize() {
  initialized = true;
  if (onInitialized_) onInitialized_();
}

AdInfo AdScriptedSdk::info(const Fullscreen& f, AdFormat format) const {
  // lastPlacement_ is shared by both kinds and set by show requests, so it is empty until the
  // first one.
  return {.adUnitId = f.unitId, .networkName = "ScriptedNetwork", .placement = lastPlacement_, .format = format};
}

void AdScriptedSdk::load(Fullscreen& f, AdFormat format, const std::string& unitId) {
  f.unitId = unitId;
  f.loadTimes.push_back(Time::unscaledTime());
  if (!f.queued.empty()) {
    bool ok = f.queued.front();
    // Popped before complete(), so a handler that loads again takes the next outcome: with false,
    // true queued, a retry from loadFailed ends with ready set.
    f.queued.pop_front();
    complete(f, format, ok);
    return;
  }
  ++f.pendingLoads;
}

void AdScriptedSdk::complete(Fullscreen& f, AdFormat format, bool ok) {
  if (ok) {
    f.ready = true;
    if (f.events.loaded) f.events.loaded(info(f, format));
  } else {
    // A failed load also clears the ready left by an earlier success.
    f.ready = false;
    if (f.events.loadFailed) f.events.loadFailed(AdError{.code = 204, .message = "no fill"});
  }
}

bool AdScriptedSdk::resolveLoad(AdFormat format, bool ok) {
  if (format == AdFormat::AppOpen) {
    if (pendingAppOpen_.empty()) return false;
    // Taken off the queue before it runs, so a completion that loads again parks behind the others
    // and is not settled by this call.
    auto done = std::move(pendingAppOpen_.front());
    pendingAppOpen_.pop_front();
    finishAppOpen(std::move(done), ok);
    return true;
  }
  if (format == AdFormat::Native) {
    if (pendingNative_.empty()) return false;
    auto done = std::move(pendingNative_.front());
    pendingNative_.pop_front();
    finishNative(std::move(done), ok);
    return true;
  }
  Fullscreen& f = of(format);
  if (f.pendingLoads == 0) return false;
  // Lowered before the handlers run: with one load waiting, a retry from loadFailed takes the
  // count from 0 back to 1.
  --f.pendingLoads;
  complete(f, format, ok);
  return true;
}

void AdScriptedSdk::showRewarded(const std::string&, const std::string& placement) {
  rewarded.shows.push_back(placement);
  lastPlacement_ = placement;
  // The request is recorded even when it fails, and the error's info already carries the new
  // placement.
  if (!rewarded.ready) {
    if (rewarded.events.displayFailed)
      rewarded.events.displayFailed(AdError{.code = -1, .message = "not ready"}, info(rewarded, AdFormat::Rewarded));
    return;
  }
  // The load is spent here, so another show needs another load. The displayed event waits for
  // display().
  rewarded.ready = false;
  rewarded.showing = true;
}

void AdScriptedSdk::showInterstitial(const std::string&, const std::string& placement) {
  interstitial.shows.push_back(placement);
  lastPlacement_ = placement;
  if (!interstitial.ready) {
    if (interstitial.events.displayFailed)
      interstitial.events.displayFailed(AdError{.code = -1, .message = "not ready"},
                                        info(interstitial, AdFormat::Interstitial));
    return;
  }
  interstitial.ready = false;
  interstitial.showing = true;
}

bool AdScriptedSdk::display(AdFormat format) {
  Fullscreen& f = of(format);
  if (!f.showing) return false;
  // showing stays set, so reward() and hide() can still follow.
  if (f.events.displayed) f.events.displayed(info(f, format));
  return true;
}

bool AdScriptedSdk::displayFail(AdFormat format) {
  Fullscreen& f = of(format);
  if (!f.showing) return false;
  f.showing = false;
  if (f.events.displayFailed) f.events.displayFailed(AdError{.code = -2, .message = "display failed"}, info(f, format));
  return true;
}

bool AdScriptedSdk::reward() {
  if (!rewarded.showing) return false;
  if (rewarded.events.rewardReceived) rewarded.events.rewardReceived(info(rewarded, AdFormat::Rewarded));
  return true;
}

bool AdScriptedSdk::hide(AdFormat format) {
  Fullscreen& f = of(format);
  if (!f.showing) return false;
  // Cleared before the event, so showing reads false inside the hidden handler.
  f.showing = false;
  if (f.events.hidden) f.events.hidden(info(f, format));
  return true;
}

void AdScriptedSdk::payRevenue(AdFormat format, double value) {
  AdInfo i;
  // The banner has no Fullscreen state, so its info is built here from its own placement.
  if (format == AdFormat::Banner) {
    i = AdInfo{.adUnitId = "banner", .networkName = "ScriptedNetwork", .placement = banner.placement, .format = format};
  } else {
    i = info(of(format), format);
  }
  i.revenue = value;
  if (format == AdFormat::Banner) {
    if (bannerRevenue_) bannerRevenue_(i);
  } else if (auto& fn = of(format).events.revenuePaid) {
    fn(i);
  }
}

void AdScriptedSdk::createBanner(const std::string&, uint32_t backgroundRgb) {
  banner.created = true;
  banner.background = backgroundRgb;
  // The count survives destroyBanner: create, destroy, create gives 2.
  ++banner.creations;
}

void AdScriptedSdk::initializeAppOpen(std::function<void()> onComplete) {
  appOpenInitialized = true;
  if (onComplete) onComplete();
}

void AdScriptedSdk::loadAppOpen(const std::string& unitId, bool,
                                std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)> done) {
  ++appOpenLoads;
  appOpenUnits.push_back(unitId);
  if (!queuedAppOpen.empty()) {
    bool ok = queuedAppOpen.front();
    queuedAppOpen.pop_front();
    finishAppOpen(std::move(done), ok);
    return;
  }
  pendingAppOpen_.push_back(std::move(done));
}

void AdScriptedSdk::finishAppOpen(std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)> done, bool ok) {
  // Without a completion no advert is made, though the load was counted.
  if (!done) return;
  if (ok) {
    // Kept here as well, so the test can drive its events after the caller lets go; the next
    // success replaces it.
    lastAppOpen_ = std::make_shared<ScriptedAppOpen>(this);
    done(lastAppOpen_, nullptr);
  } else {
    // Lives on the stack, so the pointer is valid only during the call.
    AdError e{.code = 3, .message = "no fill"};
    done(nullptr, &e);
  }
}

void AdScriptedSdk::ScriptedAppOpen::show() {
  // Counted per advert and across the SDK; onShown comes from shownAppOpen().
  ++shows;
  ++sdk_->appOpenShows;
}

void AdScriptedSdk::shownAppOpen() {
  // The local copy keeps the advert alive while its handler runs, even if that handler loads a
  // replacement.
  if (auto ad = lastAppOpen_; ad && ad->onShown) ad->onShown();
}

void AdScriptedSdk::closeAppOpen() {
  if (auto ad = lastAppOpen_; ad && ad->onClosed) ad->onClosed();
}

void AdScriptedSdk::failAppOpen(const std::string& reason) {
  if (auto ad = lastAppOpen_) {
    AdError e{.code = 1, .message = reason};
    if (ad->onFailedToShow) ad->onFailedToShow(e);
  }
}

void AdScriptedSdk::loadNative(const std::string& unitId,
                               std::function<void(std::shared_ptr<NativeAd>, const AdError*)> done) {
  ++nativeLoads;
  nativeUnits.push_back(unitId);
  if (!queuedNative.empty()) {
    bool ok = queuedNative.front();
    queuedNative.pop_front();
    finishNative(std::move(done), ok);
    return;
  }
  pendingNative_.push_back(std::move(done));
}

void AdScriptedSdk::finishNative(std::function<void(std::shared_ptr<NativeAd>, const AdError*)> done, bool ok) {
  if (!done) return;
  if (ok) {
    // Unlike the app-open advert, no reference is kept: the completion receives the only lasting
    // one.
    auto ad = std::make_shared<ScriptedNative>(this);
    ad->headline = "Scripted native";
    ad->images.push_back(std::make_shared<Sprite>());
    done(ad, nullptr);
  } else {
    AdError e{.code = 3, .message = "no fill"};
    done(nullptr, &e);
  }
}

}  // namespace rb
