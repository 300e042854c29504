// The results screen of a won level (and of an endless run that died past its first loop):
// it records the run's stars and best score, reveals the stars, crowns or trophies one by
// one, counts the score up and pays out gold, once, or multiplied by the sliding marker for
// a rewarded video; then it goes on to the next song. Every timing runs on unscaled time.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "level/GameData.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scheduler.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace rb {

class Button;
class NativeAdView;
class Node;
class RectTransform;
class Text;
namespace kit {
class Tips;
}

// One star, crown or trophy of the results: dim until revealed, then lit with a pop.
class StarCrownShowAnimator : public Behaviour {
 public:
  Node* goEffect = nullptr;  // the lit icon and its glow
  bool isSettlement = true;  // armed: the next SettlementStart reveals

  // Back to dim and armed.
  void SettlementEnd();
  // Reveals the icon once per reset, with its sound and the "Win_Star" pop.
  void SettlementStart();
  bool revealed() const { return !isSettlement; }
  void onDestroy() override { pop_.kill(); }

 private:
  Tween pop_;
};

class SettlementUIPanel : public Behaviour {
 public:
  static constexpr float kMarkerRange = 400;  // the marker slides between −400 and 400
  static constexpr float kMarkerLeg = 0.8f;   // seconds per side-to-side move

  SettlementUIPanel() { wantUpdate(); }

  GameData gameData;
  int score = 0;
  int getStarCrownCount = 0;
  int sumStarCrownCount = 0;
  int multiple = 2;
  float coinAddPercent = 0;
  bool isRewards = false;
  bool isChallengeLevel = false;
  float uiSpeed = 1.5f;
  float showTime = 0.5f;
  Ease dotEase = Ease::InOutSine;

  Text* musicNameText = nullptr;
  Text* artName = nullptr;
  Text* scoreText = nullptr;
  Node* goBest = nullptr;
  std::array<StarCrownShowAnimator*, 9> goStarList{};
  std::array<Node*, 3> allGoStar{};
  std::vector<StarCrownShowAnimator*> starCrownTrophyList;
  Node* goVictoryParticle = nullptr;
  RectTransform* rewardsImage = nullptr;
  Text* multipleText = nullptr;
  Text* playGoldText = nullptr;
  Text* noThanksText = nullptr;
  Button* ad_Button = nullptr;
  Button* noThanksButton = nullptr;
  kit::Tips* goNewTips = nullptr;
  // The native advert card of this screen (shown on arrival, hidden when the screen goes).
  NativeAdView* nativeAd = nullptr;
  Node* goGoldStartPosition = nullptr;
  Text* titleText = nullptr;
  // The run's timing, top right beside the currency bar: mean error and spread, the perfect
  // and great counts, the longest streak, and a histogram of the errors (early bins left).
  Node* goTiming = nullptr;
  Text* timingMeanText = nullptr;
  Text* timingCountsText = nullptr;
  std::array<RectTransform*, RunTiming::kBins> timingBins{};

  void Show(const GameData& gameData);
  void Ad_ButtonClcik();
  void NoThanksButtonClick();
  void NextButtonCilck();
  void Hide();

  // The multiplier under the marker at x.
  static int MultipleAt(float x);
  // Gold paid with `times` as the multiplier: times × (B + trunc(coinAddPercent × B)) with
  // B = the settlement's base gold + the coins picked up in the run.
  int GoldFor(int times) const;
  // Puts the marker at x and reads the multiplier off it.
  void SetMarker(float x);
  float MarkerX() const;
  bool IsMarkerSliding() const { return slide_.isPlaying(); }

  void update() override;
  void onDestroy() override;

  // Builds the screen into a panel node made by the UI root.
  static void BuildTemplate(Node& panel);

  // Fills the timing line from the run's summary; hidden for a run without a judged hit.
  void ShowTimingLine(const RunTiming& timing);
  static constexpr float kTimingBarHeight = 60;

 private:
  int StarCrownSettlementMethods(float progress);
  void SetScore();
  void NewNewStarCrownTrophyAnimator(int value);
  void HeadShow();
  void StartMarker();
  void PauseMarker();
  void ResumeMarker();
  void PlayVideoAdRewards();
  void Pay(int gold, const std::string& cType, bool isDouble);
  void SkinUIPanelShow();
  void IsShowGuide();
  static void BuildTimingLine(Node& panel, SettlementUIPanel* s);

  Tween tweener;  // the score count-up
  Tween slide_;
  std::vector<TaskHandle> reveals_;
  TaskHandle noThanksTimer_;
  TaskHandle next_;
  int starsBefore_ = 0;
};

}  // namespace rb
