/*
 * Plays the built-in adverts through a real scene, moving time forward in fixed frames and
 * collecting callbacks as strings in one ordered list. A test loads a format, lets its latency
 * pass, shows it and then checks the callback order together with the view on screen. Showing
 * needs both a finished load and a node to draw on, which make attaches unless told not to.
 * Rewarded and interstitial adverts share one set of handlers; banners, app-open and native
 * adverts bring their own callbacks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/SceneFixture.h"
#include "platform/scene/Ui.h"
#include "platform/sdk/HouseAdSdk.h"

namespace rb::test {
namespace {

class HouseAdSdkTest : public SceneFixture {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    Time::reset();
    Screen::set(540, 960);
    SceneFixture::SetUp();
  }
  void TearDown() override {
    // The adverts draw under a node of the scene, so they are released before the scene is torn
    // down.
    house.reset();
    SceneFixture::TearDown();
    Time::reset();
    log::setQuiet(false);
  }
  // Calling it again replaces the previous instance but leaves the collected log as it is. With
  // attach false the adverts can load but have no node to be drawn on.
  void make(HouseAdConfig c, bool attach = true) {
    house = std::make_unique<HouseAdSdk>(std::move(c));
    if (attach) house->attach(entry->createNode("Overlay"));
    AdFullscreenEvents e;
    e.loaded = [this](const AdInfo&) { log.push_back("loaded"); };
    e.loadFailed = [this](const AdError&) { log.push_back("failed"); };
    e.displayed = [this](const AdInfo& i) { log.push_back("displayed:" + i.placement); };
    e.displayFailed = [this](const AdError&, const AdInfo&) { log.push_back("displayFailed"); };
    e.hidden = [this](const AdInfo&) { log.push_back("hidden"); };
    e.rewardReceived = [this](const AdInfo&) { log.push_back("reward"); };
    e.revenuePaid = [this](const AdInfo& i) { log.push_back("revenue:" + i.networkName); };
    house->setRewardedEvents(e);
    house->setInterstitialEvents(e);
  }
  // Runs 20 frames of 0.05 seconds for each second, so 0.2 gives 4 frames. Adding 0.5 rounds to
  // the nearest frame, since a product a hair below a whole number would otherwise lose one.
  void seconds(double s) { frames(static_cast<int>(s * 20 + 0.5), 0.05f); }
  // A latency of 0.1 seconds means that the usual seconds(0.2) after a load is enough for its
  // answer.
  static HouseAdConfig quick() {
    HouseAdConfig c;
    c.loadLatency = 0.1f;
    return c;
  }
  std::unique_ptr<HouseAdSdk> house;
  std::vector<std::string> log;
};

TEST_F(HouseAdSdkTest, LoadsTakeTheirLatencyAndFailAsConfigured) {
  struct Case {
    float fill;
    int failFirst;
    std::vector<std::string> outcomes;
  };
  // With fill rate 1 the first two loads fail because they were told to and the third succeeds;
  // with fill rate 0 nothing loads; with neither set each load succeeds.
  for (const Case& c : {Case{1, 2, {"failed", "failed", "loaded"}}, Case{0, 0, {"failed", "failed", "failed"}},
                        Case{1, 0, {"loaded", "loaded", "loaded"}}}) {
    SCOPED_TRACE(c.fill + c.failFirst);
    HouseAdConfig cfg;
    cfg.fillRate = c.fill;
    cfg.failFirstLoads = c.failFirst;
    cfg.loadLatency = 1;
    make(cfg);
    log.clear();
    house->loadRewarded("rv");
    seconds(0.9);
    EXPECT_TRUE(log.empty());   // still loading
    house->loadRewarded("rv");  // a load in flight is not doubled
    // Now 1.1 seconds have passed since the first call, just over the latency of 1. A single
    // outcome shows that the second call started no load of its own.
    seconds(0.2);
    ASSERT_EQ(log.size(), 1u);
    for (int i = 1; i < 3; ++i) {
      house->loadRewarded("rv");
      seconds(1.1);
    }
    EXPECT_EQ(log, c.outcomes);
    EXPECT_EQ(house->isRewardedReady("rv"), c.outcomes.back() == "loaded");
  }
}

TEST_F(HouseAdSdkTest, ClosingARewardedAdvertBeforeItsCountdownEndsForfeitsTheReward) {
  make(quick());
  house->loadRewarded("rv");
  seconds(0.2);
  house->showRewarded("rv", "Add_Hp");
  seconds(2);
  HouseAdView* view = house->currentView();
  ASSERT_NE(view, nullptr);
  // Three seconds left after two have passed, so the whole countdown is five.
  EXPECT_EQ(view->countdownText(), "3 s");
  view->closeButton()->press();
  // Runs well past the moment the countdown would have ended, so a reward given late by a closed
  // advert would show up in the log.
  seconds(6);
  EXPECT_EQ(log, (std::vector<std::string>{"loaded", "displayed:Add_Hp", "revenue:House", "hidden"}));
  EXPECT_EQ(house->currentView(), nullptr);
  EXPECT_FALSE(house->isRewardedReady("rv"));  // used up
}

TEST_F(HouseAdSdkTest, InterstitialCanBeClosedOnlyAfterItsThreeSecondCountdown) {
  make(quick());
  house->loadInterstitial("inter");
  seconds(0.2);
  house->showInterstitial("inter", "Death_Return_Settle");
  seconds(1);
  HouseAdView* view = house->currentView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->countdownText(), "2 s");  // in the words of every advert
  EXPECT_FALSE(view->closeVisible());
  // Closing from code during the countdown has no effect, just as the hidden button promises.
  view->close();
  // 1 + 1.5 = 2.5 seconds, still inside the countdown; the next 0.6 brings it to 3.1 and the
  // button appears.
  seconds(1.5);
  EXPECT_EQ(house->currentView(), view);  // still there
  EXPECT_FALSE(view->closeVisible());
  seconds(0.6);
  EXPECT_TRUE(view->closeVisible());
  seconds(10);
  EXPECT_EQ(house->currentView(), view);  // waits for the player

  // A real click on the button, through the event system.
  Rect r = view->closeButton()->node()->rectTransform()->canvasRect();
  // The canvas is 1080 units wide on a screen of 540 pixels, so the centre of the button is halved
  // to get the input position.
  Vec2 at = Vec2{r.x + r.w / 2, r.y + r.h / 2} * 0.5f;
  // Press and release fall in different frames, so the event system sees the button go down before
  // it comes up.
  Input::press(at);
  frames();
  Input::release(at);
  frames(2);
  EXPECT_EQ(house->currentView(), nullptr);
  EXPECT_EQ(log.back(), "hidden");
  EXPECT_EQ(std::count(log.begin(), log.end(), "reward"), 0);
}

TEST_F(HouseAdSdkTest, ShowingWithNothingLoadedOrNoWindowFailsToDisplay) {
  make(quick(), /*attach=*/false);
  house->showRewarded("rv", "Add_Hp");
  house->loadRewarded("rv");
  seconds(0.2);
  house->showRewarded("rv", "Add_Hp");  // loaded, but nowhere to draw
  frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"displayFailed", "loaded", "displayFailed"}));
}

