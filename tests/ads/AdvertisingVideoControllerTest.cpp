/*
 * Tests the placement front, which sits between the game's screens and the ad service: it decides
 * whether an advert is offered, runs the caller's follow-up, drives the HUD overlay and sends the
 * ad events. The scripted SDK lets a test fire display, reward, close and failure one at a time
 * and check what each one causes. Interstitial spacing follows the manual clock, while loads and
 * the house advert's countdown follow engine frames. The last test swaps in the desktop SDK and
 * plays a whole rewarded advert in the scene.
 */
#include "AdTestHooks.h"
#include "ads/NativeAdView.h"
#include "platform/scene/Ui.h"
#include "platform/sdk/HouseAdSdk.h"

namespace rb::test {
namespace {

class AdvertisingVideoControllerTest : public AdFixture {
 protected:
  // Asks for an interstitial and says whether the SDK was asked to show one; counts follow-ups.
  bool offerInterstitial() {
    // Comparing the number of shows before and after tells a real request from a refusal. A show
    // that later fails to display still counts as offered.
    const size_t before = sdk.interstitial.shows.size();
    front->PlayInsetScreenAdvertising(InterstitialADScene::Stop_Return_Settle, "AdBack", [this] { ++followUps; });
    return sdk.interstitial.shows.size() > before;
  }
  void closeInterstitial() {
    ASSERT_TRUE(sdk.display(AdFormat::Interstitial));
    EXPECT_TRUE(hooks.insertScreen);
    ASSERT_TRUE(sdk.hide(AdFormat::Interstitial));
    EXPECT_FALSE(hooks.insertScreen);
  }
  int followUps = 0;
};

TEST_F(AdvertisingVideoControllerTest, WithOneSongFinishedNoInterstitialIsEverOffered) {
  // Replaces the profile with two finished songs that SetUp made. An advert is loaded and each
  // pass moves the clock 120 s, well beyond the cool-down, so the song count alone is what holds
  // the offers back.
  setCompleted(1);
  sdk.interstitial.queued = {true};
  start();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(offerInterstitial());
    clock.advanceSeconds(120);
  }
  EXPECT_EQ(followUps, 3);  // the screen flow never waits
  EXPECT_EQ(hooks.count("Ads_Interstitial"), 0);
}

TEST_F(AdvertisingVideoControllerTest, WithTwoSongsTheFirstInterstitialShowsAtOnceAndTheNext46SecondsAfterItClosed) {
  // One result for the first load, one for the reload after the close and one for the reload after
  // the display failure.
  sdk.interstitial.queued = {true, true, true};
  start();

  ASSERT_TRUE(offerInterstitial());
  EXPECT_EQ(followUps, 0);  // waits for the close
  // Ten seconds pass with the advert open. If the cool-down ran from the display, 10 + 45.9 s
  // would already exceed 46 and the refusal expected below would not happen.
  clock.advanceSeconds(10);
  closeInterstitial();
  EXPECT_EQ(followUps, 1);
  EXPECT_EQ(hooks.events, (std::vector<std::string>{"Ads_Interstitial_Pre:AdBack", "af_InsertionADs",
                                                    "Ads_Interstitial:AdBack:song_a", "InterAdsNum"}));

  clock.advanceSeconds(45.9);  // 45 whole seconds after the close
  EXPECT_FALSE(offerInterstitial());
  EXPECT_EQ(followUps, 2);
  clock.advanceSeconds(0.1);  // 46
  EXPECT_TRUE(offerInterstitial());
  sdk.displayFail(AdFormat::Interstitial);
  EXPECT_EQ(followUps, 3);
  EXPECT_FALSE(hooks.insertScreen);

  // A display failure is not a close: the cool-down still runs from the first close.
  EXPECT_TRUE(offerInterstitial());
}

TEST_F(AdvertisingVideoControllerTest, InterstitialThatIsNotLoadedLetsTheFlowGoOnAtOnce) {
  start();  // the load never completes
  EXPECT_FALSE(offerInterstitial());
  EXPECT_EQ(followUps, 1);
  // The "Pre" event belongs to an advert that is about to show, so an unloaded one must not send
  // it.
  EXPECT_EQ(hooks.count("Ads_Interstitial_Pre"), 0);
}

TEST_F(AdvertisingVideoControllerTest, RewardedAdvertClosedBeforeTheRewardGrantsNothingAndHidesTheOverlay) {
  sdk.rewarded.queued = {true, true};
  start();
  front->PlayAdvertisingDataTrack("AdRevive", "song_b", SceneType::Internal);
  int rewards = 0, failures = 0, displays = 0, hides = 0;
  front->PlayAdvertising(
      RewardADScene::Death_Resurrection, [&] { ++rewards; }, [&] { ++failures; }, [&] { ++displays; },
      [&] { ++hides; });
  EXPECT_EQ(hooks.overlay, (std::vector<bool>{true}));
  EXPECT_EQ(sdk.rewarded.shows, (std::vector<std::string>{"Death_Resurrection"}));
  sdk.display(AdFormat::Rewarded);
  sdk.hide(AdFormat::Rewarded);

  EXPECT_EQ(rewards, 0);
  // Closing early is neither a reward nor a failure; the caller learns of it through the hide
  // action alone.
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(displays, 1);
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(hooks.overlay.back(), false);
  EXPECT_EQ(hooks.count("Ads_Return"), 0);
  EXPECT_EQ(hooks.count("RvAdsNum"), 0);
  EXPECT_EQ(front->adsType, "AdRevive");  // kept for the next try
}

TEST_F(AdvertisingVideoControllerTest, ArmedAdsTypeSendsClickSucAndReturnThenIsCleared) {
  sdk.rewarded.queued = {true};
  start();
  front->PlayAdvertisingDataTrack("AdGold", "song_b", SceneType::Internal);
  int rewards = 0;
  front->PlayAdvertising(RewardADScene::GoldUI, [&] { ++rewards; }, {});
  sdk.display(AdFormat::Rewarded);
  sdk.reward();
  sdk.hide(AdFormat::Rewarded);
  EXPECT_EQ(rewards, 1);
  // The song is the one armed through PlayAdvertisingDataTrack, song_b, and not song_a, which the
  // analytics context reports as playing. The click is sent first, and the return event comes with
  // the reward.
  EXPECT_EQ(hooks.events, (std::vector<std::string>{"Ads_Click:AdGold:song_b", "af_AdRewardAD", "Ads_Suc:AdGold:song_b",
                                                    "Ads_Return:AdGold:song_b", "RvAdsNum"}));
  EXPECT_EQ(front->adsType, "");
  EXPECT_EQ(hooks.overlay.back(), false);
}

TEST_F(AdvertisingVideoControllerTest, EmptyAdsTypeSendsNoneOfTheThreeRewardedEvents) {
  // The second result fails the reload after the first advert, so the second request finds nothing
  // to show.
  sdk.rewarded.queued = {true, false};
  start();
  int rewards = 0, failures = 0;
  front->PlayAdvertising(
      RewardADScene::Skin_Store, [&] { ++rewards; }, [&] { ++failures; });
  sdk.reward();
  sdk.hide(AdFormat::Rewarded);
  // And with nothing loaded the failure action runs.
  front->PlayAdvertising(
      RewardADScene::Skin_Store, [&] { ++rewards; }, [&] { ++failures; });
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(hooks.count("Ads_Click") + hooks.count("Ads_Suc") + hooks.count("Ads_Return"), 0);
  // The first request turns the overlay on, and its reward and close between them turn it off
  // twice. The second turns it on and its failure turns it off, so repeated "off" calls are
  // normal.
  EXPECT_EQ(hooks.overlay, (std::vector<bool>{true, false, false, true, false}));
}

TEST_F(AdvertisingVideoControllerTest, DebugModeGrantsWithoutAnAdvertAndSkipsButCountsInterstitials) {
  hooks.debug = true;
  // With no song finished the pacing rule would refuse an interstitial, so the event and timestamp
  // checked below come from the debug path.
  setCompleted(0);
  sdk.rewarded.queued = {true};
  start();
  front->PlayAdvertisingDataTrack("AdEnergy", "song_b", SceneType::Internal);
  int rewards = 0;
  front->PlayAdvertising(RewardADScene::Add_Hp, [&] { ++rewards; }, {});
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(sdk.rewarded.shows.empty());
  EXPECT_EQ(hooks.overlay, (std::vector<bool>{false}));

  // Set by hand so that the check below proves the skipped interstitial clears it.
  hooks.insertScreen = true;
  EXPECT_FALSE(offerInterstitial());
  EXPECT_EQ(followUps, 1);
  EXPECT_FALSE(hooks.insertScreen);
  EXPECT_TRUE(InterstitialPacing::lastInterstitialTime.has_value());
  EXPECT_EQ(hooks.events, (std::vector<std::string>{"Ads_Interstitial:AdSettle:song_a", "InterAdsNum"}));
}

TEST_F(AdvertisingVideoControllerTest, NativeAdvertShowsItsImageOnlyWhileStillWanted) {
  start();
  Node* holder = entry->createNode("Settle")->createChild("Native");
  holder->addComponent<RectTransform>();
  auto* native = holder->addComponent<NativeAdView>();  // takes the ad service's native unit
  ASSERT_EQ(NativeAdView::Instance, native);
  EXPECT_FALSE(native->view()->activeSelf());

  // Nothing is queued for native adverts, so the load waits for resolveLoad and can arrive after
  // the hide. The late result must neither reveal the view nor count as an impression.
  native->ShowNativeAD();
  native->HideNativeAD();
  sdk.resolveLoad(AdFormat::Native, true);  // arrives after the screen closed
  EXPECT_FALSE(native->view()->activeSelf());
  EXPECT_EQ(hooks.count("Ads_Native"), 0);

  native->ShowNativeAD();
  sdk.resolveLoad(AdFormat::Native, true);
  EXPECT_TRUE(native->view()->activeSelf());
  EXPECT_TRUE(native->BodyImage->sprite);
  // The image's own node is registered as the clickable area, once, for the advert that was really
  // shown.
  EXPECT_EQ(sdk.nativeClickViews, (std::vector<Node*>{native->BodyImage->node()}));
  EXPECT_EQ(sdk.nativeUnits.back(), "native-unit");
  EXPECT_EQ(hooks.count("Ads_Native"), 1);
}

// The real desktop service: the advert is drawn in the window, counts down on unscaled time
// while the game is paused, grants the reward and closes on the player's click.
TEST_F(AdvertisingVideoControllerTest, HouseRewardedAdvertCountsDownGrantsAndCloses) {
  HouseAdConfig config;
  config.loadLatency = 0.5f;
  config.creatives = {{.title = "Neon Rails", .subtitle = "Synth Crew", .color = 0xe0457b}};
  HouseAdSdk house(config);
  house.attach(entry->createNode("Overlay"));
  start(&house);
  // Engine frames still run at scale 0, but scaled time stands still. A load or countdown using
  // scaled time would hang here.
  Time::setTimeScale(0);  // the level behind is paused

  front->PlayAdvertisingDataTrack("AdRevive", "song_b", SceneType::Internal);
  int rewards = 0, failures = 0;
  front->PlayAdvertising(
      RewardADScene::Death_Resurrection, [&] { ++rewards; }, [&] { ++failures; });
  EXPECT_EQ(failures, 1);  // nothing loaded yet
  seconds(1.1);            // the SDK starts, then the first load completes
  ASSERT_TRUE(service->IsRewardeAdCanShow());

  front->PlayAdvertising(
      RewardADScene::Death_Resurrection, [&] { ++rewards; }, [&] { ++failures; });
  seconds(0.1);
  HouseAdView* view = house.currentView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->node()->find("Card/Title/Text"));
  EXPECT_EQ(view->node()->find("Card/Title/Text")->getComponent<Text>()->text, "Neon Rails");
  // Remaining seconds are rounded up: about 4.9 s left reads "5 s", and about 0.1 s left reads "1
  // s".
  EXPECT_EQ(view->countdownText(), "5 s");
  EXPECT_TRUE(view->closeVisible());  // skipping is allowed, but forfeits

  // 0.1 + 4.8 = 4.9 s on screen, just short of the 5 s needed; the next 0.2 s crosses the mark.
  seconds(4.8);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(view->countdownText(), "1 s");
  seconds(0.2);
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(view->rewarded());
  EXPECT_EQ(hooks.count("Ads_Return"), 1);

  view->closeButton()->press();
  seconds(0.1);
  EXPECT_EQ(house.currentView(), nullptr);
  // The reward came when the countdown ended, so closing afterwards must not grant it again.
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(hooks.overlay.back(), false);
  // The close starts a new load, and its 0.5 s latency fits in this wait.
  seconds(0.6);
  EXPECT_TRUE(service->IsRewardeAdCanShow());  // the next one loaded after the close
  EXPECT_DOUBLE_EQ(Time::time(), 0.0);         // no scaled time passed at all
}

}  // namespace
}  // namespace rb::test
