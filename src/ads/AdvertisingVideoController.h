// The placement front every rewarded advert and interstitial passes through. A rewarded
// request records which reward is being earned (for analytics), shows the loading overlay and
// turns the ad service's callbacks into the screen's actions. An interstitial request applies
// the pacing rule and always continues with the screen's follow-up, shown or not.
#pragma once

#include <functional>
#include <string>

#include "ads/InterstitialADScene.h"
#include "ads/RewardADScene.h"
#include "platform/core/Instance.h"
#include "platform/scene/Component.h"

namespace rb {

class AdvertisingVideoController : public Behaviour, public InstanceSlot<AdvertisingVideoController> {
 public:
  using Action = std::function<void()>;

  std::string adsType;  // the ads type of the next rewarded advert; empty sends no advert events
  std::string musicName;
  bool isNew = false;

  void awake() override { claimInstance(); }
  void onDestroy() override { releaseInstance(); }

  void PlayAdvertisingDataTrack(const std::string& adsType, const std::string& musicName, SceneType sceneType);
  // `rewards` runs when the reward is earned, `filail` when no advert could be shown; the
  // others (any may be empty) when the advert appears, closes or fails to appear.
  void PlayAdvertising(RewardADScene scene, Action rewards, Action filail, Action display = {}, Action hide = {},
                       Action displayFilail = {});
  // Offers an interstitial. The follow-up runs exactly once, unless the interstitial is
  // shown and then neither closes nor fails.
  void PlayInsetScreenAdvertising(InterstitialADScene scene, const std::string& name, Action insetScreenReward);

  void ShowLoad();
  void HideLoad();
  void Track_Ads_Click();
  void Track_Ads_Suc();
  void Track_Ads_Return();
};

}  // namespace rb
