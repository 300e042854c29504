/*
 * Runs the screen after a finished run: it stores the result, animates score and icons, pays the
 * gold and moves on to the next song. Show does the bookkeeping and starts the animations, then
 * the gold waits for one of two buttons, the video with the sliding multiplier or the plain
 * amount. Both end in Pay, which sets isRewards so that a run is paid once. When the coins land,
 * SkinUIPanelShow opens the skin-progress screen or continues to NextButtonCilck. The delays and
 * tweens use unscaled time, so a stopped game clock does not hold them up.
 */
#include "screens/rewards/SettlementUIPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/AdvertisingVideoController.h"
#include "ads/NativeAdView.h"
#include "analytics/AnalyticsUtility.h"
#include "boot/LoadingUIPanel.h"
#include "level/BaseGameController.h"
#include "level/ComboController.h"
#include "level/InternalUIController.h"
#include "level/ProgressScoreUIPanel.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Ui.h"
#include "profile/GameCacheData.h"
#include "screens/common/RewardedVideo.h"
#include "screens/common/ScreenPorts.h"
#include "screens/common/ScreenServices.h"
#include "screens/rewards/RewardsCommon.h"
#include "screens/rewards/RewardsPorts.h"
#include "ui/Focus.h"
#include "ui/kit/Kit.h"

