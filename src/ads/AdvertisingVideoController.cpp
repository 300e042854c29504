/*
 * Puts game-level rules in front of ADUtility: analytics, the loading overlay, interstitial pacing
 * and the debug shortcuts. A rewarded request uses the type, song and day flag stored by
 * PlayAdvertisingDataTrack, so that call has to come before PlayAdvertising. An interstitial
 * request takes its name as an argument and stores nothing here. Both wrap the caller's actions in
 * handlers that ADUtility runs when the SDK reports back.
 */
#include "ads/AdvertisingVideoController.h"

#include <memory>

#include "ads/ADUtility.h"
#include "ads/AdPorts.h"
#include "ads/InterstitialPacing.h"
#include "analytics/AnalyticsUtility.h"
#include "profile/GameCacheData.h"

namespace rb {

namespace {
// The current song as the interstitial events name it ("" before the profile exists).
std::string CurrentSong() {
  GameCacheData* profile = GameCacheData::Instance;
  return profile ? profile->PlayerPlayMusicID() : std::string();
}
}  // namespace

void AdvertisingVideoController::PlayAdvertisingDataTrack(const std::string& type, const std::string& music,
                                                          SceneType) {
  // An empty type switches off the click, success and return events, which all test adsType. The
  // scene type is ignored.
  adsType = type;
  musicName = music;
  isNew = AdPorts::isDayNew();
}

void AdvertisingVideoController::ShowLoad() {
  if (AdHud* hud = AdPorts::hud()) hud->ShowHideLoad(true);
}

void AdvertisingVideoController::HideLoad() {
  if (AdHud* hud = AdPorts::hud()) hud->ShowHideLoad(false);
}

void AdvertisingVideoController::Track_Ads_Click() {
  if (!adsType.empty()) AnalyticsUtility::Track_Ads_Click(adsType, musicName, isNew);
}

void AdvertisingVideoController::Track_Ads_Suc() {
  if (!adsType.empty()) AnalyticsUtility::Track_Ads_Suc(adsType, musicName, isNew);
}

void AdvertisingVideoController::Track_Ads_Return() {
  if (!adsType.empty()) AnalyticsUtility::Track_Ads_Return(adsType, musicName, isNew);
}

void AdvertisingVideoController::PlayAdvertising(RewardADScene scene, Action rewards, Action filail, Action display,
                                                 Action hide, Action displayFilail) {
  // Debug grants the reward at once, with no tracking and no SDK call.
  if (AdPorts::isDebug()) {
    if (rewards) rewards();
    HideLoad();
    return;
  }
  Track_Ads_Click();
  // The overlay goes up before the readiness test, so each way out has to take it down: the early
  // return below and the display-failure, hide and reward handlers.
  ShowLoad();
  ADUtility* service = ADUtility::Instance;
  if (!service || !service->IsRewardeAdCanShow()) {
    if (filail) filail();
    HideLoad();
    return;
  }
  AnalyticsUtility::AF_AdRewardAD();
  Track_Ads_Suc();
  Ref<AdvertisingVideoController> self(this);
  service->ShowRewardedAd(
      scene,
      [display](RewardADScene) {
        if (display) display();
      },
      [self, displayFilail](RewardADScene) {
        if (displayFilail) displayFilail();
        if (auto* c = self.get()) c->HideLoad();
      },
      [self, hide](RewardADScene) {
        if (hide) hide();
        if (auto* c = self.get()) c->HideLoad();
      },
      [self, rewards](RewardADScene) {
        auto* c = self.get();
        if (c) {
          c->Track_Ads_Return();
          c->HideLoad();
        }
        if (rewards) rewards();
        // Cleared only after the return event has used it, so a later request without fresh
        // tracking data sends no events. The Ref is read again because rewards may have destroyed
        // this object.
        if ((c = self.get())) c->adsType.clear();
      });
}

void AdvertisingVideoController::PlayInsetScreenAdvertising(InterstitialADScene scene, const std::string& name,
                                                            Action insetScreenReward) {
  const bool dayNew = AdPorts::isDayNew();
  const std::string song = CurrentSong();
  if (AdPorts::isDebug()) {
    if (AdHud* hud = AdPorts::hud()) hud->SetInsertScreen(false);
    InterstitialPacing::InterstitialDisplayed();
    AnalyticsUtility::Track_Ads_Interstitial("AdSettle", song, dayNew);
    AnalyticsUtility::UserAdd_InterAdsNum();
    if (insetScreenReward) insetScreenReward();
    return;
  }
  ADUtility* service = ADUtility::Instance;
  // During the cooldown, or with no advert ready, the follow-up runs at once so the screen does
  // not wait.
  if (InterstitialPacing::InterstitialInCD() || !service || !service->IsInterstitialCanShow()) {
    if (insetScreenReward) insetScreenReward();
    return;
  }
  AnalyticsUtility::Track_Ads_Interstitial_Pre(name);
  AnalyticsUtility::AF_InsertionADs();
  // Whatever the SDK reports, the screen's flow continues once.
  auto followUp = std::make_shared<Action>(std::move(insetScreenReward));
  auto runFollowUp = [followUp] {
    // The failure and hide handlers share one Action through the shared_ptr. It is taken out and
    // cleared before it runs, so a second report, even one arriving during the call, finds it
    // empty.
    Action fn = std::move(*followUp);
    *followUp = nullptr;
    if (fn) fn();
  };
  service->ShowInterstitial(
      scene,
      [name](InterstitialADScene) {
        if (AdHud* hud = AdPorts::hud()) hud->SetInsertScreen(true);
        // Song and day flag are read again at display time instead of reusing the values from the
        // request.
        AnalyticsUtility::Track_Ads_Interstitial(name, CurrentSong(), AdPorts::isDayNew());
        AnalyticsUtility::UserAdd_InterAdsNum();
      },
      [runFollowUp](InterstitialADScene) {
        if (AdHud* hud = AdPorts::hud()) hud->SetInsertScreen(false);
        runFollowUp();
      },
      [runFollowUp](InterstitialADScene) {
        if (AdHud* hud = AdPorts::hud()) hud->SetInsertScreen(false);
        // Pacing is told when the advert closes, and before the follow-up, so code started by the
        // follow-up sees the new state. A failed display does not report to it.
        InterstitialPacing::InterstitialDisplayed();
        runFollowUp();
      });
}

}  // namespace rb
