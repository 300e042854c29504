#include "ads/AdvertisingVideoController.h"

#include <memory>

#include "ads/ADUtility.h"
#include "ads/AdHooks.h"
#include "ads/InterstitialPacing.h"

namespace rb {

void AdvertisingVideoController::PlayAdvertisingDataTrack(const std::string& type, const std::string& music,
                                                          SceneType) {
  adsType = type;
  musicName = music;
  isNew = AdHooks::IsDayNew();
}

void AdvertisingVideoController::ShowLoad() {
  if (AdHooks::hud) AdHooks::hud->ShowHideLoad(true);
}

void AdvertisingVideoController::HideLoad() {
  if (AdHooks::hud) AdHooks::hud->ShowHideLoad(false);
}

void AdvertisingVideoController::Track_Ads_Click() {
  if (!adsType.empty() && AdHooks::analytics) AdHooks::analytics->Track_Ads_Click(adsType, musicName, isNew);
}

void AdvertisingVideoController::Track_Ads_Suc() {
  if (!adsType.empty() && AdHooks::analytics) AdHooks::analytics->Track_Ads_Suc(adsType, musicName, isNew);
}

void AdvertisingVideoController::Track_Ads_Return() {
  if (!adsType.empty() && AdHooks::analytics) AdHooks::analytics->Track_Ads_Return(adsType, musicName, isNew);
}

void AdvertisingVideoController::PlayAdvertising(RewardADScene scene, Action rewards, Action filail, Action display,
                                                 Action hide, Action displayFilail) {
  if (AdHooks::isDebug) {
    if (rewards) rewards();
    HideLoad();
    return;
  }
  Track_Ads_Click();
  ShowLoad();
  ADUtility* service = ADUtility::Instance;
  if (!service || !service->IsRewardeAdCanShow()) {
    if (filail) filail();
    HideLoad();
    return;
  }
  if (AdHooks::analytics) AdHooks::analytics->AF_AdRewardAD();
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
        if ((c = self.get())) c->adsType.clear();
      });
}

void AdvertisingVideoController::PlayInsetScreenAdvertising(InterstitialADScene scene, const std::string& name,
                                                            Action insetScreenReward) {
  const bool dayNew = AdHooks::IsDayNew();
  const std::string song = AdHooks::profile ? AdHooks::profile->CurrentMusicPath() : std::string();
  if (AdHooks::isDebug) {
    if (AdHooks::hud) AdHooks::hud->SetInsertScreen(false);
    InterstitialPacing::InterstitialDisplayed();
    if (AdHooks::analytics) {
      AdHooks::analytics->Track_Ads_Interstitial("AdSettle", song, dayNew);
      AdHooks::analytics->UserAdd_InterAdsNum();
    }
    if (insetScreenReward) insetScreenReward();
    return;
  }
  ADUtility* service = ADUtility::Instance;
  if (InterstitialPacing::InterstitialInCD() || !service || !service->IsInterstitialCanShow()) {
    if (insetScreenReward) insetScreenReward();
    return;
  }
  if (AdHooks::analytics) {
    AdHooks::analytics->Track_Ads_Interstitial_Pre(name);
    AdHooks::analytics->AF_InsertionADs();
  }
  // Whatever the SDK reports, the screen's flow continues once.
  auto followUp = std::make_shared<Action>(std::move(insetScreenReward));
  auto runFollowUp = [followUp] {
    Action fn = std::move(*followUp);
    *followUp = nullptr;
    if (fn) fn();
  };
  service->ShowInterstitial(
      scene,
      [name](InterstitialADScene) {
        if (AdHooks::hud) AdHooks::hud->SetInsertScreen(true);
        if (AdHooks::analytics) {
          const std::string playing = AdHooks::profile ? AdHooks::profile->CurrentMusicPath() : std::string();
          AdHooks::analytics->Track_Ads_Interstitial(name, playing, AdHooks::IsDayNew());
          AdHooks::analytics->UserAdd_InterAdsNum();
        }
      },
      [runFollowUp](InterstitialADScene) {
        if (AdHooks::hud) AdHooks::hud->SetInsertScreen(false);
        runFollowUp();
      },
      [runFollowUp](InterstitialADScene) {
        if (AdHooks::hud) AdHooks::hud->SetInsertScreen(false);
        InterstitialPacing::InterstitialDisplayed();
        runFollowUp();
      });
}

}  // namespace rb
