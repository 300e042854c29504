/*
 * Exercises the ad service against the scripted SDK from AdFixture, covering load retries, advert
 * expiry, replaced handlers, banners and revenue reports. Load results are queued before start(),
 * because InitAD inside it issues the first loads; a format with nothing queued stays pending
 * until resolveLoad answers it. Two kinds of time are kept apart: seconds() runs engine frames and
 * so drives the retry delays, while the fixture's utc value is the time the service uses to judge
 * an app-open advert's age. Outcomes are read from what the SDK and hooks recorded and from the
 * service's own fields.
 */
#include "AdTestHooks.h"

namespace rb::test {
namespace {

using ADUtilityTest = AdFixture;

TEST_F(ADUtilityTest, FailedLoadsBackOffDoublingToSixtyFourSecondsAndASuccessResetsTheCount) {
  // Seven failures and then a success make eight loads. The waits between them add up to 2 + 4 + 8
  // + 16 + 32 + 64 + 64 = 190 s, which fits in the 200 s run below.
  sdk.rewarded.queued = {false, false, false, false, false, false, false, true};
  start();
  seconds(200);

  const auto& t = sdk.rewarded.loadTimes;
  ASSERT_EQ(t.size(), 8u);
  // The delay is 2 to the power of the failure count, held at 64: the sixth failure gives 64, and
  // the seventh, which would give 128, still gives 64. The 0.06 tolerance allows a retry to land
  // one 0.05 s frame late.
  const double expected[] = {2, 4, 8, 16, 32, 64, 64};
  for (size_t i = 0; i < 7; ++i) EXPECT_NEAR(t[i + 1] - t[i], expected[i], 0.06) << "after failure " << i + 1;
  EXPECT_EQ(service->rewardedRetryAttempt, 0);
  EXPECT_TRUE(service->IsRewardeAdCanShow());

  // After a success the next failure waits 2 s again, not 64.
  sdk.rewarded.queued = {false, true};
  service->ShowRewardedAd(RewardADScene::Add_Hp, {}, {}, {}, {});
  ASSERT_TRUE(sdk.hide(AdFormat::Rewarded));
  // Copied now because t refers to the SDK's own list, which keeps growing. Closing the advert has
  // just requested load nine, which took the queued failure, so the retry is load ten.
  const double failedAt = t.back();
  seconds(3);
  ASSERT_EQ(t.size(), 10u);
  EXPECT_NEAR(t.back() - failedAt, 2, 0.06);
}

TEST_F(ADUtilityTest, InterstitialLoadFailuresBackOffOnTheirOwnCounter) {
  sdk.interstitial.queued = {false, false, false, true};
  start();
  seconds(20);
  const auto& t = sdk.interstitial.loadTimes;
  ASSERT_EQ(t.size(), 4u);
  EXPECT_NEAR(t[1] - t[0], 2, 0.06);
  EXPECT_NEAR(t[2] - t[1], 4, 0.06);
  EXPECT_NEAR(t[3] - t[2], 8, 0.06);
  EXPECT_EQ(service->interstitialRetryAttempt, 0);
  // Nothing is queued for rewarded, so that load is still pending and its counter must not have
  // moved.
  EXPECT_EQ(service->rewardedRetryAttempt, 0);
}

TEST_F(ADUtilityTest, AppOpenAdvertIsShownUntilItIsFourHoursOld) {
  struct Case {
    double age;
    bool shown;
  };
  // The limit is exclusive: 3 h 59 min (14340 s) is still shown, exactly 4 h (14400 s) is already
  // stale.
  for (Case c : {Case{3 * 3600 + 59 * 60, true}, Case{4 * 3600, false}, Case{5 * 3600, false}}) {
    SCOPED_TRACE(c.age);
    AdScriptedSdk local;
    local.queuedAppOpen = {true};
    start(&local);
    // The queued result completes the load inside start(), so the present utc is the time the
    // advert's age counts from.
    const double loadedAt = utc;
    ASSERT_TRUE(service->ad);
    utc = loadedAt + c.age;
    EXPECT_EQ(service->IsOpenAdAvailable(), c.shown);
    bool dismissed = false, failed = false;
    service->ShowAdIfAvailable([&] { dismissed = true; }, [&] { failed = true; });
    EXPECT_EQ(local.appOpenShows, c.shown ? 1 : 0);
    if (c.shown) {
      local.shownAppOpen();
      EXPECT_TRUE(service->isShowingAd);
      local.closeAppOpen();
      EXPECT_TRUE(dismissed);
      EXPECT_FALSE(service->isShowingAd);
      EXPECT_EQ(local.appOpenLoads, 2);  // reloaded after the close
    } else {
      // A stale advert is not shown and its caller hears nothing.
      EXPECT_FALSE(dismissed || failed);
      // The next load replaces it.
      local.queuedAppOpen = {true};
      service->LoadOpenAd();
      // utc is still hours past the first load, so this holds only if the new advert brought its
      // own load time.
      EXPECT_TRUE(service->IsOpenAdAvailable());
    }
    // The service points at this iteration's SDK, so it has to go before local does. utc is then
    // wound back to give the next case the same starting time.
    Node::destroyImmediate(service->node());
    service = nullptr;
    utc = loadedAt;
  }
}

TEST_F(ADUtilityTest, AppOpenAdvertThatFailsToShowIsDroppedReloadedAndReported) {
  sdk.queuedAppOpen = {true};
  start();
  bool dismissed = false, failed = false;
  service->ShowAdIfAvailable([&] { dismissed = true; }, [&] { failed = true; });
  sdk.failAppOpen("window lost");
  EXPECT_TRUE(failed);
  EXPECT_FALSE(dismissed);
  // The queue held one result, so the reload is still pending and no advert has taken the dropped
  // one's place.
  EXPECT_FALSE(service->ad);
  EXPECT_EQ(sdk.appOpenLoads, 2);
  EXPECT_EQ(sdk.appOpenUnits.back(), "open-unit");
}

TEST_F(ADUtilityTest, ComingBackToTheForegroundDuringTheStartUpLoadingScreenShowsNoAppOpenAdvert) {
  sdk.queuedAppOpen = {true};
  start();
  ASSERT_TRUE(service->IsOpenAdAvailable());

  hooks.initLoading = true;
  sdk.changeAppState(AppState::Foreground);
  EXPECT_EQ(sdk.appOpenShows, 0);
  EXPECT_EQ(hooks.count("Ads_Splash"), 0);

  hooks.initLoading = false;
  sdk.changeAppState(AppState::Background);
  EXPECT_EQ(sdk.appOpenShows, 0);
  sdk.changeAppState(AppState::Foreground);
  EXPECT_EQ(sdk.appOpenShows, 1);
  EXPECT_EQ(hooks.events.back(), "Ads_Splash:AdSplashBack");

  // Not a second time while it is on screen.
  sdk.shownAppOpen();
  sdk.changeAppState(AppState::Foreground);
  EXPECT_EQ(sdk.appOpenShows, 1);
}

TEST_F(ADUtilityTest, ASecondRewardedRequestReplacesTheHandlersOfTheFirst) {
  sdk.rewarded.queued = {true, true};
  start();
  std::vector<std::string> calls;
  auto rec = [&](std::string tag) {
    // The tag is captured by value because rec's parameter is gone by the time the SDK calls the
    // handler.
    return [&calls, tag](RewardADScene s) { calls.push_back(tag + ":" + std::string(ToString(s))); };
  };
  service->ShowRewardedAd(RewardADScene::Add_Hp, rec("display1"), rec("fail1"), rec("hide1"), rec("reward1"));
  service->ShowRewardedAd(RewardADScene::Death_Resurrection, rec("display2"), rec("fail2"), rec("hide2"),
                          rec("reward2"));
  // The first request took the loaded advert; the second finds none and fails to display.
  EXPECT_EQ(sdk.rewarded.shows, (std::vector<std::string>{"Add_Hp", "Death_Resurrection"}));
  sdk.display(AdFormat::Rewarded);
  sdk.reward();
  sdk.hide(AdFormat::Rewarded);
  // The display, reward and close belong to the first advert but reach the second request's
  // handlers. No tag ending in 1 may appear, since one set of handlers is held at a time.
  EXPECT_EQ(calls, (std::vector<std::string>{"fail2:Death_Resurrection", "display2:Death_Resurrection",
                                             "reward2:Death_Resurrection", "hide2:Death_Resurrection"}));
  EXPECT_TRUE(hooks.inAD);
  EXPECT_EQ(hooks.count("RvAdsNum"), 1);
}

TEST_F(ADUtilityTest, InterstitialShowsOnlyWhenReadyWithItsPlacementName) {
  start();
  int hidden = 0;
  service->ShowInterstitial(InterstitialADScene::Death_Return_Settle, {}, {}, [&](InterstitialADScene) { ++hidden; });
  // An interstitial that is not ready does not reach the SDK, unlike the second rewarded request
  // above, whose show call was recorded and then failed.
  EXPECT_TRUE(sdk.interstitial.shows.empty());
  ASSERT_TRUE(sdk.resolveLoad(AdFormat::Interstitial, true));
  service->ShowInterstitial(InterstitialADScene::Game_Success_Return_Settle, {}, {}, [&](InterstitialADScene s) {
    hidden += s == InterstitialADScene::Game_Success_Return_Settle;
  });
  EXPECT_EQ(sdk.interstitial.shows, (std::vector<std::string>{"Game_Success_Return_Settle"}));
  sdk.hide(AdFormat::Interstitial);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(sdk.interstitial.loadTimes.size(), 2u);  // reloaded on close
}

TEST_F(ADUtilityTest, BannerIsBuiltFreshOnEveryShowAndDestroyedOnHide) {
  start();
  EXPECT_EQ(sdk.banner.extras.at("allow_pause_auto_refresh_immediately"), "true");
  EXPECT_FALSE(sdk.verbose);
  service->ShowBanner();
  EXPECT_TRUE(sdk.banner.visible);
  EXPECT_TRUE(sdk.banner.autoRefresh);
  EXPECT_EQ(sdk.banner.background, 0x000000u);
  // Built from the product name "Rail beat Demo" with its spaces turned into underscores, plus a
  // fixed suffix.
  EXPECT_EQ(sdk.banner.placement, "Rail_beat_Demo_Banner_Placement");
  service->HideBanner();
  EXPECT_FALSE(sdk.banner.created || sdk.banner.visible || sdk.banner.autoRefresh);
  service->ShowBanner();
  EXPECT_EQ(sdk.banner.creations, 2);
}

// The revenue goes to the crash-reporting SDK once its dependency check has passed
// (CrashReportingUtility::app), and not while it is still running or after it failed.
TEST_F(ADUtilityTest, RevenueIsReportedOnlyWhileTheCrashReportingSdkIsReady) {
  start();
  entry->createNode("CrashReporting")->addComponent<CrashReportingUtility>();
  sdk.payRevenue(AdFormat::Rewarded, 0.5);  // the check is still running
  crash.complete(DependencyStatus::UnavailableMissing);
  sdk.payRevenue(AdFormat::Rewarded, 0.5);
  EXPECT_TRUE(crash.events.empty());

  CrashReportingUtility::OnDependencyStatus(DependencyStatus::Available);
  sdk.payRevenue(AdFormat::Banner, 0.25);
  // One event, not three: revenue paid before the SDK was ready is dropped, not kept and sent
  // later.
  ASSERT_EQ(crash.events.size(), 1u);
  EXPECT_EQ(crash.events[0].name, "ad_impression");
  EXPECT_EQ(crash.events[0].params, (AnalyticsProperties{{"ad_platform", std::string("Scripted")},
                                                         {"ad_source", std::string("ScriptedNetwork")},
                                                         {"ad_unit_name", std::string("banner")},
                                                         {"ad_format", std::string("BANNER")},
                                                         {"value", 0.25},
                                                         {"currency", std::string("USD")}}));
  crash.app.SetReady(false);
}

}  // namespace
}  // namespace rb::test