TEST_F(HouseAdSdkTest, BannerStripSitsAtTheBottomAndReportsRevenueWhenShown) {
  make(quick());
  int paid = 0;
  // The comparison adds 1 for banner revenue and 0 for any other format, so the final 1 means one
  // banner payment.
  house->setBannerRevenueCallback([&](const AdInfo& i) { paid += i.format == AdFormat::Banner; });
  house->createBanner("banner", 0x000000);
  Node* strip = house->bannerNode();
  ASSERT_NE(strip, nullptr);
  EXPECT_FALSE(strip->activeSelf());
  house->showBanner("banner");
  frames();
  EXPECT_TRUE(strip->activeInHierarchy());
  // The strip spans the full canvas width, 170 units high, starting at the bottom edge where y is
  // 0.
  EXPECT_EQ(strip->rectTransform()->canvasRect(), (Rect{0, 0, 1080, 170}));
  EXPECT_EQ(paid, 1);
  house->hideBanner("banner");
  EXPECT_FALSE(strip->activeSelf());
  house->destroyBanner("banner");
  EXPECT_EQ(house->bannerNode(), nullptr);
}

TEST_F(HouseAdSdkTest, AppOpenCardShowsOnceAndClosesByItself) {
  HouseAdConfig cfg = quick();
  cfg.appOpenSeconds = 2;
  make(cfg);
  std::shared_ptr<AppOpenAd> ad;
  house->loadAppOpen("open", true, [&](std::shared_ptr<AppOpenAd> a, const AdError*) { ad = std::move(a); });
  seconds(0.2);
  ASSERT_TRUE(ad);
  std::vector<std::string> events;
  ad->onShown = [&] { events.push_back("shown"); };
  ad->onClosed = [&] {
    events.push_back("closed");
    ad.reset();  // the owner drops it from inside its own handler
  };
  ad->onFailedToShow = [&](const AdError&) { events.push_back("failed"); };
  // A second owner keeps the advert alive after onClosed has dropped ad, so that it can be asked
  // to show again below.
  auto again = ad;
  ad->show();
  seconds(1);
  ASSERT_NE(house->currentView(), nullptr);
  EXPECT_EQ(house->currentView()->kind(), HouseAdKind::AppOpen);
  EXPECT_EQ(house->currentView()->countdownText(), "1 s");
  // 2.1 seconds in all, past the configured 2, so the card has closed without a click.
  seconds(1.1);
  EXPECT_EQ(house->currentView(), nullptr);
  again->show();  // an app-open advert is good for one showing
  EXPECT_EQ(events, (std::vector<std::string>{"shown", "closed", "failed"}));
}

TEST_F(HouseAdSdkTest, NativeAdvertCarriesArtForOneOfTheGamesSongs) {
  HouseAdConfig cfg = quick();
  // With a single creative the choice is certain, and the headline and body can be compared
  // exactly.
  cfg.creatives = {{.title = "Neon Rails", .subtitle = "Synth Crew", .color = 0x12b886}};
  make(cfg);
  std::shared_ptr<NativeAd> ad;
  house->loadNative("native", [&](std::shared_ptr<NativeAd> a, const AdError*) { ad = std::move(a); });
  seconds(0.2);
  ASSERT_TRUE(ad);
  EXPECT_EQ(ad->headline, "Neon Rails");
  EXPECT_EQ(ad->body, "Synth Crew");
  ASSERT_EQ(ad->images.size(), 1u);
  ASSERT_TRUE(ad->images[0]->texture);
  // 128 by 128 pixels at four bytes each, 65536 bytes.
  EXPECT_EQ(ad->images[0]->texture->rgba.size(), 128u * 128u * 4u);
}

}  // namespace
}  // namespace rb::test