namespace rb {

namespace {

// Gold for any finished run, before the coins picked up in it, the role's bonus and the
// multiplier.
constexpr int kBaseGold = 100;
// Seconds during which only the video button can be seen.
constexpr float kSettleNoThanksDelay = 1.f;

// Loops completed that count towards the result (the third loop ends the run).
int EndlessLoops(const GameData& g) { return g.IsIfiniteMode ? std::clamp(g.IfiniteCount, 0, 2) : 0; }

}  // namespace

// ---- one icon ---------------------------------------------------------------------------------

void StarCrownShowAnimator::SettlementEnd() {
  // Arms the icon: SettlementStart does nothing until this flag is set and clears it again, so
  // each reset allows one reveal.
  isSettlement = true;
  // A pop still running would go on writing the scale that is reset below.
  pop_.kill();
  if (goEffect) {
    goEffect->setActive(false);
    goEffect->setLocalScale({1, 1, 1});
  }
}

void StarCrownShowAnimator::SettlementStart() {
  if (!isSettlement) return;
  isSettlement = false;
  if (!goEffect) return;
  goEffect->setActive(true);
  rewards::PlaySound("Star");
  // "Win_Star": lands large and settles.
  goEffect->setLocalScale({1.6f, 1.6f, 1});
  // Kept in pop_ so that SettlementEnd can stop it when the screen is shown again before the icon
  // has settled.
  pop_ = tween::scale(goEffect, 1.f, {.duration = 0.35f, .ease = Ease::OutBack, .timeMode = TimeMode::Unscaled});
}

// ---- showing ----------------------------------------------------------------------------------

void SettlementUIPanel::Show(const GameData& data) {
  GameCacheData* profile = screens::Profile();
  const std::string song = screens::CurrentSongId();
  if (profile) profile->isSettlement = true;
  rewards::ShowTokens(true);
  node()->setActive(true);
  isRewards = false;
  isChallengeLevel = false;

  // Read before StarCrownSettlementMethods stores the new count. The victory event below reports
  // whether the song had fewer than 3 before this run.
  starsBefore_ = profile ? profile->GetMusicStarCrownCount(song) : 0;
  AnalyticsUtility::UserAdd_NewUserLevelsWin(song);
  AnalyticsUtility::UserAdd_LevelsWin(song);
  if (InternalUIController* hud = screens::LevelHud()) hud->Hide();
  if (profile) {
    profile->SetPlayLevelNumber(profile->PlayLevelNumber() + 1);
  }

  // The screen works on its own copy, because ScoreNoConver is replaced below and the caller's
  // data must keep its value.
  gameData = data;
  if (profile) profile->UnlockAllMusic();
  score = gameData.Score;
  if (goVictoryParticle) goVictoryParticle->setActive(false);
  // GoldFor builds each amount on this field, so it has to be set before HeadShow writes the first
  // amounts.
  gameData.ScoreNoConver = kBaseGold;
  if (InternalUIController* hud = screens::LevelHud()) hud->isStop = true;
  // Counts the offer of the video, not a viewing, and is therefore sent as soon as the screen
  // opens.
  AnalyticsUtility::Track_Ads_Show("AdSettleReward", song);

  if (InternalUIController* hud = screens::LevelHud(); hud && hud->progressScoreUIPanel)
    hud->progressScoreUIPanel->InitHide();
  if (profile && profile->InternalGuide() == 0) profile->SetInternalGuide(1);

  // The results.
  const datatable_level* row = profile ? profile->GetMusicInfoItem(song) : nullptr;
  // The song's id stands in for the title when the song has no row or its row has an empty name.
  if (musicNameText) musicNameText->text = row && !row->musicName.empty() ? row->musicName : song;
  if (artName) artName->text = row ? row->artName : std::string();
  if (titleText)
    titleText->text = gameData.IsSuccess ? "Song complete!" : gameData.IsIfiniteMode ? "Endless run over" : "Results";
  ShowTimingLine(BaseGameController::theCtrl ? BaseGameController::theCtrl->SummariseTiming() : RunTiming{});
  // The returned value holds the stars of the current loop only, while sumStarCrownCount also gets
  // three for each completed loop. The victory effect below goes by the returned value.
  getStarCrownCount = StarCrownSettlementMethods(gameData.Progress);
  if (getStarCrownCount >= 1) {
    if (goVictoryParticle) goVictoryParticle->setActive(true);
    rewards::PlaySound("Victory");
  }
  // Resets and arms the icons, which has to be done before the reveals scheduled by the next call
  // come due.
  SetScore();
  NewNewStarCrownTrophyAnimator(getStarCrownCount);

  // Needs gameData and its base gold in place, since it writes the plain amount and starts the
  // marker with the multiplied one.
  HeadShow();

  {
    InternalUIController* hud = screens::LevelHud();
    AnalyticsUtility::Track_Level_Victory(song, sumStarCrownCount, score, 0, {}, gameData.ReviveTime,
                                          screens::IsDayNew(), profile ? profile->playLevelType : std::string(),
                                          hud ? hud->Energy() : 0, hud ? hud->isEnergy : false,
                                          hud ? hud->Duration() : 0, 0, 0, starsBefore_ < 3);
  }
  IsShowGuide();

  if (profile && profile->ChallengeLevelPattern() == 1) {
    // The challenge screen's bar runs from the day's best before this run to this run's stars.
    const int bestBefore = profile->ChallengeLevelMusicStar();
    // Stored only after bestBefore was read. The other way round, this run could already be part
    // of the value the bar starts from.
    profile->SetChallengeLevelMusicStar(sumStarCrownCount);
    ScreenPorts::showChallengeLevel(true, sumStarCrownCount, 1, bestBefore, false);
    // Remembered until NextButtonCilck, which then also moves the challenge on to its next song.
    isChallengeLevel = true;
  } else if (profile) {
    profile->NextMusicInfo();
  }

  if (profile) {
    // Read once, so the value written in one branch cannot trigger the other: 2 leads to 1 and 3
    // leads to 2, and other numbers are left alone.
    const int completed = profile->CompleteLevelNumber();
    if (completed == 2)
      profile->SetCompleteLevelNumbers(1);
    else if (completed == 3)
      profile->SetCompleteLevelNumbers(2);
  }
  if (nativeAd) nativeAd->ShowNativeAD();
}

// Turns progress into stars, stores them for the song and returns the stars of the current loop.
// In an endless run three are added for each completed loop, with at most two loops counted: one
// star in the loop after two full ones gives 1 + 3 * 2 = 7 in sumStarCrownCount. The caller must
// have set gameData first. Without a profile the counts are still worked out, but nothing is
// stored or reported.
int SettlementUIPanel::StarCrownSettlementMethods(float progress) {
  GameCacheData* profile = screens::Profile();
  const std::string song = screens::CurrentSongId();
  const int r = GameCacheData::StarsForProgress(progress);
  if (gameData.IsIfiniteMode) {
    sumStarCrownCount = r + 3 * EndlessLoops(gameData);
    if (profile) profile->SetEndlessPatternStar(song, sumStarCrownCount);
  } else {
    sumStarCrownCount = r;
    if (profile) profile->SetNormalPatternStar(song, r);
  }
  if (profile) {
    profile->SetMusicStarCrownCount(song, sumStarCrownCount);
    profile->GetSumStarNumber();
    // The running total grows by r, without the loops' extra stars. The two thresholds below
    // compare r as well.
    profile->SetPlayGameStarSum(profile->PlayGameStarSum() + r);
    if (r >= profile->DailySongDeliveryCompleteStar)
      profile->SetDailySongDeliveryCompleteStarNumber(profile->DailySongDeliveryCompleteStarNumber() + 1);
    if (r >= profile->newSongNumberStar) ++profile->playNumber;
    AnalyticsUtility::Star_Get(profile->PlayGameStarSum(), sumStarCrownCount, gameData.IsSuccess ? "Victory" : "Fail",
                               screens::IsDayNew(), song);
  }
  return r;
}

// Stores the score, resets all icons and counts the number up from 0. The profile decides whether
// the score is a new best at the start, but the badge waits for the end of the count so as not to
// give the result away.
void SettlementUIPanel::SetScore() {
  GameCacheData* profile = screens::Profile();
  const std::string song = screens::CurrentSongId();
  if (goBest) goBest->setActive(false);
  const bool isBest = profile && profile->SetMaxScore(song, score);
  if (profile && gameData.IsIfiniteMode) profile->SetEndlessPatternScore(song, score);
  for (StarCrownShowAnimator* a : goStarList)
    if (a) a->SettlementEnd();
  // Ends the count of an earlier showing, which would otherwise write to the same text as the new
  // one.
  tweener.kill();
  if (scoreText) scoreText->text = "0";
  // A local copy for the callbacks, so the final number does not depend on later changes to the
  // score field.
  const int target = score;
  tweener = tween::value(0.f, static_cast<float>(target),
                         [this](float v) {
                           // Rounded down, so the text does not show the next whole number before
                           // the count has reached it.
                           if (scoreText) scoreText->text = kit::numberText(static_cast<long long>(std::floor(v)));
                         },
                         {.duration = uiSpeed,
                          .ease = Ease::OutCubic,
                          .timeMode = TimeMode::Unscaled,
                          .link = this,
                          .onComplete = [this, isBest, target] {
                            // Writes the whole number itself, because a float cannot hold every
                            // integer above 16777216 and the last animated value could be slightly
                            // off.
                            if (scoreText) scoreText->text = kit::numberText(target);
                            if (isBest && goBest) goBest->setActive(true);
                          }});
}

// Shows the group of icons that fits the result and schedules its reveals one after another. The
// argument is the star count of the current loop, and the completed loops are added here. Icons
// that were not reached keep their dim picture.
void SettlementUIPanel::NewNewStarCrownTrophyAnimator(int value) {
  // Reveals left from an earlier showing would light icons that this result has not earned.
  for (TaskHandle& h : reveals_) h.cancel();
  reveals_.clear();
  starCrownTrophyList.clear();
  value += 3 * EndlessLoops(gameData);
  // Three groups of three icons exist, so 9 is the highest value that still has an icon.
  value = std::clamp(value, 0, 9);
  const int tier = GameCacheData::StarTier(value);
  // Tier 0 has no group of its own and shows the first one, with all three icons dim.
  const int group = std::max(tier, 1) - 1;
  for (int i = 0; i < 3; ++i)
    if (allGoStar[static_cast<size_t>(i)]) allGoStar[static_cast<size_t>(i)]->setActive(i == group);
  if (tier == 0) return;
  // Only the part above the lower tiers is lit. A value of 7 in tier 3 leaves 7 - 3 * 2 = 1, which
  // is the icon at index 6, the first trophy.
  const int count = value - 3 * (tier - 1);
  for (int i = 0; i < count; ++i)
    if (StarCrownShowAnimator* a = goStarList[static_cast<size_t>(3 * (tier - 1) + i)])
      starCrownTrophyList.push_back(a);
  for (size_t i = 0; i < starCrownTrophyList.size(); ++i) {
    StarCrownShowAnimator* a = starCrownTrophyList[i];
    // The first icon waits one showTime and each further one a showTime more. The handles are kept
    // so that Hide or a new result can cancel what is still to come.
    reveals_.push_back(Engine::current().scheduler().after(
        this, showTime * static_cast<float>(i + 1), [a] { a->SettlementStart(); }, TimeMode::Unscaled));
  }
}

// Prepares the payment part of the screen. The order matters: the role's bonus must be known
// before GoldFor writes the plain amount and before StartMarker writes the multiplied one.
void SettlementUIPanel::HeadShow() {
  if (goNewTips) goNewTips->node()->setActive(false);
  // Cleared first, so that a bonus from an earlier showing does not stay when the selected role
  // gives none.
  coinAddPercent = 0;
  if (GameCacheData* profile = screens::Profile())
    if (const RoleAssets* role = profile->GetSelectedRoleAssets())
      if (role->RoleAttributeType == AttributeType::Gold) coinAddPercent = role->CoinPercent;
  if (noThanksText) noThanksText->text = "No thanks, collect " + kit::numberText(GoldFor(1));
  StartMarker();
  // A timer from an earlier showing would bring the button up before this showing's delay is over.
  noThanksTimer_.cancel();
  if (noThanksButton) {
    // While hidden the button also blocks Escape, since update asks whether it is active.
    noThanksButton->node()->setActive(false);
    noThanksTimer_ = Engine::current().scheduler().after(
        this, kSettleNoThanksDelay, [this] { noThanksButton->node()->setActive(true); }, TimeMode::Unscaled);
  }
}

void SettlementUIPanel::IsShowGuide() {
  GameCacheData* profile = screens::Profile();
  if (!profile) return;
  // The first result sets the start guide to 1 and a later one moves it to 2. Because of the else,
  // one showing cannot take both steps.
  if (profile->ExternalGuide() == 0) {
    profile->SetExternalGuide(4);
    profile->SetExternalResurrectionGuide(1);
    profile->SetGuideNextMusic();
    profile->SetGuideInternalStart(1);
  } else if (profile->GuideInternalStart() == 1) {
    profile->SetGuideInternalStart(2);
  }
}

// ---- the sliding multiplier -------------------------------------------------------------------

int SettlementUIPanel::MultipleAt(float x) {
  if (x >= 355) return 2;
  if (x >= 233) return 3;
  if (x >= 81) return 4;
  if (x >= -80) return 5;
  if (x >= -230) return 4;
  if (x >= -351) return 3;
  return 2;
}

// Works out the payment for a multiplier. The bonus is a fraction of the base and is cut to whole
// gold before multiplying: base 100 plus 30 coins at 0.25 gives 130 + 32 = 162, and five times
// that is 810, not 812.
int SettlementUIPanel::GoldFor(int times) const {
  const int b = gameData.ScoreNoConver + gameData.Coin;
  return times * (b + static_cast<int>(coinAddPercent * static_cast<float>(b)));
}

// The one place that moves the marker, so position, multiplier and both texts change together.
// PlayVideoAdRewards pays from the field set here, which is why the amount on screen is the amount
// paid.
void SettlementUIPanel::SetMarker(float x) {
  if (rewardsImage) rewardsImage->anchoredPosition.x = x;
  multiple = MultipleAt(x);
  if (multipleText) multipleText->text = "x" + std::to_string(multiple);
  if (playGoldText) playGoldText->text = kit::numberText(GoldFor(multiple));
}

float SettlementUIPanel::MarkerX() const { return rewardsImage ? rewardsImage->anchoredPosition.x : 0.f; }

// Starts the marker at the left end and lets it swing back and forth without end. An earlier slide
// is killed first, as two of them would pull the marker to different places.
void SettlementUIPanel::StartMarker() {
  slide_.kill();
  // Fills both texts right away instead of leaving old amounts until the tween's first step.
  SetMarker(-kMarkerRange);
  slide_ = tween::value(-kMarkerRange, kMarkerRange, [this](float x) { SetMarker(x); },
                        {.duration = kMarkerLeg,
                         .ease = dotEase,
                         .timeMode = TimeMode::Unscaled,
                         .loops = -1,
                         .loopType = LoopType::Yoyo,
                         .link = this});
}

void SettlementUIPanel::PauseMarker() { slide_.pause(); }

// Called when a video attempt ends without a reward. By then the gold may have been paid or the
// screen closed, and the marker must stay still in both cases.
void SettlementUIPanel::ResumeMarker() {
  if (!isRewards && node()->activeSelf()) slide_.play();
}

// ---- gold -------------------------------------------------------------------------------------

void SettlementUIPanel::Ad_ButtonClcik() {
  if (isRewards) return;
  // Stops the marker at the tap, so the multiplier the player chose is still the current one when
  // the reward arrives.
  PauseMarker();
  screens::PlayRewardedVideo<SettlementUIPanel>(
      this,
      {.placement = RewardADScene::Unlock_Settle_Level, .track = "AdSettleReward", .song = screens::CurrentSongId()},
      &SettlementUIPanel::PlayVideoAdRewards,
      [](SettlementUIPanel& s) {
        // No reward came from this attempt: the tip tells the player so, and the marker moves
        // again for another try.
        if (s.goNewTips) s.goNewTips->Replay();
        s.ResumeMarker();
      },
      {}, &SettlementUIPanel::ResumeMarker);
}

void SettlementUIPanel::PlayVideoAdRewards() {
  // Checked again, because time passes between the tap and the reward and the gold may have been
  // paid in the meantime.
  if (isRewards) return;
  PauseMarker();
  Pay(GoldFor(multiple), "VictoryReward", true);
  AnalyticsUtility::AF_CoinsGetdouble();
}

void SettlementUIPanel::NoThanksButtonClick() {
  if (isRewards) return;
  PauseMarker();
  // Pays the single amount, whatever cell the marker stopped on. This is the figure already
  // written on the button.
  Pay(GoldFor(1), "Victory", false);
}

// Both ways of collecting end here. The gold is booked in the profile at once and the coin flight
// only shows it, so the payment does not depend on the animation. Callers test isRewards before
// they call.
void SettlementUIPanel::Pay(int gold, const std::string& cType, bool isDouble) {
  // Set before anything else, so that a second tap, Escape or a late video reward finds the run
  // already paid.
  isRewards = true;
  if (ad_Button) ad_Button->interactable = false;
  if (noThanksButton) noThanksButton->interactable = false;
  GameCacheData* profile = screens::Profile();
  // Without a profile there is no balance to raise, and the paid amount is reported as the total.
  const int total = profile ? profile->PlayerGoldUpdate(IncreaseOrDecrease::Increase, gold) : gold;
  AnalyticsUtility::Track_Coins_Get(total, gold, cType, screens::CurrentSongId(), isDouble);
  // The landing moves on in a later frame, never inside the tap that paid.
  Ref<SettlementUIPanel> self(this);
  // With no visible currency bar this calls back immediately, still inside the tap, so the step to
  // the next frame is needed there. The reference is checked first because the panel may be gone
  // when the coins land.
  rewards::SettlementGoldAnimator(screens::CanvasPoint(goGoldStartPosition), [self] {
    if (SettlementUIPanel* s = self.get())
      s->next_ = Engine::current().scheduler().nextFrame(s, [s] { s->SkinUIPanelShow(); });
  });
}

// ---- leaving ----------------------------------------------------------------------------------

void SettlementUIPanel::SkinUIPanelShow() {
  PauseMarker();
  GameCacheData* profile = screens::Profile();
  // A role is only looked up through a profile, so the branch below can use the profile without
  // testing it again.
  const RoleAssets* role = profile ? profile->GetGameNumberRoleInfo() : nullptr;
  if (role) {
    profile->SetRoleProgress(role->Name);
    if (nativeAd) nativeAd->HideNativeAD();
    // The skin-progress screen leads on to the next song itself, so NextButtonCilck is not
    // scheduled in this branch.
    RewardsPorts::showSkinProgress(*role);
  } else {
    if (LoadingUIPanel::Instance) LoadingUIPanel::Instance->Show(false);
    // The loading screen is asked for one frame before the level changes.
    next_ = Engine::current().scheduler().nextFrame(this, [this] { NextButtonCilck(); });
  }
  // Takes back the mark set in Show, on both paths. On the second one this happens before the
  // delayed NextButtonCilck runs.
  if (profile) profile->isSettlement = false;
}

// Reports the end of the song, closes the screen, picks the next song and starts it. Song and play
// type are read at the top, because the quit events belong to the finished song and the profile
// calls further down select another.
void SettlementUIPanel::NextButtonCilck() {
  GameCacheData* profile = screens::Profile();
  const std::string song = screens::CurrentSongId();
  const std::string inType = profile ? profile->playLevelType : std::string();
  AnalyticsUtility::Track_Settle_Quit(song, "next", inType, screens::IsDayNew());
  AnalyticsUtility::Track_Level_Quit(song, 2, inType);
  Hide();
  std::string entryType = "next";
  if (profile) {
    profile->retryNumber = 0;
    profile->retrySucceedNumber = 0;
    if (isChallengeLevel) {
      // A challenge run first moves the challenge on. The general choice of the next song follows
      // in either case.
      profile->SetChallengeLevelMextMusic();
      entryType = "challengeend";
    }
    profile->SetNextMusicInfo("");
  }
  // The song is read afresh here, so that the entry event names the one about to start.
  AnalyticsUtility::Track_Level_In(screens::CurrentSongId(), screens::IsDayNew(), entryType, "Normal");
  // Comes last, after the profile has its next song and the events are sent, since this call
  // leaves the level.
  if (BaseGameController::theCtrl) BaseGameController::theCtrl->GoNextLevel();
}

// Stops what is still animating or waiting and leaves the panel ready for another showing. The
// isRewards mark is not touched here, Show clears it.
void SettlementUIPanel::Hide() {
  ScreenPorts::hideSoundWave.callIfPlugged();
  tweener.kill();
  slide_.kill();
  noThanksTimer_.cancel();
  for (TaskHandle& h : reveals_) h.cancel();
  reveals_.clear();
  if (nativeAd) nativeAd->HideNativeAD();
  // Pay switched both buttons off. Without this they would stay dead the next time the panel
  // opens.
  if (ad_Button) ad_Button->interactable = true;
  if (noThanksButton) noThanksButton->interactable = true;
  node()->setActive(false);
}

// Escape collects without the video once "No thanks" is up; the focus answers every other key.
void SettlementUIPanel::update() {
  if (!Input::keyPressed(Key::Escape) || isRewards) return;
  // Escape must not do more than a tap could, so it counts only while the button is visible and
  // accepts input. During the first second the key is ignored.
  if (!noThanksButton || !noThanksButton->node()->activeInHierarchy() || !noThanksButton->isInteractable()) return;
  // The key has to be granted to this panel before it is used. Pressing the button then takes the
  // same path as a tap.
  if (focus::TakeKey(node())) noThanksButton->press();
}

// Both tweens call back into this object, and the marker's has no end of its own.
void SettlementUIPanel::onDestroy() {
  tweener.kill();
  slide_.kill();
}

// ---- the template -----------------------------------------------------------------------------

void SettlementUIPanel::BuildTemplate(Node& panel) {
  using namespace kit;
  panel.rectTransform()->stretch();
  // The component is added first, so the nodes created below can be stored in its fields and the
  // button callbacks can capture it.
  auto* s = panel.addComponent<SettlementUIPanel>();
  kit::panel(&panel, {.name = "Background",
                      .color = Palette::background.withAlpha(0.97f),
                      .radius = 0,
                      .gradientBottom = Palette::surface});

  s->titleText = label(&panel, {.name = "TitleText",
                                .text = "Song complete!",
                                .fontSize = type::Heading,
                                .style = FontStyle::Bold,
                                .color = Palette::gold,
                                .anchor = Anchor::Top,
                                .pos = {0, -190},
                                .size = {900, 80}});
  s->musicNameText = label(&panel, {.name = "MusicNameText",
                                    .fontSize = type::Title,
                                    .style = FontStyle::Bold,
                                    .anchor = Anchor::Top,
                                    .pos = {0, -280},
                                    .size = {960, 100},
                                    .bestFit = true,
                                    .shadow = true});
  s->artName = label(&panel, {.name = "ArtName",
                              .fontSize = type::Body,
                              .color = Palette::textSecondary,
                              .anchor = Anchor::Top,
                              .pos = {0, -380},
                              .size = {900, 60},
                              .bestFit = true});

  // Stars, crowns and trophies: one group of three is shown.
  s->goVictoryParticle = box(&panel, "VictoryParticle", Anchor::Center, {0, 330}, {900, 420});
  kit::panel(s->goVictoryParticle, {.name = "Glow",
                                    .anchor = Anchor::Center,
                                    .size = {780, 320},
                                    .color = Palette::gold.withAlpha(0.06f),
                                    .radius = 180,
                                    .blocksClicks = false});
  const Vec2 sparkles[] = {{-400, 110}, {390, 130}, {-330, -130}, {350, -120}, {-150, 170}, {170, -170}};
  for (Vec2 p : sparkles)
    icon(s->goVictoryParticle,
         {.name = "Sparkle", .icon = Icon::Bolt, .size = 44, .color = Palette::gold.withAlpha(0.7f), .pos = p});
  const Icon groupIcons[] = {Icon::Star, Icon::Crown, Icon::Trophy};
  const char* groupNames[] = {"Stars", "Crowns", "Trophies"};
  // Builds the nine icons in a fixed order: the icon at 3 * g + i, so stars take 0 to 2, crowns 3
  // to 5 and trophies 6 to 8. NewNewStarCrownTrophyAnimator finds them by the same sum.
  for (int g = 0; g < 3; ++g) {
    Node* group = box(&panel, groupNames[g], Anchor::Center, {0, 330}, {900, 300});
    s->allGoStar[static_cast<size_t>(g)] = group;
    for (int i = 0; i < 3; ++i) {
      // Spreads the three icons 260 apart around the middle, at -260, 0 and 260, with the centre
      // one raised by 40 and larger than its neighbours.
      const Vec2 at{static_cast<float>(i - 1) * 260.f, i == 1 ? 40.f : 0.f};
      const float size = i == 1 ? 220.f : 180.f;
      Node* slot = box(group, "Icon" + std::to_string(i), Anchor::Center, at, {size, size});
      // Stays visible all the time, so an icon that was not earned shows as an empty place.
      icon(slot, {.name = "Dim", .icon = groupIcons[g], .size = size, .color = Palette::surfaceRaised});
      // Glow and icon share this parent, so the reveal can switch and scale them as one without
      // touching the dim picture.
      Node* lit = box(slot, "Lit");
      icon(lit,
           {.name = "Glow", .icon = groupIcons[g], .size = size * 1.12f, .color = Palette::goldDark.withAlpha(0.6f)});
      icon(lit, {.name = "Icon", .icon = groupIcons[g], .size = size, .color = Palette::gold});
      auto* a = slot->addComponent<StarCrownShowAnimator>();
      a->goEffect = lit;
      lit->setActive(false);
      s->goStarList[static_cast<size_t>(3 * g + i)] = a;
    }
  }

  label(&panel, {.name = "ScoreCaption",
                 .text = "SCORE",
                 .fontSize = type::Label,
                 .style = FontStyle::Bold,
                 .color = Palette::textMuted,
                 .pos = {0, 150},
                 .size = {400, 50}});
  s->scoreText = label(&panel, {.name = "ScoreText",
                                .text = "0",
                                .fontSize = type::Display,
                                .style = FontStyle::Bold,
                                .pos = {0, 50},
                                .size = {900, 150},
                                .shadow = true});
  s->goBest = kit::panel(&panel, {.name = "Best",
                                  .anchor = Anchor::Center,
                                  .pos = {0, -60},
                                  .size = {300, 68},
                                  .color = Palette::danger,
                                  .radius = 34,
                                  .blocksClicks = false});
  label(s->goBest,
        {.name = "BestText", .text = "NEW BEST", .fontSize = type::Label, .style = FontStyle::Bold, .size = {280, 60}});
  // Stays hidden until the score has counted up and proved to be a new best.
  s->goBest->setActive(false);

  // The multiplier bar: the marker slides over x2 x3 x4 x5 x4 x3 x2.
  Node* bar = kit::panel(&panel, {.name = "MultipleBar",
                                  .anchor = Anchor::Center,
                                  .pos = {0, -300},
                                  .size = {860, 96},
                                  .color = Palette::surfaceRaised,
                                  .radius = radius::Medium,
                                  .outline = Palette::outline,
                                  .outlineWidth = 3,
                                  .blocksClicks = false});
  struct Segment {
    float from, to;
    int times;
  };
  // The same limits as in MultipleAt, measured from the middle of the bar. A change to one of them
  // has to be made in both places.
  const Segment segments[] = {{-400, -351, 2}, {-351, -230, 3}, {-230, -80, 4}, {-80, 81, 5},
                              {81, 233, 4},    {233, 355, 3},   {355, 400, 2}};
  for (const Segment& seg : segments) {
    const float w = seg.to - seg.from;
    const Color tint = seg.times == 5   ? Palette::gold
                       : seg.times == 4 ? Palette::goldDark
                       : seg.times == 3 ? Palette::accentDark(0)
                                        : Palette::surface;
    // Each cell sits at the middle of its range and is 6 narrower than it, which leaves a gap
    // between neighbours: -351 to -230 gives a width of 115 centred on -290.5.
    Node* cell = kit::panel(bar, {.name = "x" + std::to_string(seg.times),
                                  .anchor = Anchor::Center,
                                  .pos = {(seg.from + seg.to) / 2.f, 0},
                                  .size = {w - 6, 72},
                                  .color = tint,
                                  .radius = radius::Small,
                                  .blocksClicks = false});
    // The two outer x2 cells are only 49 and 45 wide, too narrow for a text, and go without one.
    if (w > 60)
      label(cell, {.name = "Label",
                   .text = "x" + std::to_string(seg.times),
                   .fontSize = type::Label,
                   .style = FontStyle::Bold,
                   .size = {w, 60}});
  }
  // A child of the bar anchored to its centre, so the marker's x uses the same coordinates as the
  // cells and can be compared with the limits directly.
  Node* marker = kit::panel(bar, {.name = "RewardsImage",
                                  .anchor = Anchor::Center,
                                  .pos = {-400, 30},
                                  .size = {20, 150},
                                  .color = Palette::textPrimary,
                                  .radius = 10,
                                  .blocksClicks = false});
  s->rewardsImage = marker->rectTransform();
  // Hangs on the marker and so travels with it, without any code to move it.
  Node* bubble = kit::panel(marker, {.name = "Bubble",
                                     .anchor = Anchor::Top,
                                     .pos = {0, 90},
                                     .size = {150, 84},
                                     .color = Palette::video,
                                     .radius = 42,
                                     .blocksClicks = false});
  s->multipleText = label(
      bubble,
      {.name = "MultipleText", .text = "x2", .fontSize = type::Body, .style = FontStyle::Bold, .size = {140, 70}});

  Node* goldRow = box(&panel, "GoldRow", Anchor::Center, {0, -450}, {600, 100});
  // The coins of the payment take off from this row.
  s->goGoldStartPosition = goldRow;
  icon(goldRow, {.name = "Coin", .icon = Icon::Coin, .size = 84, .color = Palette::gold, .pos = {-130, 0}});
  s->playGoldText = label(goldRow, {.name = "PlayGoldText",
                                    .text = "0",
                                    .fontSize = type::Title,
                                    .style = FontStyle::Bold,
                                    .color = Palette::gold,
                                    .align = TextAnchor::MiddleLeft,
                                    .pos = {110, 0},
                                    .size = {380, 100}});

  s->ad_Button = button(&panel, {.name = "Ad_Button",
                                 .text = "Claim",
                                 .icon = Icon::Video,
                                 .style = ButtonStyle::Video,
                                 .pos = {0, -590},
                                 .size = {700, 160},
                                 .fontSize = type::Heading,
                                 .onClick = [s] { s->Ad_ButtonClcik(); }});
  s->noThanksButton = button(&panel, {.name = "NoThanksButton",
                                      .text = "No thanks",
                                      .style = ButtonStyle::Ghost,
                                      .pos = {0, -750},
                                      .size = {700, 110},
                                      .fontSize = type::Label,
                                      .onClick = [s] { s->NoThanksButtonClick(); }});
  // If the button has no child of this name, no text is stored here, and HeadShow tests for that
  // before writing the amount.
  if (Node* l = s->noThanksButton->node()->find("Label")) {
    // The label is sized for its first text; the amount written later needs the whole width.
    s->noThanksText = l->getComponent<Text>();
    l->rectTransform()->anchoredPosition = {0, 0};
    l->rectTransform()->sizeDelta = {620, 90};
  }
  // The native advert card at the foot of the screen: hidden until an advert has loaded for it.
  Node* native = box(&panel, "NativeAdView", Anchor::Bottom, {0, 15}, {1000, 130});
  // Show and Hide switch the card on and off, and SkinUIPanelShow also hides it before the
  // skin-progress screen opens.
  s->nativeAd = native->addComponent<NativeAdView>();
  BuildTimingLine(panel, s);
  s->goNewTips = tips(
      &panel,
      {.name = "NewTips", .text = "No video right now. Try again in a moment", .icon = Icon::Video, .pos = {0, -860}});
  // The video is the player's choice to make: a bare Enter collects without it.
  panel.addComponent<FocusScope>()->add(s->ad_Button).add(s->noThanksButton).defaults({s->noThanksButton});
}

// A chip in the currency bar's style in the free corner the bar leaves, so that nothing the
// screen already places moves.
void SettlementUIPanel::BuildTimingLine(Node& panel, SettlementUIPanel* s) {
  using namespace kit;
  s->goTiming = kit::panel(&panel, {.name = "TimingLine",
                                    .anchor = Anchor::TopRight,
                                    .pos = {-32, -40},
                                    .size = {620, 96},
                                    .color = Palette::surface.withAlpha(0.92f),
                                    .radius = 48,
                                    .outline = Palette::outline,
                                    .outlineWidth = 3,
                                    .blocksClicks = false});
  s->timingMeanText = label(s->goTiming, {.name = "TimingMeanText",
                                          .fontSize = type::Caption,
                                          .style = FontStyle::Bold,
                                          .align = TextAnchor::MiddleLeft,
                                          .anchor = Anchor::TopLeft,
                                          .pos = {36, -8},
                                          .size = {400, 40},
                                          .bestFit = true});
  s->timingCountsText = label(s->goTiming, {.name = "TimingCountsText",
                                            .fontSize = type::Micro,
                                            .color = Palette::textSecondary,
                                            .align = TextAnchor::MiddleLeft,
                                            .anchor = Anchor::BottomLeft,
                                            .pos = {36, 8},
                                            .size = {400, 40},
                                            .bestFit = true});
  // Each bin gets 12 units of width, a bar of 10 with 1 free on either side: bin 0 covers 1 to 11
  // and bin 1 covers 13 to 23.
  Node* histogram = box(s->goTiming, "Histogram", Anchor::Right, {-36, 0}, {RunTiming::kBins * 12.f, kTimingBarHeight});
  for (int i = 0; i < RunTiming::kBins; ++i) {
    const bool early = i < RunTiming::kBins / 2;
    // Made with no height and anchored at the bottom, so ShowTimingLine only has to set the height
    // and the bar grows upwards.
    Node* bar = kit::panel(histogram, {.name = "Bin" + std::to_string(i),
                                       .anchor = Anchor::BottomLeft,
                                       .pos = {12.f * float(i) + 1, 0},
                                       .size = {10, 0},
                                       .color = early ? ComboController::kEarlyColor : ComboController::kLateColor,
                                       .radius = 3,
                                       .blocksClicks = false});
    s->timingBins[size_t(i)] = bar->rectTransform();
  }
  // The beat itself, between the last early bin and the first late one.
  kit::panel(histogram, {.name = "Centre",
                         .anchor = Anchor::Bottom,
                         .size = {2, kTimingBarHeight},
                         .color = Palette::textMuted,
                         .radius = 0,
                         .blocksClicks = false});
  // Hidden until ShowTimingLine gets a run with at least one hit.
  s->goTiming->setActive(false);
}

// Writes the run's timing into the chip, or hides the chip when the run had no hits, as a mean and
// a spread would then say nothing.
void SettlementUIPanel::ShowTimingLine(const RunTiming& t) {
  if (!goTiming) return;
  goTiming->setActive(t.hits() > 0);
  if (t.hits() == 0) return;
  char mean[64];
  // The plus flag prints the sign of a positive mean too, so 12.4 reads as +12. The size limit
  // cuts an overlong text instead of writing past the buffer.
  std::snprintf(mean, sizeof mean, "Timing %+ld ms, spread %ld ms", std::lround(t.meanMs), std::lround(t.spreadMs));
  if (timingMeanText) timingMeanText->text = mean;
  if (timingCountsText)
    timingCountsText->text = std::to_string(t.perfect) + " perfect · " + std::to_string(t.great) + " great · streak " +
                             std::to_string(t.longestStreak);
  // Bars are scaled to the fullest bin and not to the number of hits, so a short run uses the full
  // height as well.
  const int most = *std::max_element(t.histogram.begin(), t.histogram.end());
  for (size_t i = 0; i < timingBins.size(); ++i) {
    if (!timingBins[i]) continue;
    // An empty bin keeps a sliver so the scale reads; the fullest fills the height.
    const float share = most > 0 ? float(t.histogram[i]) / float(most) : 0.f;
    // With 20 hits in the fullest bin, a bin of 5 gets a quarter of the height. The test for zero
    // above avoids dividing by an empty histogram's maximum.
    timingBins[i]->sizeDelta.y = std::max(3.f, share * kTimingBarHeight);
  }
}

}  // namespace rb
